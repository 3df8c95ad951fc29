/*
 * Carries out the scheduled run's side of the update hand-over. The run connects to the open
 * copy's socket, sends the folder, and waits for an acceptance within the answer bound, then for a
 * result line within the result bound. Each wait is made of slices of at most one second. The
 * copy's side uses HandOverResultLine to build its result line and SameFolder to compare the
 * folder asked for with its own. The bounds come from two environment variables, and the defaults
 * stay wherever a variable is unusable.
 */
#include "app/common/update_hand_over.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orv::app {

namespace {

// Accepts only a whole decimal number of seconds from 1 to 86400. Unset, empty, zero, negative,
// too large or trailing text keeps the default: "30" gives 30000 ms, while "30s" stops strtol at
// 's' and gives the default.
std::chrono::milliseconds SecondsFromEnvironment(const char* name, std::chrono::milliseconds def) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return def;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > 24 * 3600)
        return def;
    return std::chrono::seconds(seconds);
}

// The next whole line within the deadline; false when the copy went away or time ran out.
bool ReadLine(QLocalSocket& socket, const QDeadlineTimer& deadline, QByteArray& line) {
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return false;
        const qint64 left = deadline.remainingTime();
        // remainingTime gives -1 for a deadline that never expires, which the wait below turns
        // into one-second slices; 0 means the time is up.
        if (left == 0)
            return false;
        // A wait of at most a second at a time, so a closed socket is seen soon.
        if (!socket.waitForReadyRead(int(std::min<qint64>(left < 0 ? 1000 : left, 1000))) &&
            socket.state() != QLocalSocket::ConnectedState && !socket.canReadLine())
            return false;
    }
    // A bounded read; trimmed drops the newline, so the line compares directly with the bare
    // answer constants.
    line = socket.readLine(8192).trimmed();
    return true;
}

}  // namespace

HandOverBounds HandOverBoundsFromEnvironment() {
    HandOverBounds b;
    b.answer = SecondsFromEnvironment("ORVANTA_HANDOVER_ANSWER_SECONDS", b.answer);
    b.result = SecondsFromEnvironment("ORVANTA_HANDOVER_RESULT_SECONDS", b.result);
    return b;
}

HandOverOutcome HandOverUpdate(const QString& socketPath, const std::string& dir,
                               const HandOverBounds& bounds) {
    HandOverOutcome out;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // Half a second to connect; nobody listening means this run is the only copy and updates by
    // itself.
    if (!socket.waitForConnected(500))
        return out;  // NoCopy
    socket.write(QByteArray(kUpdateRequest) + QByteArray::fromStdString(dir) + '\n');
    socket.waitForBytesWritten(500);
    QByteArray line;
    const QDeadlineTimer answerBy(bounds.answer);
    // Lines other than the two answers are skipped, and all of them share the one answer deadline.
    do {
        if (!ReadLine(socket, answerBy, line)) {
            out.kind = HandOverOutcome::Kind::NoAnswer;
            return out;
        }
    } while (line != kHandOverOther && line != kHandOverAccepted);
    if (line == kHandOverOther) {
        out.kind = HandOverOutcome::Kind::OtherFolder;
        return out;
    }
    // The result deadline starts only after the acceptance, so a slow acceptance does not shorten
    // the time allowed for the update itself.
    const QDeadlineTimer resultBy(bounds.result);
    while (ReadLine(socket, resultBy, line)) {
        if (!line.startsWith(kHandOverResult))
            continue;
        // "result\t0\tdone" splits into three parts, giving code 0 and text "done". A missing or
        // non-numeric code counts as failure 1, and a missing text is empty.
        const QList<QByteArray> parts = line.split('\t');
        out.kind = HandOverOutcome::Kind::Answered;
        bool ok = false;
        out.code = parts.size() > 1 ? parts[1].toInt(&ok) : 1;
        if (!ok)
            out.code = 1;
        out.text = parts.size() > 2 ? parts[2].toStdString() : std::string();
        return out;
    }
    // Reached when ReadLine fails because the copy closed the socket or the result bound passed
    // before any result line.
    out.kind = HandOverOutcome::Kind::NoResult;
    return out;
}

QByteArray HandOverResultLine(int code, const std::string& text) {
    // Bounded, and cut between two characters.
    size_t cut = std::min<size_t>(text.size(), 2000);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a character's
    // first byte. With 2001 bytes where byte 2000 continues a two-byte letter, cut becomes 1999
    // and the whole letter is dropped. Texts of 2000 bytes or fewer are kept whole.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    QByteArray t = QByteArray::fromStdString(text.substr(0, cut));
    // A tab or line break would split the fields or the line on the reading side, so each becomes
    // a space.
    t.replace('\n', ' ').replace('\r', ' ').replace('\t', ' ');
    return QByteArray(kHandOverResult) + QByteArray::number(code) + '\t' + t + '\n';
}

bool SameFolder(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ea, eb;
    // weakly_canonical keeps a trailing slash as an empty last part.
    auto bare = [](const fs::path& p) {
        std::string s = p.string();
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    };
    // weakly_canonical resolves links and "." or ".." parts in the existing prefix of the path,
    // leaving any non-existent rest as spelled.
    const fs::path pa = fs::weakly_canonical(fs::path(a), ea);
    const fs::path pb = fs::weakly_canonical(fs::path(b), eb);
    // If either resolution fails, both sides fall back to lexical normalisation, so the two are
    // always compared the same way; trailing slashes are stripped but a lone "/" is kept.
    if (ea || eb)
        return bare(fs::path(a).lexically_normal()) == bare(fs::path(b).lexically_normal());
    return bare(pa) == bare(pb);
}

}  // namespace orv::app

/*
 * Builds the Russian status lines of a packet install and appends timestamped messages to the
 * update log. Write first strips user and password from URLs, then masks each string registered
 * with Hide, flattens the text to one line of bounded length, and appends it to the file. When the
 * file would outgrow rotateBytes_, it first moves to a ".1" name. A failed write is only recorded
 * in failed_, never thrown.
 */
#include "update/update_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "util/russian_count.h"

namespace orv {

namespace {
constexpr size_t kMaxLineBytes = 2000;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// One line, whatever the message held: line breaks as spaces, cut on a character boundary.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    // A cut byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to its
    // lead byte. For example, a two-byte letter at bytes 1999 and 2000 moves the cut from 2000 to
    // 1999.
    if (text.size() > kMaxLineBytes) {
        size_t cut = kMaxLineBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "…";
    }
    return text;
}
}  // namespace

std::string SecondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", seconds);
    std::string s = buf;
    // The decimal comma of Russian text: 2.345 prints as "2.3", then becomes "2,3".
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string InstalledLogLine(int number, size_t steps, double seconds, int preparations) {
    return "Пакет №" + std::to_string(number) +
           " установлен: " + CountText(static_cast<std::int64_t>(steps), kStepForms) + " за " +
           SecondsText(seconds) + " с; в базе " + CountText(preparations, kPreparationForms);
}

std::string StoppedLogLine(int number) {
    return "Установка пакета №" + std::to_string(number) +
           " остановлена: записанные строки остаются, пакет не отмечен установленным.";
}

std::string WithoutCredentials(std::string text) {
    for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
        const size_t start = at + 3;
        const size_t end = text.find_first_of("/?# \t«»\"'", start);
        const size_t host = end == std::string::npos ? text.size() : end;
        const size_t atSign = text.rfind('@', host == 0 ? 0 : host - 1);
        if (atSign != std::string::npos && atSign >= start && atSign < host)
            text.erase(start, atSign + 1 - start);
    }
    return text;
}

UpdateLog::UpdateLog(const std::string& dir, size_t rotateBytes)
    : path_(dir + kUpdateLogName), rotateBytes_(rotateBytes) {}

void UpdateLog::Hide(const std::string& secret) {
    // An empty secret is skipped, since it would match at every position of the line.
    if (!secret.empty())
        secrets_.push_back(secret);
}

void UpdateLog::Write(const std::string& text) {
    std::string line = WithoutCredentials(text);
    for (const std::string& secret : secrets_) {
        // The search resumes after the three-character mask just written.
        for (size_t at = line.find(secret); at != std::string::npos;
             at = line.find(secret, at + 3)) {
            line.replace(at, secret.size(), "***");
        }
    }
    line = Timestamp() + " " + OneLine(std::move(line)) + "\n";
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    // Rotation needs an existing file (file_size succeeds). A failed rename is ignored, so the
    // line is still appended to the current file.
    if (!ec && size + line.size() > rotateBytes_)
        std::filesystem::rename(path_, path_ + ".1", ec);  // replaces the older one
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << line;
    out.close();
    if (!out)
        failed_ = true;
}

}  // namespace orv

#pragma once
// What the tests of the internet update and of the hand-over share: the command line tool, the
// packets a test server publishes, the packets a reference holds, and answers to modal windows.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/database.h"
#include "support/temp_dir.h"

namespace orv::test {

inline const std::string kCli = std::string(ORVANTA_BIN_DIR) + "/orvanta-cli";

// Exit code of a shell command, its output dropped.
inline int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The packet numbers recorded in the reference `file`.
inline std::vector<int> Installed(const std::string& file) {
    Database db(file);
    std::vector<int> ids;
    Statement st = db.Prepare("select id from packets order by id");
    while (st.Step())
        ids.push_back(static_cast<int>(st.ColumnInt(0)));
    return ids;
}

// Answers the next modal window of type W with `answer` once it shows up; deleting the
// returned timer gives up waiting.
template <class W, class F>
QTimer* WhenModal(F answer) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(w);
        }
    });
    poll->start();
    return poll;
}

// Packets 1..3 of 30 preparations each, generated once for a test program; `made` is false
// when the generator failed.
struct ServerPackets {
    ServerPackets() {
        for (int k = 1; k <= 3 && made; ++k)
            made = Shell(kCli + " generate --out " + dir.str() + " --preparations 30 --seed " +
                         std::to_string(k) + " --packet " + std::to_string(k)) == 0;
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    // The three packets copied into a server's folder.
    void Publish(const TempDir& root) const {
        for (int k = 1; k <= 3; ++k)
            std::filesystem::copy_file(file(std::to_string(k) + ".pckt"),
                                       root.file(std::to_string(k) + ".pckt"));
    }

    TempDir dir;
    bool made = true;
};

}  // namespace orv::test

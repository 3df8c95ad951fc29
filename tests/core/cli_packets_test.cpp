// The packet commands of orvanta-cli, run as a user runs them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

#include "support/packet_builder.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

struct Result {
    int code = -1;
    std::string out;  // standard output and error together
};

// Runs orvanta-cli from ORVANTA_BIN_DIR with the arguments appended to one command string, and
// returns the exit code and output.
Result Cli(const std::string& args) {
    const auto r =
        orv::test::RunCommand(std::string(ORVANTA_BIN_DIR) + "/orvanta-cli " + args, true);
    return Result{r.code, r.out};
}

#if defined(__SANITIZE_ADDRESS__)
// True when the build uses AddressSanitizer, detected by either __SANITIZE_ADDRESS__ or
// __has_feature; it turns off the memory bound below.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// code stays -1 when the child did not exit normally or could not be waited for; maxRssKiB stays 0
// when no figure was read.
struct Peak {
    int code = -1;
    long maxRssKiB = 0;
    std::string err;
};

// orvanta-cli run directly (no shell between), its exit code, its peak resident set and its
// standard error.
Peak CliPeak(const std::vector<std::string>& args, const std::string& errFile) {
    // Measured by /usr/bin/time in its own small process: a child forked from this test
    // counts the test's pages too (the word-form dictionary and caches of earlier tests).
    const std::string rssFile = errFile + ".rss";
    // With -f %M and -o, time writes only the peak resident set size in kilobytes into rssFile, so
    // the child's standard error holds only orvanta-cli's messages.
    std::vector<std::string> all{
        "/usr/bin/time", "-f", "%M", "-o", rssFile, std::string(ORVANTA_BIN_DIR) + "/orvanta-cli"};
    all.insert(all.end(), args.begin(), args.end());
    // execv wants a null-terminated array of mutable char pointers; these point into all, which
    // lives until the call returns.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // In the child, standard error goes to errFile, truncated and readable only by the owner. If
    // execv fails, _exit(127) ends the child without running the test's cleanup.
    if (pid == 0) {
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Peak p;
    int status = 0;
    rusage usage{};
    // A failed fork (pid below 0) or a failed wait leaves the defaults.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream rss(rssFile);
        rss >> p.maxRssKiB;
    }
    std::ifstream in(errFile);
    p.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return p;
}

}  // namespace

// A packet whose content inflates to 300 MiB must be refused by both apply and unpack without ever
// holding the inflated data in memory.
TEST(CliPackets, ZipBombIsRefusedWithoutItsInflatedSize) {
    orv::test::TempDir dir;
    const std::string d = dir.str();
    const size_t inflated = size_t{300} << 20;
    orv::test::WriteBombPacket(dir.file("1.pckt"), 1, inflated);
    const std::string why = " повреждён: при распаковке он вырастает больше чем в 50 раз";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"apply", "--dir", d, "--init", d + "1.pckt"},
          std::vector<std::string>{"unpack", d + "1.pckt"}}) {
        const Peak p = CliPeak(args, dir.file("err.txt"));
        EXPECT_EQ(p.code, 1) << args[0] << ": " << p.err;
        EXPECT_NE(p.err.find("Файл " + d + "1.pckt" + why), std::string::npos)
            << args[0] << ": " << p.err;
        // Nothing near the inflated size was ever allocated. Under AddressSanitizer those pages
        // hold its quarantine of freed blocks, hundreds of MB, so the figure says nothing there.
        if (!kAddressSanitizer) {
            // Peak memory must stay under an eighth of the inflated size: 314,572,800 / 8 =
            // 39,321,600 bytes, about 37.5 MiB.
            EXPECT_LT(static_cast<size_t>(p.maxRssKiB) * 1024, inflated / 8) << args[0];
        }
    }
    // No stats line starts with packet 1, so the refused apply recorded nothing.
    EXPECT_EQ(Cli("stats --dir " + d).out.find("\n1\t"), std::string::npos);
}

TEST(CliPackets, PackApplyStatsAndRefusals) {
    orv::test::TempDir dir;
    const std::string d = dir.str();
    // Packet 1 holds a preparation and a group. Packet 3 skips packet 2, and bad.json misspells
    // the name field.
    std::ofstream(dir.file("1.json"))
        << R"({"packet": 1, "preparations": [{"id": 1, "name": "Аспирин", "g": -1}],
        "groups": [{"id": 1, "name": "Анальгетики"}]})";
    std::ofstream(dir.file("3.json"))
        << R"({"packet": 3, "preparations": [{"id": 2, "name": "Анальгин"}]})";
    std::ofstream(dir.file("bad.json"))
        << R"({"packet": 2, "preparations": [{"id": 2, "nam": "x"}]})";

    EXPECT_EQ(Cli("pack " + d + "1.json " + d + "1.pckt").code, 0);
    EXPECT_EQ(Cli("pack " + d + "3.json " + d + "3.pckt").code, 0);
    Result bad = Cli("pack " + d + "bad.json " + d + "2.pckt");
    EXPECT_EQ(bad.code, 1);
    // The refusal names the preparation's id and the unknown field.
    EXPECT_NE(bad.out.find("препарат id=2: неизвестное поле «nam»"), std::string::npos) << bad.out;

    Result unpacked = Cli("unpack " + d + "1.pckt");
    EXPECT_EQ(unpacked.code, 0);
    EXPECT_NE(unpacked.out.find("\"name\": \"Аспирин\""), std::string::npos) << unpacked.out;

    Result applied = Cli("apply --dir " + d + " --init " + d + "1.pckt");
    EXPECT_EQ(applied.code, 0) << applied.out;
    EXPECT_NE(applied.out.find("Пакет №1 установлен"), std::string::npos) << applied.out;

    // Packet 3 is refused because packet 2 was never installed.
    Result order = Cli("apply --dir " + d + " " + d + "3.pckt");
    EXPECT_EQ(order.code, 1);
    EXPECT_NE(order.out.find("Установка невозможна, не все предыдущие пакеты установлены"),
              std::string::npos);
    Result again = Cli("apply --dir " + d + " " + d + "1.pckt");
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.out.find("Пакет №1 уже установлен"), std::string::npos);
    Result missing = Cli("apply --dir " + d + " " + d + "9.pckt");
    EXPECT_NE(missing.out.find("Файл " + d + "9.pckt не найден!"), std::string::npos)
        << missing.out;

    // A failing line tells whether rows before it were written.
    orv::test::WritePacket(dir.file("2.pckt"), 2, {"абв|0|Имя", orv::test::PrepLine(3, "Б")});
    Result failed = Cli("apply --dir " + d + " " + d + "2.pckt");
    EXPECT_EQ(failed.code, 1) << failed.out;
    EXPECT_EQ(failed.out.find("строки до неё записаны"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("ничего не записано"), std::string::npos) << failed.out;

    Result stats = Cli("stats --dir " + d);
    EXPECT_EQ(stats.code, 0);
    EXPECT_NE(stats.out.find("\n1\t"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("\t1\n"), std::string::npos) << stats.out;
    // Only packet 1 counts: the failed packet 2 added no rows.
    EXPECT_NE(stats.out.find("В базе 1 записей."), std::string::npos) << stats.out;

    Result gen = Cli("generate --out " + d + "gen --preparations 50 --seed 3");
    EXPECT_EQ(gen.code, 0) << gen.out;
    EXPECT_EQ(Cli("apply --dir " + d + "gen --init " + d + "gen/1.pckt").code, 0);
    // A second generate into the same folder without options exits with code 2, unlike the 1 of
    // the refusals above.
    EXPECT_EQ(Cli("generate --out " + d + "gen").code, 2);
}

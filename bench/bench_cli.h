#pragma once
// orvanta-cli run by a benchmark in a child of its own, its output to /dev/null: the peak
// memory (the maximum resident set, mapped file pages included), CPU and wall time are the
// child's alone, none of the benchmark's own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace orv::bench {

// The orvanta-cli built beside the benchmark (ORVANTA_BIN_DIR, set by bench/CMakeLists.txt).
inline const std::string& CliPath() {
    static const std::string path = std::string(ORVANTA_BIN_DIR) + "/orvanta-cli";
    return path;
}

struct CliRun {
    bool ok = false;  // exited with 0
    int status = -1;  // as waitpid gives it
    double peakMiB = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

inline CliRun RunCli(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(CliPath().c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    CliRun r;
    rusage usage{};
    if (pid < 0 || wait4(pid, &r.status, 0, &usage) != pid)
        return r;
    r.ok = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    r.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return r;
}

}  // namespace orv::bench

// orvanta-cli serve: its answers beyond the list (covered with the list request) and its
// refusal of bad parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "net/list_request.h"
#include "net/server_address.h"
#include "support/net_servers.h"
#include "support/run_command.h"

namespace orv {
namespace {

int RunCli(const std::string& args) {
    std::string cmd = std::string(ORVANTA_BIN_DIR) + "/orvanta-cli " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ServeTest, RefusesBadParameters) {
    test::TempDir root;
    EXPECT_EQ(RunCli("serve --root " + root.str() + " --port eighty"), 2);
    EXPECT_EQ(RunCli("serve --root " + root.str() + " --port 70000"), 2);
    EXPECT_EQ(RunCli("serve --root " + root.str()), 2);
    EXPECT_EQ(RunCli("serve --root " + root.file("missing") + " --port 0"), 2);
    EXPECT_EQ(RunCli("serve --help"), 0);
}

// A port another server holds is refused at once: a second server on it would share its
// clients, and they would get the lists of two folders in turn. The first one keeps serving.
TEST(ServeTest, ABusyPortIsRefused) {
    test::ClearProxyEnvironment();
    test::TempDir first, second;
    std::ofstream(first.file("1.pckt")) << "one";
    std::ofstream(second.file("2.pckt")) << "two";
    test::ServeProcess serve(first.str());
    // Bounded: a server that wrongly starts would run until the time-out ends it (124).
    const test::CommandResult r = test::RunCommand("timeout 20 " + std::string(ORVANTA_BIN_DIR) +
                                                       "/orvanta-cli serve --root " + second.str() +
                                                       " --port " + std::to_string(serve.port()),
                                                   true);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Не удалось открыть порт " + std::to_string(serve.port()) +
                         " на 127.0.0.1: порт занят"),
              std::string::npos)
        << r.out;
    ListRequest list;
    list.url = serve.address() + ListRequestPath("c1");
    EXPECT_EQ(FetchList(list), "1 3\r\n");
}

TEST(ServeTest, AnswersModesAndMissingFiles) {
    test::ClearProxyEnvironment();
    test::TempDir root;
    std::ofstream(root.file("4.pckt")) << "four";
    test::ServeProcess serve(root.str());
    auto get = [&](const std::string& query) {
        ListRequest r;
        r.url = serve.address() + "orvanta/updatesquery.php?" + query;
        try {
            return FetchList(r);
        } catch (const ListRequestError& e) {
            return e.Detail();
        }
    };
    EXPECT_EQ(get("client=1&mode=4"), "four");
    EXPECT_EQ(get("client=1&mode=5"), "HTTP 404");
    EXPECT_EQ(get("client=1&mode=x"), "HTTP 400");
    EXPECT_EQ(get("client=1"), "HTTP 400");
    EXPECT_EQ(get("mode=0"), "4 4\r\n");
}

}  // namespace
}  // namespace orv

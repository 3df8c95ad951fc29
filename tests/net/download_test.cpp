// The packet download against real servers on 127.0.0.1: what ends up on disk after each
// outcome, the messages, cancelling, and the proxy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/download.h"
#include "net/net_texts.h"
#include "net/server_address.h"
#include "support/net_servers.h"
#include "update/packet_file.h"
#include "util/error.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ScriptedServer;

// Reads the whole file as bytes; the tests compare it with what was served or with the marker text
// "older".
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fills n bytes from (i * 131 + i / 7) & 0xff, so the data is the same on every run but not one
// repeated byte. For example, i = 7 gives (917 + 1) & 0xff = 150.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return s;
}

class DownloadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::ClearProxyEnvironment(); }
    // Builds a request for packet n from the server at `address`. The transfer goes to the
    // temporary upd.pckt and only afterwards to n.pckt in the program's folder. The one-second
    // floor period lets the slow-line cases end quickly.
    DownloadRequest Request(const std::string& address, int n, std::int64_t expected) {
        DownloadRequest r;
        r.object = PacketRequestPath("c1", n);
        r.url = address + r.object;
        r.tempFile = dir_.file("upd.pckt");
        r.finalFile = dir_.file(std::to_string(n) + ".pckt");
        r.expectedSize = expected;
        r.timeouts.connectSeconds = 5;
        r.timeouts.floorSeconds = 1;
        return r;
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(root_.file(name), std::ios::binary) << bytes;
    }
    // The download fails with `message`; the final file keeps its older contents.
    void ExpectFailure(const DownloadRequest& r, const std::string& message) {
        // Writing "older" first lets the last check prove the failed download never touched the
        // final file.
        std::ofstream(r.finalFile, std::ios::binary) << "older";
        PacketDownload d(r);
        EXPECT_EQ(d.Run(), PacketDownload::State::Failed);
        EXPECT_EQ(d.Error(), message);
        EXPECT_EQ(ReadAll(r.finalFile), "older");
    }
    test::TempDir root_;  // served
    test::TempDir dir_;   // the program's folder
};

TEST_F(DownloadTest, CompleteTransferReplacesTheOlderFile) {
    // 3 MiB plus 17 bytes is large enough that Run's callback gets called during the transfer. The
    // odd tail means the size is not a round block count.
    std::string packet = Bytes(3 * 1024 * 1024 + 17);
    Put("7.pckt", packet);
    test::ServeProcess serve(root_.str());
    std::ofstream(dir_.file("7.pckt")) << "older";
    PacketDownload d(Request(serve.address(), 7, static_cast<std::int64_t>(packet.size())));
    int steps = 0;
    // Received must equal the served size, Percent must reach 100, and the temporary file must be
    // gone, so a completed run moves it into place.
    EXPECT_EQ(d.Run([&](const PacketDownload&) { ++steps; }), PacketDownload::State::Completed);
    EXPECT_GT(steps, 0);
    EXPECT_EQ(d.Received(), static_cast<std::int64_t>(packet.size()));
    EXPECT_EQ(d.Percent(), 100);
    EXPECT_TRUE(ReadAll(dir_.file("7.pckt")) == packet);
    EXPECT_FALSE(fs::exists(dir_.file("upd.pckt")));
}

TEST_F(DownloadTest, TimerDrivenPumpingGetsTheSameFile) {
    std::string packet = Bytes(200000);
    Put("3.pckt", packet);
    test::ServeProcess serve(root_.str());
    // With an expected size of 0 the percent stays -1 for the whole transfer. The final progress
    // text then has no "of" part.
    PacketDownload d(Request(serve.address(), 3, 0));  // size unknown: not checked
    while (d.Pump() == PacketDownload::State::Running) {
        EXPECT_EQ(d.Percent(), -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(d.CurrentState(), PacketDownload::State::Completed) << d.Error();
    EXPECT_TRUE(ReadAll(dir_.file("3.pckt")) == packet);
    EXPECT_EQ(d.ProgressText(),
              "Скачано: " + ByteSizeText(static_cast<std::int64_t>(packet.size())));
}

TEST_F(DownloadTest, RefusedRequestsCreateNoLocalFile) {
    test::ServeProcess serve(root_.str());
    DownloadRequest r = Request(serve.address(), 9, 100);
    // A file missing on the serving side fails with the not-found message followed by the request
    // path for packet 9.
    ExpectFailure(r, std::string(kFileNotFound) + "orvanta/updatesquery.php?client=c1&mode=9");
    EXPECT_FALSE(fs::exists(dir_.file("upd.pckt")));

    // A server error, a redirect and a forbidden answer all fail with the same proxy-failure
    // message, and none of them leaves a temporary file.
    for (int status : {500, 302, 403}) {
        ScriptedServer server(ScriptedServer::Answer(status, "not a packet"));
        ExpectFailure(Request(server.address(), 9, 100), kProxyFailure);
        EXPECT_FALSE(fs::exists(dir_.file("upd.pckt"))) << status;
    }
    // Nobody listens.
    ExpectFailure(Request("http://127.0.0.1:" + std::to_string(test::FreePort()) + "/", 9, 100),
                  kProxyFailure);
    // A port that is not a number.
    r.proxy = {true, "127.0.0.1", "eighty", "", ""};
    // The proxy port is checked when the download is built, so a non-numeric port throws before
    // any file is created.
    EXPECT_THROW(PacketDownload{r}, Error);
    EXPECT_FALSE(fs::exists(dir_.file("upd.pckt")));
}

// Only a complete body holding the whole packet N becomes N.pckt; what did arrive stays under
// the temporary name, and Detail() says why.
TEST_F(DownloadTest, BrokenTransfersNeverBecomeThePacket) {
    // Packet 4 carries 4000 bytes of text, so that cutting off its last 6 compressed bytes leaves
    // an incomplete body. Packet 5 is a second, complete packet, used to deliver the wrong number.
    WritePacketFile(dir_.file("p4"), std::string("4\x01") + std::string(4000, 'a') + "\x01\x01");
    WritePacketFile(dir_.file("p5"), "5\x01\x01\x01");
    const std::string packet4 = ReadAll(dir_.file("p4"));
    const std::string packet5 = ReadAll(dir_.file("p5"));
    const std::string cut = packet4.substr(0, packet4.size() - 6);
    const std::string garbage = Bytes(packet4.size());
    struct Case {
        const char* what;
        std::string response;
        bool holdOpen;
        int trickleMs;
        std::string message;
        std::string detail;  // a part of Detail()
    };
    const auto noLength = [](const std::string& body) {
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    };
    // The first four cases break the transfer itself and give kTransferBroken. The last three
    // deliver a body that ends normally but fails the packet check, and give the damaged-download
    // text for packet 4.
    const Case cases[] = {
        {"closed before its length", ScriptedServer::Answer(200, cut, 10000), false, 0,
         kTransferBroken, "оборвалось"},
        {"stalled", ScriptedServer::Answer(200, cut, 10000), true, 0, kTransferBroken,
         "слишком медленно"},
        {"trickling", ScriptedServer::Answer(200, packet4), false, 40, kTransferBroken,
         "меньше 1024 байт за 1 с"},
        {"chunked without its end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
             [&] {
                 char size[16];
                 // Writes one hex chunk-size line for the cut body and never sends the closing
                 // zero-length chunk. The transport can therefore see that the body ended early.
                 std::snprintf(size, sizeof size, "%zx\r\n", cut.size());
                 return size + cut + "\r\n";
             }(),
         false, 0, kTransferBroken, "оборвалось"},
        {"no length, closed early", noLength(cut), false, 0, DamagedDownloadText(4),
         "обрывается раньше конца данных"},
        {"right-sized garbage", ScriptedServer::Answer(200, garbage), false, 0,
         DamagedDownloadText(4), "не сжатый пакет"},
        {"another packet", ScriptedServer::Answer(200, packet5), false, 0, DamagedDownloadText(4),
         "в файле пакет №5, а не №4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.response, c.holdOpen, c.trickleMs);
        DownloadRequest r = Request(server.address(), 4, static_cast<std::int64_t>(packet4.size()));
        r.packet = 4;
        std::ofstream(r.finalFile, std::ios::binary) << "older";
        PacketDownload d(r);
        EXPECT_EQ(d.Run(), PacketDownload::State::Failed);
        EXPECT_EQ(d.Error(), c.message);
        EXPECT_NE(d.Detail().find(c.detail), std::string::npos) << d.Detail();
        EXPECT_EQ(ReadAll(r.finalFile), "older");
        // Whatever arrived stays in upd.pckt for inspection, while the older final file is left
        // untouched.
        EXPECT_TRUE(fs::exists(dir_.file("upd.pckt")));
    }
}

// The list's size is not the test: a whole packet of another size is taken, with a note.
TEST_F(DownloadTest, ASoundBodyOfAnotherSizeIsTaken) {
    WritePacketFile(dir_.file("p6"), "6\x01\x01\x01");
    const std::string packet = ReadAll(dir_.file("p6"));
    // The same small packet is sent twice, once with a length header and once without. Both must
    // be accepted even though the list announced 4000 bytes.
    for (const std::string& response : {ScriptedServer::Answer(200, packet),
                                        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + packet}) {
        ScriptedServer server(response);
        DownloadRequest r = Request(server.address(), 6, 4000);
        r.packet = 6;
        PacketDownload d(r);
        EXPECT_EQ(d.Run(), PacketDownload::State::Completed) << d.Error() << d.Detail();
        EXPECT_EQ(ReadAll(dir_.file("6.pckt")), packet);
        // The size mismatch is reported only through SizeNote; it does not cause a failure.
        EXPECT_NE(d.SizeNote().find("а в списке сервера 4000 байт"), std::string::npos)
            << d.SizeNote();
    }
}

// A line fast enough for the floor speed still ends at the overall deadline.
TEST_F(DownloadTest, TheOverallDeadlineEndsASlowTransfer) {
    ScriptedServer server(ScriptedServer::Answer(200, Bytes(100000)), false, 20);
    DownloadRequest r = Request(server.address(), 8, 100000);
    // A floor of 10 bytes per second is easy to meet, so only the one-second overall limit can end
    // this transfer.
    r.timeouts.floorBytes = 10;
    r.timeouts.overallSeconds = 1;
    PacketDownload d(r);
    EXPECT_EQ(d.Run(), PacketDownload::State::Failed);
    EXPECT_EQ(d.Error(), kTransferBroken);
    EXPECT_NE(d.Detail().find("не завершился за 1 с"), std::string::npos) << d.Detail();
    EXPECT_FALSE(fs::exists(dir_.file("8.pckt")));
}

TEST_F(DownloadTest, CancelKeepsTheOlderPacketAndThePartialFile) {
    const std::string body = Bytes(5000);
    // The server announces 50000 bytes but sends only 5000 and then keeps the connection open. The
    // download therefore stays Running until it is cancelled.
    ScriptedServer server(ScriptedServer::Answer(200, body, 50000), true);
    std::ofstream(dir_.file("5.pckt")) << "older";
    PacketDownload d(Request(server.address(), 5, 50000));
    // Pumps in 50 ms slices until all 5000 sent bytes have arrived.
    while (d.Received() < 5000 && d.Pump(50) == PacketDownload::State::Running) {
    }
    ASSERT_EQ(d.CurrentState(), PacketDownload::State::Running);
    // 5000 / 1024 ≈ 4.88 is shown as 4,9 КБ, and 50000 / 1024 ≈ 48.83 is shown as 48,8 КБ. 5000 of
    // 50000 is 10%.
    EXPECT_EQ(d.ProgressText(), "Скачано: 4,9 КБ из 48,8 КБ (10%)");
    d.Cancel();
    EXPECT_EQ(d.CurrentState(), PacketDownload::State::Cancelled);
    // Pump after Cancel keeps returning Cancelled and does not resume the transfer.
    EXPECT_EQ(d.Pump(), PacketDownload::State::Cancelled);
    EXPECT_EQ(ReadAll(dir_.file("5.pckt")), "older");
    // The partial body stays under the temporary name, while the older 5.pckt stays as it was.
    EXPECT_EQ(ReadAll(dir_.file("upd.pckt")), body);
}

TEST_F(DownloadTest, ThroughTheProxy) {
    std::string packet = Bytes(70000);
    Put("2.pckt", packet);
    test::ServeProcess serve(root_.str());
    test::TinyProxy proxy(root_);
    DownloadRequest r = Request(serve.address(), 2, 70000);
    r.proxy = {true, "127.0.0.1", std::to_string(proxy.port()), "user", "secret"};
    {
        PacketDownload d(r);
        EXPECT_EQ(d.Run(), PacketDownload::State::Completed) << d.Error();
        EXPECT_TRUE(ReadAll(dir_.file("2.pckt")) == packet);
    }
    // A wrong password and an empty login both end with the proxy's user-refused message.
    r.proxy.pass = "wrong";
    ExpectFailure(r, kProxyUserRefused);
    r.proxy.login = r.proxy.pass = "";
    ExpectFailure(r, kProxyUserRefused);
}

TEST(DownloadProgressTest, Texts) {
    // 3072 of 5000 bytes is 61.44%, shown as 61%.
    EXPECT_EQ(DownloadProgressText(3072, 5000), "Скачано: 3,0 КБ из 4,9 КБ (61%)");
    EXPECT_EQ(DownloadPercent(3072, 5000), 61);
    // The text shows the raw ratio of 120%, but DownloadPercent caps it at 100.
    EXPECT_EQ(DownloadProgressText(6000, 5000), "Скачано: 5,9 КБ из 4,9 КБ (120%)");
    EXPECT_EQ(DownloadPercent(6000, 5000), 100);
    // With a total of 0 the size is unknown, so only the received amount is shown.
    EXPECT_EQ(DownloadProgressText(2048, 0), "Скачано: 2,0 КБ");
    // A small packet is not "0 kb of 0 kb": its true size, in the unit that shows it.
    EXPECT_EQ(DownloadProgressText(996, 996), "Скачано: 996 байт из 996 байт (100%)");
    // The Russian noun form changes with the count: 1 byte, then 2 and 1023 bytes. 5,400,000 bytes
    // is about 5273.4 KB and below 10 MB, so it is expected in whole kilobytes.
    const std::pair<std::int64_t, const char*> sizes[] = {
        {1, "1 байт"},        {2, "2 байта"},     {1023, "1023 байта"},
        {1024, "1,0 КБ"},     {102400, "100 КБ"}, {10 * 1024 * 1024, "10,0 МБ"},
        {5400000, "5273 КБ"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
    // A negative total also means the size is unknown, so the percent is -1.
    EXPECT_EQ(DownloadPercent(2048, -1), -1);
}

}  // namespace
}  // namespace orv

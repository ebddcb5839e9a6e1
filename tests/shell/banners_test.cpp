/*
 * Exercises the title banner fetch end to end: a list is requested from the configured server, its
 * line is checked, and the pictures it names are stored under data/ with names and link set in
 * gameEnv. One fixture answers requests in-process through a handler and records the URLs; the
 * other lets them travel over real sockets to a small threaded HTTP server. The server address
 * comes from the ZOREL_SERVER variable or, when that is unset, from zorel.cfg, so tests set or
 * clear both around each fetch. A stored picture suppresses later downloads, which is why both
 * fixtures delete the pictures when a test ends.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/testing_os.h"
#include "platform/time.h"
#include "shell/banners.h"
#include "shell/shell_fixture.h"
#include "support/memory_limit.h"

namespace {

namespace fs = std::filesystem;

// The PNG signature, its length given explicitly, plus 13 bytes of filler: 21 bytes in all. No
// real image data follows, so the fetch evidently accepts a picture without decoding it.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

class BannersTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setenv("ZOREL_SERVER", "http://banners.test/game", 1);
        // The handler captures the fixture and reads its fields at every call, so a test may
        // change reply or pictures between two fetches. A URL is recorded before it is answered,
        // which means failed requests count too.
        platform::testing::SetHttpHandler([this](const std::string& url) -> std::optional<std::string> {
            requests.push_back(url);
            if (url.ends_with("banner.txt")) return reply;
            auto found = pictures.find(url.substr(url.rfind('/') + 1));
            return found == pictures.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        platform::testing::SetHttpHandler({});
        unsetenv("ZOREL_SERVER");
        for (const char* name : {"data/a.png", "data/b.png"}) fs::remove(name);
        ShellTest::TearDown();
    }

    // Fields are a leading 0, two picture names and a link. The line ending is there on purpose:
    // the tests expect the link without it.
    std::string reply = "0,a.png,b.png,https://example.test/news\r\n";
    std::map<std::string, std::string> pictures = {{"a.png", png}, {"b.png", png}};
    std::vector<std::string> requests;
};

TEST_F(BannersTest, PicturesAreDownloadedOnceAndTheNamesSet) {
    fetchTitleBanners();
    EXPECT_EQ(requests, (std::vector<std::string>{"http://banners.test/game/banner/banner.txt",
                                                  "http://banners.test/game/banner/a.png",
                                                  "http://banners.test/game/banner/b.png"}));
    EXPECT_EQ(ShellFixture::readGameFile("data/a.png"), png);
    EXPECT_EQ(gameEnv->bannerNames[0], "a.png");
    EXPECT_EQ(gameEnv->bannerNames[1], "b.png");
    EXPECT_EQ(gameEnv->bannerLink, "https://example.test/news");
    requests.clear();
    // The server's copy now differs from the stored one. One request, for the list, and the old
    // bytes on disk show that an existing file is kept and not compared.
    pictures["a.png"] = png + "changed";
    fetchTitleBanners();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(ShellFixture::readGameFile("data/a.png"), png);
    EXPECT_EQ(gameEnv->bannerNames[0], "a.png");
}

TEST_F(BannersTest, RepliesThatNameNoBanner) {
    // Each text breaks one rule, such as a leading field other than 0, a missing second name, a
    // path in a name or a wrong extension. The last is a successful but empty reply, not a failed
    // request.
    for (const char* text : {"1,a.png,b.png,https://x/", "0,a.png", "0,../x.png,b.png,https://x/", "0,/x.png,b.png",
                             "0,.png,b.png", "0,a.txt,b.png", "0,a b.png,b.png", ""}) {
        SCOPED_TRACE(text);
        reply = text;
        requests.clear();
        fetchTitleBanners();
        // Just the list was asked for. Several cases pair a bad first name with a good b.png, so
        // one bad name discards the whole list.
        EXPECT_EQ(requests.size(), 1u);
        EXPECT_TRUE(gameEnv->bannerNames[0].empty());
        EXPECT_TRUE(gameEnv->bannerLink.empty());
        EXPECT_FALSE(fs::exists("data/a.png"));
        // A name of ../x.png joined to data/ would land here, beside the directory.
        EXPECT_FALSE(fs::exists("x.png"));
    }
}

TEST_F(BannersTest, OnlyAWholePngIsStored) {
    reply = "0,a.png,b.png";
    pictures["a.png"] = "<html>not found</html>";
    // The signature is right but the size is 21 + 102400 = 102421 bytes, so this one is refused
    // for its length, while a.png is refused for its content.
    pictures["b.png"] = png + std::string(102400, 'x');  // longer than a banner picture may be
    fetchTitleBanners();
    EXPECT_FALSE(fs::exists("data/a.png"));
    EXPECT_FALSE(fs::exists("data/b.png"));
    EXPECT_TRUE(gameEnv->bannerLink.empty());
}

TEST_F(BannersTest, NoServerMeansNoRequest) {
    unsetenv("ZOREL_SERVER");
    gameEnv->steam = true;
    fetchTitleBanners();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(gameEnv->bannerNames[0].empty());
    EXPECT_EQ(gameEnv->userName, "SteamUser");
    // A server that is set but not an http address must be treated like none at all.
    setenv("ZOREL_SERVER", "file:///etc/", 1);
    fetchTitleBanners();
    EXPECT_TRUE(requests.empty());
}

// The server comes from the settings file's first 64 KiB: a 2 GiB file
// without a line break (sparse, so it costs no disk) used to be read as one
// line.
TEST_F(BannersTest, OnlyTheHeadOfAHugeSettingsFileIsRead) {
    // SetUp set the variable, and the settings file would not be consulted while it is there.
    unsetenv("ZOREL_SERVER");
    const struct {
        const char* name;
        std::string head;
        const char* server;
    } cases[] = {
        {"server first", "key=x\r\nserver= http://cfg.test/g \r\n", "http://cfg.test/g/"},
        {"no line break", "# settings", ""},
    };
    for (const auto& c : cases) {
        { std::ofstream("zorel.cfg", std::ios::binary) << c.head; }
        // Truncating upwards extends the file with zero bytes to 2147483648. The cast comes before
        // the shift because 2 << 30 does not fit an int. The stream above is a temporary, already
        // flushed and closed here.
        ASSERT_EQ(truncate("zorel.cfg", off_t{2} << 30), 0);
        EXPECT_TRUE(support::RunsWithinMemory(64, [&] { return gameServerAddress() == c.server; })) << c.name;
    }
    fs::remove("zorel.cfg");
}

TEST(PictureNameTest, PlainNamesOnly) {
    EXPECT_TRUE(isPlainPictureName("banner_2024-01.png"));
    for (const char* name : {"", ".png", ".hidden.png", "a.PNG", "a/b.png", "a\\b.png", "a.png.exe", "..png"}) {
        EXPECT_FALSE(isPlainPictureName(name)) << name;
    }
    // The limit is 64 characters with the extension: 61 + 4 = 65 is refused, 60 + 4 = 64 passes.
    EXPECT_FALSE(isPlainPictureName(std::string(61, 'a') + ".png"));
    EXPECT_TRUE(isPlainPictureName(std::string(60, 'a') + ".png"));
}

// A small HTTP server on the loopback for the real transfer path: it answers
// each GET from a table of paths (404 for the rest), or, when silent, takes
// the connection and never answers.
class LocalServer {
public:
    // `declared` gives a path a Content-Length longer than its body: the
    // connection closes after the body, as a transfer cut off on the way.
    explicit LocalServer(std::map<std::string, std::string> files, bool silent = false,
                         std::map<std::string, size_t> declared = {})
        : files(std::move(files)), declared(std::move(declared)), silent(silent) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still 0 here, so the system picks a free one and getsockname writes it back
        // into address for url() to use.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 8) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback server";
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~LocalServer() {
        // The order matters: the worker must have left its loop before the listener it polls is
        // closed. It notices the flag within about 50 ms when idle.
        stopping = true;
        worker.join();
        close(listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/game"; }
    std::vector<std::string> paths() {
        // The worker appends while the test reads, so a copy is made under the lock.
        std::lock_guard lock(mutex);
        return requested;
    }

private:
    void serve() {
        // Silent connections stay open until shutdown; closing one would tell the client at once
        // that no answer is coming.
        std::vector<int> held;
        while (!stopping) {
            pollfd ready{listener, POLLIN, 0};
            // The timeout lets the loop look at stopping again even when nobody connects.
            if (poll(&ready, 1, 50) <= 0) continue;
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            if (silent) {
                held.push_back(client);
                continue;
            }
            answer(client);
            close(client);
        }
        for (const int client : held) close(client);
    }
    void answer(int client) {
        std::string request;
        char chunk[512];
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) return;
            request.append(chunk, static_cast<size_t>(got));
        }
        // In "GET /game/banner/a.png HTTP/1.1" start is 4 and the next space is at 22, giving the
        // 18 characters of the path.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            // Recorded before the reply goes out, so a client that has its answer finds the path
            // in paths().
            std::lock_guard lock(mutex);
            requested.push_back(path);
        }
        const auto found = files.find(path);
        const std::string body = found == files.end() ? "not here" : found->second;
        const auto length = declared.find(path);
        const size_t contentLength = length == declared.end() ? body.size() : length->second;
        const std::string reply = std::string(found == files.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                                  "\r\nContent-Length: " + std::to_string(contentLength) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        for (size_t sent = 0; sent < reply.size();) {
            // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that
            // hung up into an error return, where SIGPIPE would end the test process.
            const ssize_t wrote = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return;
            sent += static_cast<size_t>(wrote);
        }
    }

    std::map<std::string, std::string> files;
    std::map<std::string, size_t> declared;
    bool silent;
    int listener = -1;
    int port = 0;
    // Written by the test thread and read by the worker without the mutex.
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> requested;
    std::thread worker;
};

class LocalServerTest : public ShellTest {
protected:
    void TearDown() override {
        platform::testing::SetHttpTimeouts(0, 0);
        unsetenv("ZOREL_SERVER");
        for (const char* name : {"data/a.png", "data/b.png"}) fs::remove(name);
        ShellTest::TearDown();
    }
};

TEST_F(LocalServerTest, PicturesComeOverHttpOnce) {
    // The differing last bytes would reveal two pictures stored under each other's names.
    LocalServer server({{"/game/banner/banner.txt", "0,a.png,b.png,https://example.test/news\r\n"},
                        {"/game/banner/a.png", png + "a"},
                        {"/game/banner/b.png", png + "b"}});
    setenv("ZOREL_SERVER", server.url().c_str(), 1);
    fetchTitleBanners();
    EXPECT_EQ(server.paths(),
              (std::vector<std::string>{"/game/banner/banner.txt", "/game/banner/a.png", "/game/banner/b.png"}));
    EXPECT_EQ(ShellFixture::readGameFile("data/a.png"), png + "a");
    EXPECT_EQ(ShellFixture::readGameFile("data/b.png"), png + "b");
    EXPECT_EQ(gameEnv->bannerNames[1], "b.png");
    EXPECT_EQ(gameEnv->bannerLink, "https://example.test/news");
    fetchTitleBanners();
    EXPECT_EQ(server.paths().size(), 4u);  // the list again, no picture
}

// A picture cut off after 300 of its 40,168 bytes, or answered with an error
// status, is not stored, and the next start fetches it again.
TEST_F(LocalServerTest, OnlyWholeTransfersAreStoredAndTheRestFetchedAgain) {
    const std::string whole = png + std::string(40168 - png.size(), 'p');
    const std::map<std::string, std::string> files = {{"/game/banner/banner.txt", "0,a.png,b.png\r\n"},
                                                      {"/game/banner/a.png", whole.substr(0, 300)}};
    {
        // a.png promises 40168 bytes and delivers 300, which begin with a valid signature, so only
        // the length gives it away. b.png is not in the table and gets a 404.
        LocalServer cut(files, false, {{"/game/banner/a.png", whole.size()}});
        setenv("ZOREL_SERVER", cut.url().c_str(), 1);
        fetchTitleBanners();
        EXPECT_FALSE(fs::exists("data/a.png")) << "cut off";
        EXPECT_FALSE(fs::exists("data/b.png")) << "404";
    }
    LocalServer full({{"/game/banner/banner.txt", "0,a.png,b.png\r\n"},
                      {"/game/banner/a.png", whole},
                      {"/game/banner/b.png", png + "b"}});
    setenv("ZOREL_SERVER", full.url().c_str(), 1);
    fetchTitleBanners();
    EXPECT_EQ(full.paths().size(), 3u) << "both pictures asked for again";
    EXPECT_EQ(ShellFixture::readGameFile("data/a.png"), whole);
    EXPECT_EQ(ShellFixture::readGameFile("data/b.png"), png + "b");
}

TEST_F(LocalServerTest, ASilentServerIsGivenUpOn) {
    LocalServer server({}, true);
    setenv("ZOREL_SERVER", server.url().c_str(), 1);
    // Must precede the fetch, which would otherwise wait under the timeouts in force before.
    platform::testing::SetHttpTimeouts(200, 500);
    const auto start = platform::GetMillisecondTimer();
    fetchTitleBanners();
    // The bound is loose, well above both timeouts, to tolerate a slow machine while still
    // catching a hang.
    EXPECT_LT(platform::GetMillisecondTimer() - start, 5000);
    EXPECT_TRUE(gameEnv->bannerNames[0].empty());
    EXPECT_TRUE(gameEnv->bannerLink.empty());
}

}  // namespace

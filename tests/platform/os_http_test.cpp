#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "os_loopback_server_helper.h"
#include "platform/impl/os/http_policy.h"
#include "platform/net.h"
#include "platform/testing_os.h"

namespace {

using ostest::HttpResponse;
using ostest::LoopbackServer;

// The letters repeat every 26 bytes, so a lost or doubled piece shifts what follows. Losing one
// 700-byte piece, for example, moves the rest by 24 letters and the comparison fails.
std::string patternBody(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

// The lambda holds its own copy of the response, since the server thread calls it after this
// function has returned.
LoopbackServer::Reply always(std::string response) {
    return [response](const std::string&) { return std::optional<std::string>(response); };
}

TEST(HttpGet, StoresAWholeBodyThatArrivesInPieces) {
    const std::string body = patternBody(2500);
    // With its headers this reply is 2560 bytes, and the server sends at most 700 at a time, so it
    // takes at least four sends.
    LoopbackServer server(always(HttpResponse(body)));
    std::vector<char> buffer(4096, '\0');

    EXPECT_EQ(platform::HttpGet(server.url("/banner/banner.txt").c_str(), buffer.data(), 4096), 2500);
    EXPECT_EQ(std::string(buffer.data(), 2500), body);
    // The buffer began as zeros, so this shows that nothing else was stored behind the body.
    EXPECT_EQ(buffer[2500], '\0');

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(requests[0].rfind("GET /banner/banner.txt HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("User-Agent: Zorel\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST(HttpGet, FillsASmallBufferExactlyAndNoFurther) {
    LoopbackServer server(always(HttpResponse(patternBody(5000))));
    // The last 64 bytes are a guard zone behind the 1024 offered to HttpGet. The pattern holds no
    // '#', so any overrun changes them.
    std::vector<char> memory(1024 + 64, '#');

    EXPECT_EQ(platform::HttpGet(server.url("/big").c_str(), memory.data(), 1024), 1024);
    EXPECT_EQ(std::string(memory.data(), 1024), patternBody(1024));
    EXPECT_EQ(std::string(memory.begin() + 1024, memory.end()), std::string(64, '#'));
}

TEST(HttpGet, KeepsTheBodyOfAnErrorPage) {
    LoopbackServer server(always(HttpResponse("no such medal", "404 Not Found")));
    char buffer[64] = {};
    EXPECT_EQ(platform::HttpGet(server.url("/api/getmedal.pl").c_str(), buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "no such medal");
}

// A download counts only when whole; HttpGet keeps what arrived, as always.
TEST(HttpDownload, CutOffOrErrorRepliesGiveZero) {
    const std::string body = patternBody(300);
    const struct {
        const char* name;
        std::string response;
        int got, downloaded;
    } cases[] = {
        {"whole", HttpResponse(body), 300, 300},
        {"cut off", "HTTP/1.1 200 OK\r\nContent-Length: 40168\r\nConnection: close\r\n\r\n" + body, 300, 0},
        {"error status", HttpResponse(body, "404 Not Found"), 300, 0},
    };
    // One server answers both calls of a case, each on its own connection. The buffer is not
    // cleared in between, so for HttpDownload only the returned count is checked.
    for (const auto& c : cases) {
        LoopbackServer server(always(c.response));
        char buffer[512] = {};
        EXPECT_EQ(platform::HttpGet(server.url("/p.png").c_str(), buffer, sizeof buffer), c.got) << c.name;
        EXPECT_EQ(platform::HttpDownload(server.url("/p.png").c_str(), buffer, sizeof buffer), c.downloaded) << c.name;
    }
}

TEST(HttpGet, FollowsRedirectsWithinTheWeb) {
    LoopbackServer server([](const std::string& request) -> std::optional<std::string> {
        // "moved" and "fresh" are both five bytes long, so the count alone could not tell the two
        // replies apart; the text comparison does.
        if (request.rfind("GET /old ", 0) == 0) return HttpResponse("moved", "302 Found", "Location: /new\r\n");
        return HttpResponse("fresh");
    });
    char buffer[16] = {};
    EXPECT_EQ(platform::HttpGet(server.url("/old").c_str(), buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "fresh");
}

// Nothing outside http and https is ever read, whether asked for directly or
// reached through a redirect from a server.
TEST(HttpGet, RefusesOtherSchemes) {
    LoopbackServer server(always(HttpResponse("", "302 Found", "Location: file:///etc/hostname\r\n")));
    for (const std::string& url : {server.url("/redirect"), std::string("file:///etc/hostname")}) {
        std::vector<char> buffer(256, '\x7f');
        EXPECT_EQ(platform::HttpGet(url.c_str(), buffer.data(), 256), 0) << url;
        EXPECT_EQ(buffer, std::vector<char>(256, '\x7f')) << url;
    }
}

// A request made over https is never redirected down to plain http (curl
// refuses the step with these limits); plain http may go to either.
TEST(HttpGet, RedirectsFromHttpsStayOnHttps) {
    struct Case {
        const char* url;
        const char* allowed;
    } cases[] = {{"https://example.org/banner", "https"},
                 {"HTTPS://example.org/", "https"},
                 {"http://example.org/", "http,https"},
                 {"Http://example.org/", "http,https"}};
    for (const Case& c : cases) EXPECT_STREQ(platform::impl::RedirectProtocolsFor(c.url), c.allowed) << c.url;
}

TEST(HttpGet, UnreachableServerGivesZeroAndLeavesTheBuffer) {
    const std::string url = "http://127.0.0.1:" + std::to_string(ostest::ClosedPort()) + "/x";
    std::vector<char> buffer(128, 'q');
    EXPECT_EQ(platform::HttpGet(url.c_str(), buffer.data(), 128), 0);
    EXPECT_EQ(buffer, std::vector<char>(128, 'q'));
}

TEST(HttpGet, SilentServerGivesZeroWithinTheTimeOut) {
    // Returning no response keeps the connection open until the server is destroyed at the end of
    // the test, so only the client's own time-out can end the fetch.
    LoopbackServer server([](const std::string&) { return std::optional<std::string>(); });
    platform::testing::SetHttpTimeouts(200, 300);
    std::vector<char> buffer(128, 'q');

    const auto start = std::chrono::steady_clock::now();
    const int stored = platform::HttpGet(server.url("/slow").c_str(), buffer.data(), 128);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    platform::testing::SetHttpTimeouts(0, 0);

    EXPECT_EQ(stored, 0);
    EXPECT_EQ(buffer, std::vector<char>(128, 'q'));
    // Three seconds is far above the limits set here, which leaves room for a busy machine.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST(HttpGet, HandlerStandsInForTheNetwork) {
    std::vector<std::string> asked;
    platform::testing::SetHttpHandler([&](const std::string& url) -> std::optional<std::string> {
        asked.push_back(url);
        if (url == "http://game.test/none") return std::nullopt;
        // Ten bytes are offered to a buffer of eight: the first eight are stored, 8 is returned
        // and no terminator is added.
        return std::string("0123456789");
    });
    char buffer[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
    EXPECT_EQ(platform::HttpGet("http://game.test/none", buffer, 8), 0);
    EXPECT_EQ(std::string(buffer, 8), "--------");
    EXPECT_EQ(platform::HttpGet("http://game.test/list", buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    // The handler refers to the local list, so it has to be removed before that list goes out of
    // scope.
    platform::testing::SetHttpHandler(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"http://game.test/none", "http://game.test/list"}));
}

}  // namespace

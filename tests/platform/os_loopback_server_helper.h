#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the network code. It answers
// each connection from a reply function, or holds it open without a word.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostest {

class LoopbackServer {
public:
    // Gets the request head (request line and headers); returns the raw
    // response bytes, or nothing to keep silent until the server stops.
    using Reply = std::function<std::optional<std::string>(const std::string& request)>;

    explicit LoopbackServer(Reply reply);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    std::vector<std::string> requests() const;

private:
    void serve();
    void answer(int connection);

    Reply reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> silentConnections_;
    std::thread thread_;
};

// A full response with a Content-Length and "Connection: close".
std::string HttpResponse(const std::string& body, const std::string& status = "200 OK",
                         const std::string& extraHeaders = "");

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int ClosedPort();

}  // namespace ostest

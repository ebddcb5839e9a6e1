/*
 * Serves HTTP over loopback from one background thread, one connection at a time. The constructor
 * binds a port and starts the thread, which accepts a client, reads the request head, records it
 * and then asks the reply function what to send. Waits for a client or its data run in short polls
 * that look at the stop flag, so the destructor can end the thread without a wake-up call. The
 * request list is shared with the test thread and guarded by the mutex.
 */
#include "os_loopback_server_helper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostest {
namespace {

constexpr int pollMs = 20;
constexpr int maxConnections = 16;  // bounds every test's traffic

// The address leaves the port at 0, so the system picks a free one and getsockname reads it back.
// The socket is not listening yet; ClosedPort relies on that.
int bindLoopback(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool waitReadable(int fd, const std::atomic<bool>& stopping) {
    pollfd entry{fd, POLLIN, 0};
    while (!stopping) {
        const int ready = poll(&entry, 1, pollMs);
        if (ready > 0) return true;
        if (ready < 0) return false;
    }
    return false;
}

std::string readHead(int fd, const std::atomic<bool>& stopping) {
    std::string head;
    char chunk[1024];
    // The blank line may be split between two reads, so the whole head is searched each time.
    while (head.find("\r\n\r\n") == std::string::npos && waitReadable(fd, stopping)) {
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        head.append(chunk, static_cast<size_t>(got));
    }
    return head;
}

// Sends in small pieces so clients see the body arrive in several reads.
void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const size_t piece = std::min<size_t>(700, bytes.size() - sent);
        // Without MSG_NOSIGNAL, a client that hangs up early would raise SIGPIPE and end the test
        // process.
        const ssize_t n = send(fd, bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

LoopbackServer::LoopbackServer(Reply reply) : reply_(std::move(reply)) {
    listener_ = bindLoopback(&port_);
    if (listener_ >= 0 && listen(listener_, 8) == 0) thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    // The server thread fills this list without the mutex, so it may be read only after the join.
    for (int fd : silentConnections_) close(fd);
    if (listener_ >= 0) close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::serve() {
    for (int served = 0; served < maxConnections && waitReadable(listener_, stopping_); ++served) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) answer(connection);
    }
}

void LoopbackServer::answer(int connection) {
    const std::string head = readHead(connection, stopping_);
    {
        // Recorded before the reply is sent, so a client that has its response will find its
        // request listed. The lock ends before the reply function runs.
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
    }
    const std::optional<std::string> response = reply_(head);
    if (!response) {
        silentConnections_.push_back(connection);
        return;
    }
    sendAll(connection, *response);
    close(connection);
}

std::string HttpResponse(const std::string& body, const std::string& status, const std::string& extraHeaders) {
    // Each extra header must bring its own line end, because the blank line that closes the head
    // follows directly.
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

int ClosedPort() {
    int port = 0;
    const int fd = bindLoopback(&port);
    if (fd >= 0) close(fd);
    return port;
}

}  // namespace ostest

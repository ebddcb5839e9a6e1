// HTTP GET on libcurl: one easy handle per request, the body copied into the
// caller's buffer as it arrives.
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>

#include "platform/impl/common/paths.h"
#include "platform/impl/os/http_policy.h"
#include "platform/net.h"
#include "platform/testing_os.h"

namespace platform {
namespace {

// A dead or slow server must never hold the game for long: the call blocks the
// frame loop.
constexpr long defaultConnectTimeoutMs = 5000;
constexpr long defaultTotalTimeoutMs = 10000;
constexpr long maxRedirects = 5;

struct HttpSettings {
    testing::HttpHandler handler;
    long connectTimeoutMs = defaultConnectTimeoutMs;
    long totalTimeoutMs = defaultTotalTimeoutMs;
};

HttpSettings& settings() {
    static HttpSettings value;
    return value;
}

struct Transfer {
    char* buffer;
    size_t capacity;
    size_t stored = 0;
    size_t received = 0;  // every byte of the body, stored or dropped
    bool wholeOnly = false;
};

// Stores what fits and swallows the rest, so the server's reply is read to
// its end like the game always did.
size_t storeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const size_t room = transfer->capacity - transfer->stored;
    const size_t taken = std::min(bytes, room);
    if (taken > 0) std::memcpy(transfer->buffer + transfer->stored, data, taken);
    transfer->stored += taken;
    transfer->received += bytes;
    return bytes;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int fetchWithCurl(const char* url, Transfer& transfer) {
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) return 0;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    // Every option must take: a request without its protocol limits or
    // time-outs is not sent at all.
    bool ready = true;
    auto set = [&](CURLoption option, auto value) {
        ready = ready && curl_easy_setopt(curl, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url);
    set(CURLOPT_USERAGENT, "Zorel");
    set(CURLOPT_PROXY, "");  // always a direct connection
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, maxRedirects);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, impl::RedirectProtocolsFor(url));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, settings().connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, settings().totalTimeoutMs);
    set(CURLOPT_WRITEFUNCTION, storeBody);
    set(CURLOPT_WRITEDATA, &transfer);
    if (!headers || !ready) {
        impl::Warn("HTTP request not sent: the connection could not be limited as required");
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        return 0;
    }

    // A transfer that breaks off keeps what was stored so far, unless the
    // caller wants the body whole.
    const CURLcode result = curl_easy_perform(curl);
    bool whole = result == CURLE_OK;
    std::string problem = whole ? std::string() : curl_easy_strerror(result);
    if (whole) {
        long status = 0;
        curl_off_t declared = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (status < 200 || status > 299) {
            whole = false;
            problem = "status " + std::to_string(status);
        } else if (declared >= 0 && static_cast<size_t>(declared) != transfer.received) {
            whole = false;
            problem = std::to_string(transfer.received) + " of " + std::to_string(declared) + " bytes";
        }
    }

    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (transfer.wholeOnly && !whole) {
        impl::Warn(std::string("HTTP download incomplete (") + problem + "): " + url);
        return 0;
    }
    return static_cast<int>(transfer.stored);
}

int fetchWithHandler(const char* url, Transfer& transfer) {
    std::optional<std::string> body = settings().handler(url);
    if (!body) return 0;
    storeBody(body->data(), 1, body->size(), &transfer);
    return static_cast<int>(transfer.stored);
}

}  // namespace

namespace impl {

const char* RedirectProtocolsFor(const char* url) {
    return url && strncasecmp(url, "https://", 8) == 0 ? "https" : "http,https";
}

}  // namespace impl

int HttpGet(const char* url, char* buffer, int capacity) {
    if (!url) return 0;
    // A request whose reply is not wanted (no room) is still sent.
    const size_t room = buffer && capacity > 0 ? static_cast<size_t>(capacity) : 0;
    Transfer transfer{buffer, room};
    if (settings().handler) return fetchWithHandler(url, transfer);
    return fetchWithCurl(url, transfer);
}

int HttpDownload(const char* url, char* buffer, int capacity) {
    if (!url) return 0;
    const size_t room = buffer && capacity > 0 ? static_cast<size_t>(capacity) : 0;
    Transfer transfer{buffer, room};
    transfer.wholeOnly = true;
    if (settings().handler) return fetchWithHandler(url, transfer);
    return fetchWithCurl(url, transfer);
}

namespace testing {

void SetHttpHandler(HttpHandler handler) { settings().handler = std::move(handler); }

void SetHttpTimeouts(long connectMs, long totalMs) {
    settings().connectTimeoutMs = connectMs > 0 ? connectMs : defaultConnectTimeoutMs;
    settings().totalTimeoutMs = totalMs > 0 ? totalMs : defaultTotalTimeoutMs;
}

}  // namespace testing
}  // namespace platform

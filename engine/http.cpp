/*
 * Lends the caller's already sized buffer to the platform's HTTP calls as raw storage, so a reply
 * never grows it.
 */
#include "engine/http.h"

#include <algorithm>
#include <climits>

#include "platform/net.h"

namespace Zorel {

const String engineName = "Zorel";

int httpGet(const String& url, String& buffer) {
    // An empty buffer gives capacity 0.
    const int capacity = static_cast<int>(std::min<size_t>(buffer.size(), INT_MAX));
    return platform::HttpGet(url.c_str(), buffer.data(), capacity);
}

int httpDownload(const String& url, String& buffer) {
    const int capacity = static_cast<int>(std::min<size_t>(buffer.size(), INT_MAX));
    return platform::HttpDownload(url.c_str(), buffer.data(), capacity);
}

}  // namespace Zorel

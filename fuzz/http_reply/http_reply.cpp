// Replies of the game's server as HTTP GET hands them over: the platform's
// test handler answers with the input (the first byte chooses a failed
// transfer), and the body is copied into buffers of several sizes by the
// platform and by the engine's wrapper, which never store past their size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/http.h"
#include "platform/net.h"
#include "platform/testing_os.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool failed = size > 0 && data[0] == 0xFF;
    std::string body(reinterpret_cast<const char*>(data), size);
    platform::testing::SetHttpHandler([&](const std::string&) -> std::optional<std::string> {
        if (failed) return std::nullopt;
        return body;
    });
    for (int capacity : {0, 1, 7, 64, 4096}) {
        std::vector<char> buffer(size_t(capacity) + 1, '\x5A');
        int got = platform::HttpGet("http://banner.invalid/list.txt", buffer.data(), capacity);
        if (got > capacity || buffer[size_t(capacity)] != '\x5A') std::abort();
        Zorel::String text(size_t(capacity), ' ');
        int stored = Zorel::httpGet("http://banner.invalid/list.txt", text);
        if (stored < 0 || size_t(stored) > size_t(capacity) || text.size() != size_t(capacity)) std::abort();
    }
    platform::testing::SetHttpHandler(nullptr);
    return 0;
}

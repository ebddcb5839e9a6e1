#pragma once
// Test hooks of the network and link services; used only by tests.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

// Links OpenUrl accepted, in order. In a headless run they are only recorded.
const std::vector<std::string>& OpenUrlLog();
void ClearOpenUrlLog();

// Replaces the network for HttpGet: the handler gets the URL and returns the
// reply body, or nothing for a failed transfer. HttpGet copies the body into
// the caller's buffer by its usual rules. An empty handler restores the network.
using HttpHandler = std::function<std::optional<std::string>(const std::string& url)>;
void SetHttpHandler(HttpHandler handler);

// Shortens HttpGet's connect and total time-outs (milliseconds) so tests of a
// silent server stay fast; 0, 0 restores the game's values.
void SetHttpTimeouts(long connectMs, long totalMs);

}  // namespace platform::testing

#pragma once
// Developer text lines drawn over the back buffer at each present.
#include <string>
#include <vector>

namespace platform::impl::gl {

void DrawDebugText();
std::vector<std::string> DebugTextLines();

}  // namespace platform::impl::gl

#pragma once
// Warnings of the sound layer go to the standard error as log lines.
#include <string>

namespace platform::impl {

void AudioWarn(const std::string& text);

}  // namespace platform::impl

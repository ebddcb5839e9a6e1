#pragma once
// The embedded window icon.
namespace platform::impl::sdl {

extern const unsigned char windowIconPng[];
extern const unsigned windowIconPngSize;

}  // namespace platform::impl::sdl

#pragma once
// The embedded window icon.
namespace platform::impl::sdl {

extern const unsigned char kWindowIconPng[];
extern const unsigned kWindowIconPngSize;

}  // namespace platform::impl::sdl

#pragma once
// Where movie images join the image layer: LoadGraph hands ".mp4" paths to
// the movie loader, movie handles draw through the view their owner answers
// (the current frame's texture), and PumpWindowMessages lets playing movies
// show their due frame. All are set by the movie code.
#include <memory>

#include "platform/impl/gl/store.h"

namespace platform::impl::gl {

struct MovieHooks {
    Handle (*load)(const char* path) = nullptr;                  // a movie-kind handle or -1
    std::shared_ptr<ImageView> (*view)(Handle movie) = nullptr;  // its current frame, or null
    void (*frame)() = nullptr;                                   // once per frame, main thread
};

void SetMovieHooks(const MovieHooks& hooks);
const MovieHooks& CurrentMovieHooks();

}  // namespace platform::impl::gl

#pragma once
// Movie images: LoadGraph of a ".mp4" path (H.264 video, optional AAC audio)
// gives a movie-kind handle that draws its current frame like any image and
// is freed by DeleteGraph. The movie's clock is the count of its sound
// samples the mixer has played (one 60th of a second per frame for a movie
// without sound), so frames and sound stay together and headless runs are
// exact. Frames become visible at the frame's PumpWindowMessages.
#include "platform/types.h"

namespace platform {

// 0 (silent) .. 255 (full). 0, or -1 for a handle that is not a movie.
int SetGraphMovieVolume(int volume, Handle movie);

// Starts decoding and sound from the beginning; both arguments are accepted
// for the callers' sake. 0, or -1 for a handle that is not a movie.
int PlayGraphMovie(Handle movie, int playType = 1, int reserved = 0);

// Stops the movie for good: its playing state ends and the last frame stays.
int PauseGraphMovie(Handle movie, int reserved = 0);

// 1 while playing, 0 after its end, a stop or a decode error, -1 for a bad handle.
int IsGraphMoviePlaying(Handle movie);

}  // namespace platform

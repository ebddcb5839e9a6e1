#pragma once
// The pictures the save files carry, built in memory so that the save chunk
// can be added before the file is written once.
#include "engine/string.h"

// A game save's 256 x 144 picture: the capture (a kit image, -1 none)
// resampled to 1024 x 576 and reduced by four; an empty (black) picture
// without a capture.
Zorel::Bytes thumbnailPng(int capture);
// The system save's picture: the 32 x 32 top-left corner of the draw target.
Zorel::Bytes cornerPng();
// A black, opaque picture, made without the kit (when no renderer runs).
Zorel::Bytes blankPng(int width, int height);

#pragma once
// Test hooks of the platform layer, one header per area; used only by tests.
#if __has_include("platform/testing_files.h")
#include "platform/testing_files.h"
#endif
#if __has_include("platform/testing_gfx.h")
#include "platform/testing_gfx.h"
#endif
#if __has_include("platform/testing_audio.h")
#include "platform/testing_audio.h"
#endif
#if __has_include("platform/testing_os.h")
#include "platform/testing_os.h"
#endif

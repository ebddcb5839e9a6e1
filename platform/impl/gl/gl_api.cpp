/*
 * Fills the shared table of OpenGL pointers in list order and stops at the first name SDL cannot
 * find.
 */
#include "platform/impl/gl/gl_api.h"

#include <SDL.h>

namespace platform::impl::gl {

Api api;

const char* LoadApi() {
#define ZOREL_GL_LOAD(type, name)                                         \
    api.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!api.name) return "gl" #name;
    ZOREL_GL_FUNCTIONS(ZOREL_GL_LOAD)
#undef ZOREL_GL_LOAD
    return nullptr;
}

}  // namespace platform::impl::gl

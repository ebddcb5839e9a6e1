// Linked into every test program of the sanitizer build.
//
// The GL library loads its software driver on demand and unloads it when the
// kit shuts down. The leak check runs after that, when the driver's globals
// (which still point at its own bookkeeping) are gone, and would report that
// bookkeeping as leaked. Keeping the driver mapped for the whole run keeps
// those pointers visible, so the check speaks only of our own allocations.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepGlDriverLoaded {
    KeepGlDriverLoaded() {
        for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0",
                                    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                    "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
            dlopen(library, RTLD_LAZY | RTLD_NODELETE);  // a missing library is fine
        }
    }
} keepGlDriverLoaded;

}  // namespace

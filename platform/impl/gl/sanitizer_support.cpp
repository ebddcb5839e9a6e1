// Under AddressSanitizer: the software GL driver keeps a few allocations
// for the life of the process and is unloaded when the window closes, which
// leaves the leak checker with addresses in no module. The GL libraries are
// pinned once the context exists, so their frames keep their names, and
// their own allocations are not reported as ours.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <fstream>
#include <set>
#include <string>

namespace platform::impl::gl {

void PinGraphicsLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> done;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (done.insert(path).second) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace platform::impl::gl

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libglapi\n"
           "leak:libdrm\n"
           "leak:libEGL.so\n"
           "leak:libGLdispatch\n";
}

#else

namespace platform::impl::gl {
void PinGraphicsLibraries() {}
}  // namespace platform::impl::gl

#endif

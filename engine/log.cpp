#include "engine/log.h"

#include <cstdio>

#if __has_include("platform/os.h")
#include "platform/os.h"
#define ZOREL_HAS_MESSAGE_BOX 1
#endif

namespace Zorel {

bool logEnabled = true;

namespace {

void writeLine(const char* format, const String& message) {
    if (!logEnabled) return;
    std::printf(format, message.c_str());
}

void showErrorBox(const String& message) {
#ifdef ZOREL_HAS_MESSAGE_BOX
    platform::ShowMessageBox(message.c_str(), "Error", platform::Buttons::Ok);
#else
    std::fprintf(stderr, "Error: %s\n", message.c_str());
#endif
}

}  // namespace

void String::logInfo() const {
    writeLine("[Info]\t%s\n", *this);
}

void String::logWarn() const {
    writeLine("[Warn]\t%s\n", *this);
}

void String::logError() const {
    if (!logEnabled) return;
    writeLine("[Error]\t%s\n", *this);
    std::fflush(stdout);
    showErrorBox(*this);
}

}  // namespace Zorel

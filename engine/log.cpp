#include "engine/log.h"

#include <cstdio>

#include "platform/os.h"

namespace Zorel {

bool logEnabled = true;

namespace {

void writeLine(const char* format, const String& message) {
    if (!logEnabled) return;
    std::printf(format, message.c_str());
}

}  // namespace

void String::logInfo() const { writeLine("[Info]\t%s\n", *this); }

void String::logWarn() const { writeLine("[Warn]\t%s\n", *this); }

void String::logError() const {
    if (!logEnabled) return;
    writeLine("[Error]\t%s\n", *this);
    std::fflush(stdout);
    platform::ShowMessageBox(c_str(), "Error", platform::Buttons::Ok);
}

Debug::Debug() { platform::ConsoleOpen(); }

Debug::~Debug() { platform::ConsoleClose(); }

}  // namespace Zorel

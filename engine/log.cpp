/*
 * Joins a prefix and a message into one line and hands it to the platform console in a single
 * call, if the switch is on. The console itself lives as long as a Debug object.
 */
#include "engine/log.h"

#include <cstdio>
#include <string>

#include "platform/os.h"

namespace Zorel {

LogSettings& logSettings() {
    static LogSettings state;
    return state;
}

namespace {

void writeLine(const char* prefix, const String& message) {
    if (!logSettings().enabled) return;
    std::string line = prefix;
    line += message.c_str();
    line += '\n';
    platform::ConsoleWrite(line.c_str());
}

}  // namespace

void String::logInfo() const { writeLine("[Info]\t", *this); }

void String::logWarn() const { writeLine("[Warn]\t", *this); }

void String::logError() const {
    // Tested here too, since the switch must also hold back the message box.
    if (!logSettings().enabled) return;
    writeLine("[Error]\t", *this);
    std::fflush(stdout);
    platform::ShowMessageBox(c_str(), "Error", platform::Buttons::Ok);
}

Debug::Debug() { platform::ConsoleOpen(); }

Debug::~Debug() { platform::ConsoleClose(); }

}  // namespace Zorel

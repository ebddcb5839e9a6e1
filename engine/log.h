#pragma once
// The log: "[Info]", "[Warn]" and "[Error]" lines on the standard output,
// which the developer console shows; an error also opens a message box.
// The lines are written by Zorel::String::logInfo, logWarn and logError.
#include "engine/string.h"

namespace Zorel {

struct LogSettings {
    // The one log switch. On from program load, so that problems found before
    // start-up has read the developer flag (the database load) are always
    // shown; start-up then sets it to the developer flag and nothing else
    // writes it.
    bool enabled = true;
};
LogSettings& logSettings();

// The developer console, created by start-up in developer mode only; the log
// and the scripts' output appear in it while it exists.
class Debug {
public:
    Debug();
    Debug(const Debug&) = delete;
    Debug& operator=(const Debug&) = delete;
    virtual ~Debug();
};

}  // namespace Zorel

#pragma once
// What the game learns about the machine for its start-up report. Texts are
// handed out as Shift-JIS bytes, like every text the game holds.
#include <string>
#include <vector>

namespace platform {

struct SystemInfo {
    std::string osName;      // e.g. the distribution's pretty name
    std::string cpuName;     // the processor's model name
    int cpuSpeed = 0;        // MHz
    double freeMemory = 0;   // available physical memory, MiB
    double totalMemory = 0;  // total physical memory, MiB
};

// Fills `info`; values that cannot be read stay empty or 0. Returns 0, or -1
// when `info` is null.
int QuerySystemInfo(SystemInfo* info);

// Processor features; non-zero when present.
int IsPerformanceCounterAvailable();
int IsMmxAvailable();
int IsSseAvailable();
int IsSse2Available();

// Game pads attached now, numbered from 1. They are only reported, never read.
int GetPadCount();
// Copies the pad's instance and product names into two 64-byte buffers (cut to
// 63 bytes and NUL-terminated). -1 for a pad that is not there.
int GetPadName(int pad, char* instanceName, char* productName);
int IsPadXInput(int pad);

namespace sys {

struct Process {
    std::string name;  // base name of the program file
    unsigned pid = 0;
};

// The operating system's side of the start-up report.
struct Report {
    std::vector<Process> processes;  // ascending ids; at most 1024 ids looked at
    int logicalProcessors = 0;
    std::string computerName;  // at most 63 bytes; empty when unreadable
    std::string userName;      // at most 63 bytes; empty when unreadable
    int mouseButtons = 0;
    int screenWidth = 0;  // primary screen; 0 before the window exists
    int screenHeight = 0;
    std::string programPath;  // full path, at most 255 bytes
};

Report QueryReport();

}  // namespace sys
}  // namespace platform

#pragma once
// Engine start: the kit is started and a report about the machine goes to
// the log, so a player's log says what the game ran on.
#include <vector>

#include "engine/string.h"

namespace Zorel {

struct SystemReport {
    struct Process {
        String name;
        unsigned pid = 0;
    };
    struct Pad {
        String name;
        String productName;
        bool xinput = false;
    };

    std::vector<Process> processes;
    String osName;
    int logicalProcessors = 0;
    String cpuName;
    int cpuSpeed = 0;
    double freeMemory = 0;   // MiB
    double totalMemory = 0;  // MiB
    String computerName;
    String userName;
    bool performanceCounter = false;
    bool mmx = false;
    bool sse = false;
    bool sse2 = false;
    std::vector<Pad> pads;
    int mouseButtons = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    String programPath;
};

// Asks the kit and the operating system for every value of the report.
SystemReport gatherSystemReport();

// Writes the report to the log as "[Info]" lines, in its fixed order.
void writeSystemReport(const SystemReport& report);

// Starts the kit and writes the report. Called once by start-up after the
// screen mode is set; the gathering runs whether or not the log is on.
void initEngine();

}  // namespace Zorel

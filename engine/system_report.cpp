/*
 * Collects facts about the machine, its running processes and its game pads into a SystemReport
 * and writes them to the log at engine start. initEngine starts the kit first, then passes the
 * result of gatherSystemReport straight to writeSystemReport. Gathering and writing are separate,
 * so the writers only read the report and never query the platform themselves.
 */
#include "engine/system_report.h"

#include "engine/log.h"
#include "platform/kit.h"
#include "platform/sysinfo.h"

namespace Zorel {
namespace {

// Returns string literals, so the pointer stays valid while a "%s" argument is being formatted.
const char* onOff(bool on) { return on ? "有効" : "無効"; }

SystemReport::Pad padInfo(int kitPad) {
    // Zeroed buffers make both names empty strings if the kit writes nothing into them.
    char name[64] = {};
    char productName[64] = {};
    platform::GetPadName(kitPad, name, productName);
    return {name, productName, platform::IsPadXInput(kitPad) != 0};
}

void writeProcesses(const SystemReport& report) {
    String("Processes: ").logInfo();
    // Names go in as "%s" arguments, never as the format, so a percent sign or brace in a process
    // name is printed as it stands. c_str() is needed because String's printf form refuses class
    // objects.
    for (const SystemReport::Process& process : report.processes)
        String("%s  (PID: %u)", process.name.c_str(), process.pid).logInfo();
}

void writeMachine(const SystemReport& report) {
    String("OS: %s", report.osName.c_str()).logInfo();
    String("NumberOfProcessors: %d", report.logicalProcessors).logInfo();
    String("CPUName: %s", report.cpuName.c_str()).logInfo();
    String("CPUSpeed: %d", report.cpuSpeed).logInfo();
    // "%f" prints six decimals, so 512 appears as 512.000000MB.
    String("Memory: %fMB / %fMB", report.freeMemory, report.totalMemory).logInfo();
    String("PCName: %s", report.computerName.c_str()).logInfo();
    String("UserName: %s", report.userName.c_str()).logInfo();
    String("PerformanceCounter: %s", onOff(report.performanceCounter)).logInfo();
    String("MMX: %s", onOff(report.mmx)).logInfo();
    String("SSE: %s", onOff(report.sse)).logInfo();
    String("SSE2: %s", onOff(report.sse2)).logInfo();
}

void writePads(const SystemReport& report) {
    // With no pads the count line still appears, as "JoypadNum: 0", and the loop writes nothing.
    const int count = static_cast<int>(report.pads.size());
    String("JoypadNum: %d", count).logInfo();
    for (int i = 0; i < count; ++i) {
        const SystemReport::Pad& pad = report.pads[i];
        String("Joypad%d Name: %s", i, pad.name.c_str()).logInfo();
        String("Joypad%d ProductName: %s", i, pad.productName.c_str()).logInfo();
        String("Joypad%d XInput: %s", i, onOff(pad.xinput)).logInfo();
    }
}

}  // namespace

SystemReport gatherSystemReport() {
    SystemReport report;
    platform::SystemInfo info;
    platform::QuerySystemInfo(&info);
    report.osName = info.osName;
    report.cpuName = info.cpuName;
    report.cpuSpeed = info.cpuSpeed;
    report.freeMemory = info.freeMemory;
    report.totalMemory = info.totalMemory;

    // The platform layer's own report supplies what is not taken from the kit's SystemInfo:
    // processes, processor count, names, mouse, screen and path.
    const platform::sys::Report system = platform::sys::QueryReport();
    for (const platform::sys::Process& process : system.processes)
        report.processes.push_back({process.name, process.pid});
    report.logicalProcessors = system.logicalProcessors;
    report.computerName = system.computerName;
    report.userName = system.userName;
    report.mouseButtons = system.mouseButtons;
    report.screenWidth = system.screenWidth;
    report.screenHeight = system.screenHeight;
    report.programPath = system.programPath;

    // The kit answers these checks with numbers; any nonzero value counts as available.
    report.performanceCounter = platform::IsPerformanceCounterAvailable() != 0;
    report.mmx = platform::IsMmxAvailable() != 0;
    report.sse = platform::IsSseAvailable() != 0;
    report.sse2 = platform::IsSse2Available() != 0;
    // The kit numbers pads from 1; the report from 0.
    const int padCount = platform::GetPadCount();
    for (int i = 0; i < padCount; ++i) report.pads.push_back(padInfo(i + 1));
    return report;
}

// The order of the calls is the order of the lines in the log: the process list comes before the
// title line, and the mouse, screen and path lines close it.
void writeSystemReport(const SystemReport& report) {
    writeProcesses(report);
    String("Zorel Engine Log").logInfo();
    writeMachine(report);
    writePads(report);
    String("MouseButtonNum: %d", report.mouseButtons).logInfo();
    String("SystemMetrics: %d*%d", report.screenWidth, report.screenHeight).logInfo();
    String("Path: %s", report.programPath.c_str()).logInfo();
}

void initEngine() {
    platform::InitializeKit();  // a failed start shows up later, not here
    writeSystemReport(gatherSystemReport());
}

}  // namespace Zorel

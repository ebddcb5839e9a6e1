// The machine description of the start-up report, read from /proc, sysconf
// and SDL.
#include "platform/sysinfo.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <optional>
#include <string_view>

#include "platform/sjis.h"

namespace platform {
namespace {

constexpr size_t nameBytes = 63;   // names fit 64-byte buffers
constexpr size_t pathBytes = 255;  // the program path fits 256 bytes
constexpr size_t moduleNameBytes = 259;
constexpr size_t maxProcessIds = 1024;

// The system speaks UTF-8; the game holds Shift-JIS. A text with characters
// that have no Shift-JIS form keeps its ASCII and shows '?' for the rest.
std::string gameText(std::string_view utf8) {
    if (std::optional<std::string> sjis = FromUtf8(utf8)) return *sjis;
    std::string shown;
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            shown += c;
        else if (byte >= 0xC0)
            shown += '?';  // one mark per character, not per byte
    }
    return shown;
}

// Cuts to at most `limit` bytes without splitting a double-byte character.
std::string cutText(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = 0;
    while (end < limit) {
        const size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    text.resize(end);
    return text;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\"");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\"\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The value of the first line of a "key: value" or "KEY=value" file whose key
// is `key`; empty when there is none.
std::string fieldOf(const char* path, std::string_view key, char separator) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const auto at = line.find(separator);
        if (at == std::string::npos) continue;
        if (trim(std::string_view(line).substr(0, at)) == key) return trim(line.substr(at + 1));
    }
    return {};
}

std::string osName() {
    std::string name = fieldOf("/etc/os-release", "PRETTY_NAME", '=');
    if (!name.empty()) return name;
    utsname uts{};
    if (uname(&uts) != 0) return {};
    return std::string(uts.sysname) + " " + uts.release;
}

int cpuSpeed() {
    const double mhz = std::atof(fieldOf("/proc/cpuinfo", "cpu MHz", ':').c_str());
    if (mhz > 0) return static_cast<int>(mhz);
    std::ifstream maxFreq("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long khz = 0;
    maxFreq >> khz;
    return static_cast<int>(khz / 1000);
}

double meminfoMiB(std::string_view key) {
    return std::atof(fieldOf("/proc/meminfo", key, ':').c_str()) / 1024.0;  // kB -> MiB
}

bool parsePid(const char* text, unsigned* pid) {
    const char* end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, *pid);
    return error == std::errc() && rest == end && rest != text;
}

std::vector<unsigned> processIds() {
    std::vector<unsigned> ids;
    DIR* proc = opendir("/proc");
    if (!proc) return ids;
    while (dirent* entry = readdir(proc)) {
        unsigned pid = 0;
        if (parsePid(entry->d_name, &pid)) ids.push_back(pid);
    }
    closedir(proc);
    std::sort(ids.begin(), ids.end());
    if (ids.size() > maxProcessIds) ids.resize(maxProcessIds);
    return ids;
}

std::string readLink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0) return {};
    return std::string(target, static_cast<size_t>(length));
}

// The kernel's mark on the link of a program file that was replaced on disk.
constexpr std::string_view deletedMark = " (deleted)";

// A process whose program file cannot be read (kernel threads, other users'
// processes) is left out of the list.
std::vector<sys::Process> listProcesses() {
    std::vector<sys::Process> list;
    for (unsigned pid : processIds()) {
        std::string exe = readLink("/proc/" + std::to_string(pid) + "/exe");
        if (exe.ends_with(deletedMark)) exe.resize(exe.size() - deletedMark.size());
        if (exe.empty()) continue;
        const std::string name = exe.substr(exe.find_last_of('/') + 1);
        if (!name.empty()) list.push_back({cutText(gameText(name), moduleNameBytes), pid});
    }
    return list;
}

std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return cutText(gameText(name), nameBytes);
}

std::string userName() {
    const passwd* entry = getpwuid(geteuid());
    if (!entry || !entry->pw_name) return {};
    return cutText(gameText(entry->pw_name), nameBytes);
}

void primaryScreenSize(int* width, int* height) {
    SDL_DisplayMode mode{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    *width = mode.w;
    *height = mode.h;
}

// Pads are listed through SDL's joystick layer, started just for the question
// when the window layer has not started it.
class JoystickScope {
public:
    JoystickScope() : ok_(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {}
    ~JoystickScope() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

void copyName(const std::string& name, char* buffer) {
    const std::string cut = cutText(name, nameBytes);
    std::memcpy(buffer, cut.c_str(), cut.size() + 1);
}

}  // namespace

int QuerySystemInfo(SystemInfo* info) {
    if (!info) return -1;
    info->osName = gameText(osName());
    info->cpuName = gameText(fieldOf("/proc/cpuinfo", "model name", ':'));
    info->cpuSpeed = cpuSpeed();
    info->freeMemory = meminfoMiB("MemAvailable");
    info->totalMemory = meminfoMiB("MemTotal");
    return 0;
}

int IsPerformanceCounterAvailable() { return 1; }  // the monotonic clock is always there

#if defined(__x86_64__) || defined(__i386__)
int IsMmxAvailable() { return __builtin_cpu_supports("mmx") ? 1 : 0; }
int IsSseAvailable() { return __builtin_cpu_supports("sse") ? 1 : 0; }
int IsSse2Available() { return __builtin_cpu_supports("sse2") ? 1 : 0; }
#else
int IsMmxAvailable() { return 0; }
int IsSseAvailable() { return 0; }
int IsSse2Available() { return 0; }
#endif

int GetPadCount() {
    JoystickScope joysticks;
    if (!joysticks.ok()) return 0;
    return std::max(SDL_NumJoysticks(), 0);
}

int GetPadName(int pad, char* instanceName, char* productName) {
    JoystickScope joysticks;
    if (!joysticks.ok() || pad < 1 || pad > SDL_NumJoysticks()) return -1;
    const char* name = SDL_JoystickNameForIndex(pad - 1);
    const std::string text = gameText(name ? name : "");
    if (instanceName) copyName(text, instanceName);
    if (productName) copyName(text, productName);
    return 0;
}

int IsPadXInput(int) { return 0; }

namespace sys {

Report QueryReport() {
    Report report;
    report.processes = listProcesses();
    report.logicalProcessors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    report.computerName = computerName();
    report.userName = userName();
    report.mouseButtons = 3;
    primaryScreenSize(&report.screenWidth, &report.screenHeight);
    report.programPath = cutText(gameText(readLink("/proc/self/exe")), pathBytes);
    return report;
}

}  // namespace sys
}  // namespace platform

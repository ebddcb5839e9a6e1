#pragma once
// Start, options and shutdown of the multimedia kit.
namespace platform {

enum class AudioBackend { Sdl, Null };

struct PlatformOptions {
    bool headless = false;   // SDL offscreen video driver, hidden window, boxes to stderr
    bool syncLoads = false;  // every load synchronous, no pending handles
    bool pace60 = true;      // frame flip paced at 60 Hz
    AudioBackend audio = AudioBackend::Sdl;
    bool consoleUtf8 = false;  // convert console lines CP932 -> UTF-8
};

// Call before anything else; later calls replace the stored options.
void ConfigurePlatform(const PlatformOptions& options);
const PlatformOptions& CurrentPlatformOptions();

int InitializeKit();
void ShutdownKit();
bool IsKitInitialized();

void SetDirectInputEnabled(int on);
void SetColorKeyEnabled(int on);
void SetLogFileOutput(int on);

}  // namespace platform

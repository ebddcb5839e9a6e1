// The two settings files of the game folder: the input is written as
// "config.dat" and as "zorel.cfg". The settings read from config.dat stay
// within their caps, and the server address from zorel.cfg (the environment
// variable being unset) is empty or a web address ending in '/'.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/fuzz.h"
#include "platform/kit.h"
#include "shell/banners.h"
#include "shell/game_env.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    platform::ConfigurePlatform(options);
    unsetenv("ZOREL_SERVER");
    static GameEnv environment;
    gameEnv = &environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    Zorel::fuzz::writeFile("config.dat", data, size);
    Zorel::fuzz::writeFile("zorel.cfg", data, size);
    setDefaultSettings();
    if (!loadConfig()) std::abort();
    for (const SettingSpec& spec : settingTable) {
        const int value = gameEnv->settings[spec.key];
        if (value < 0 || value > std::max(spec.fileCap, spec.defaultValue)) std::abort();
    }
    const Zorel::String server = gameServerAddress();
    if (!server.empty() &&
        (server.back() != '/' || (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)))
        std::abort();
    return 0;
}

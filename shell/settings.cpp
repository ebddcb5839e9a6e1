/*
 * Moves the settings between gameEnv and a small byte file, with the position in settingTable as
 * the byte offset. Call setDefaultSettings before loadConfig, since a missing or short file leaves
 * values untouched.
 */
#include "shell/settings.h"

#include <algorithm>

#include "engine/file.h"
#include "shell/game_env.h"

void setDefaultSettings() {
    for (const SettingSpec& spec : settingTable) gameEnv->settings[spec.key] = spec.defaultValue;
}

bool loadConfig() {
    if (Zorel::fileSize(configFileName) == -1) return false;
    const Zorel::Bytes bytes = Zorel::readFileHead(configFileName, configFileSize);
    const size_t count = std::min(bytes.size(), settingTable.size());
    for (size_t i = 0; i < count; ++i) {
        gameEnv->settings[settingTable[i].key] = std::min<int>(bytes[i], settingTable[i].fileCap);
    }
    return true;
}

bool saveConfig() {
    Zorel::Bytes bytes(configFileSize, 0);
    for (size_t i = 0; i < settingTable.size(); ++i) {
        // Only 0 to 255 survive a save: 256 is written as 0.
        bytes[i] = static_cast<uint8_t>(gameEnv->settings[settingTable[i].key] & 0xff);
    }
    return Zorel::writeFile(configFileName, bytes, configFileSize);
}

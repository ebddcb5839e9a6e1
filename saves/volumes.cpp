#include "saves/volumes.h"

#include <algorithm>

#include "engine/file.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "platform/file.h"

bool saveVolumes() {
    Zorel::Bytes bytes(volumeFileSize, 0);
    size_t tracks = std::min(Zorel::bgmVolumePercents.size(), bytes.size());
    for (size_t i = 0; i < tracks; ++i) bytes[i] = static_cast<std::uint8_t>(Zorel::bgmVolumePercents[i]);
    if (platform::fs::WriteFileCreateAlways(volumeFileName, bytes.data(), bytes.size())) return true;
    Zorel::String("%s を書き込めませんでした", volumeFileName).logWarn();
    return false;
}

bool loadVolumes() {
    if (Zorel::fileSize(volumeFileName) == -1) return false;
    Zorel::Bytes bytes = Zorel::readFile(volumeFileName);
    size_t tracks =
        std::min(Zorel::bgmVolumePercents.size(), std::min(bytes.size(), static_cast<size_t>(volumeFileSize)));
    for (size_t i = 0; i < tracks; ++i) Zorel::setBgmVolumePercent(static_cast<int>(i), bytes[i]);
    return true;
}

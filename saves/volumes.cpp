/*
 * Copies the music tracks' volume percentages between the sound tables and a small fixed-size
 * file, where a track's index is the position of its byte.
 */
#include "saves/volumes.h"

#include <algorithm>

#include "engine/file.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "platform/file.h"
#include "saves/save_files.h"

bool saveVolumes() {
    // Zero filling fixes the written size: with 40 tracks in the table, bytes 40 to 255 stay 0.
    Zorel::Bytes bytes(volumeFileSize, 0);
    size_t tracks = std::min(Zorel::soundTables().bgmVolumePercents.size(), bytes.size());
    for (size_t i = 0; i < tracks; ++i) bytes[i] = static_cast<std::uint8_t>(Zorel::soundTables().bgmVolumePercents[i]);
    if (platform::fs::WriteFileCreateAlways(volumeFileName, bytes.data(), bytes.size())) return true;
    Zorel::String("%s: %s", volumeFileName, writeFailureText().c_str()).logWarn();
    return false;
}

bool loadVolumes() {
    if (Zorel::fileSize(volumeFileName) == -1) return false;
    // The file holds no more than 256 bytes; a larger one is never read whole.
    Zorel::Bytes bytes = Zorel::readFileHead(volumeFileName, volumeFileSize);
    // The smaller count bounds the loop, so a 10-byte file sets tracks 0 to 9 and bytes past the
    // table are ignored.
    size_t tracks = std::min(Zorel::soundTables().bgmVolumePercents.size(), bytes.size());
    for (size_t i = 0; i < tracks; ++i) Zorel::setBgmVolumePercent(static_cast<int>(i), bytes[i]);
    return true;
}

#pragma once
// "volume.dat": one volume correction in percent per music track (256 bytes,
// byte i for track i of the music table), set in the music room.
constexpr const char* volumeFileName = "volume.dat";
constexpr int volumeFileSize = 256;

// Writes the corrections of every track (at most 256) in one atomic write.
bool saveVolumes();
// False when the file is missing. Sets the tracks the file holds; a short
// file leaves the other tracks' corrections as they are.
bool loadVolumes();

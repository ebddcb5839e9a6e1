#pragma once
// Sounds of the kit: one voice per handle, mixed at 44,100 Hz stereo.
// Handles share the kit's handle space; DeleteGraph frees a sound too.
// Every call on a handle that is not a live sound does nothing and returns -1.
#include <cstdint>

#include "platform/types.h"

namespace platform {

// 3: later loads stream from their file while playing; 0 (or any other
// value): later loads are decoded into memory.
int SetSoundLoadMode(int mode);

// WAV (PCM 8/16 bit) or OGG Vorbis, mono or stereo, through the file layer.
// The two trailing arguments are accepted for the callers' sake. A sound
// decoded into memory is decoded once per file: every handle of a file that
// is still loaded, however its name was spelled (letter case, '\\' or '/',
// "." and ".." steps), plays the same decoded samples with its own position,
// volume and rate.
Handle LoadSound(const char* path, int bufferCount = 1, int reserved = -1);

// At most this many bytes of samples decoded into memory, all sounds
// together (each file counted once); a load that would pass it fails with a
// warning. Negative: no limit (the start). Returns 0.
int SetDecodedSoundLimit(int64_t bytes);
int64_t GetDecodedSoundLimit();
// The bytes of samples held decoded in memory now, each file once.
int64_t GetDecodedSoundBytes();

// The current playback rate in Hz (the file's own rate after loading).
int GetSoundFrequency(Handle sound);
// Playback rate in Hz: pitch and tempo change together; <= 0 restores the file's rate.
int SetSoundFrequency(int hertz, Handle sound);

// Loop point: where a looping sound continues. Loop start: where it jumps
// back (0, or a value at or before the loop point, means the end). Both in
// milliseconds at the file's own rate, clamped to the sound's length.
int SetSoundLoopPoint(int64_t milliseconds, Handle sound);
int SetSoundLoopStart(int64_t milliseconds, Handle sound);

// playType 3 loops, anything else plays once in the background. fromStart 1
// restarts at the beginning; 0 continues at the current or set position
// (at the beginning when the last play ran to the end).
int PlaySoundHandle(Handle sound, int playType, int fromStart = 1);
// Stops and keeps the position.
int StopSoundHandle(Handle sound);
// 1 while playing (at once after PlaySoundHandle), 0 when not, -1 for a bad handle.
int IsSoundPlaying(Handle sound);

// 0 (silent) .. 255 (full), linear amplitude.
int SetSoundVolume(int volume, Handle sound);
// -255 (left) .. 0 (centre) .. 255 (right).
int SetSoundPan(int pan, Handle sound);

// Position in frames of the sound's own rate.
int SetSoundPlaySample(int64_t sample, Handle sound);
int64_t GetSoundPlaySample(Handle sound);
int64_t GetSoundLengthMs(Handle sound);

}  // namespace platform

// Sounds of the game kit: our own mixer on SDL audio.
//
// A sound is decoded once, when it is created, from a memory image of a WAV or
// an Ogg Vorbis file into the mixer's format (stereo float samples at 44100 Hz);
// positions and loop points are given in the file's own sample frames, bytes or
// milliseconds and converted inside. Any number of voices are mixed in the audio
// callback. A sound created with a buffer count N can play up to N overlapping
// copies of itself.
//
// The audio device opens on the first play (not on load), so the loader thread
// can create sounds before anything is heard. Without any usable audio device a
// silent clock thread takes its place: sounds still advance in real time, end,
// loop and report their positions exactly as with a device (SDL's dummy driver
// behaves the same way).
//
// Handles are above 0; every function returns -1 for an unknown handle or bad
// arguments. All functions may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#ifndef DX_PLAYTYPE_NORMAL
#define DX_PLAYTYPE_NORMAL 0 // play and wait until the sound ends
#endif
#ifndef DX_PLAYTYPE_BACK
#define DX_PLAYTYPE_BACK 1 // play once in the background
#endif
#ifndef DX_PLAYTYPE_LOOP
#define DX_PLAYTYPE_LOOP 3 // play in the background, looping
#endif

#ifndef DX_SOUNDDATATYPE_MEMNOPRESS
#define DX_SOUNDDATATYPE_MEMNOPRESS 0 // decoded into memory at creation
#endif
#ifndef DX_SOUNDDATATYPE_MEMPRESS
#define DX_SOUNDDATATYPE_MEMPRESS 2 // kept compressed in memory
#endif
#ifndef DX_SOUNDDATATYPE_FILE
#define DX_SOUNDDATATYPE_FILE 3 // streamed from the file image
#endif

// Creates a sound from a WAV (PCM, IEEE float, ADPCM as SDL reads them) or Ogg
// Vorbis file image. The image is only read during the call. bufferNum (1 or
// more) is the number of copies that may play at once. -1 when the image is not
// a sound this mixer can decode.
int LoadSoundMemByMemImage(const void* fileImage, int fileImageSize, int bufferNum = 3);
// Stops and frees the sound. The handle is invalid afterwards.
int DeleteSoundMem(int soundHandle, int logOutFlag = 0);
// Stops and frees every sound.
int InitSoundMem(int logOutFlag = 0);

// playType: DX_PLAYTYPE_NORMAL, DX_PLAYTYPE_BACK or DX_PLAYTYPE_LOOP.
// topPositionFlag 1: from the start; while every copy plays, the copy that
// started first begins again from the start. 0: continue the current copy from
// where it was stopped or set (nothing happens while it plays).
// A looping play returns from the loop end point to the loop back point (the
// whole track when none is set); a play once ends at the end of the track and
// its position goes back to the start.
int PlaySoundMem(int soundHandle, int playType, int topPositionFlag = 1);
// Stops every copy; the current copy keeps its position.
int StopSoundMem(int soundHandle);
// 1 while any copy plays, 0 when none does, -1 for an unknown handle.
int CheckSoundMem(int soundHandle);
// volumePal 0 (silent) to 255 (as decoded), a linear gain; values outside are clamped.
int ChangeVolumeSoundMem(int volumePal, int soundHandle);
// The volume last set (255 when never set), -1 for an unknown handle.
int GetVolumeSoundMem2(int soundHandle);

// Position of the current copy in bytes of the file's PCM data (frames x
// channels x bytes per sample; Ogg Vorbis counts as 16-bit PCM).
std::int64_t GetSoundCurrentPosition(int soundHandle);
int SetSoundCurrentPosition(std::int64_t byte, int soundHandle);
// The same in milliseconds.
std::int64_t GetSoundCurrentTime(int soundHandle);
int SetSoundCurrentTime(std::int64_t timeMs, int soundHandle);
// Length of the sound in sample frames of the file and in milliseconds.
std::int64_t GetSoundTotalSample(int soundHandle);
std::int64_t GetSoundTotalTime(int soundHandle);

// Loop points of a looping play. The back point is where the loop returns to
// (SetLoopPos...), the end point where it returns from (SetLoopStart...).
// A point past the end of the track is clamped to the track; a back point at or
// past the end point loops the whole track. Negative values are refused.
int SetLoopPosSoundMem(int loopTimeMs, int soundHandle);
int SetLoopStartTimePosSoundMem(int loopStartTimeMs, int soundHandle);
int SetLoopSamplePosSoundMem(int loopSamplePosition, int soundHandle);
int SetLoopStartSamplePosSoundMem(int loopStartSamplePosition, int soundHandle);

// How following creations keep their data (DX_SOUNDDATATYPE_*). Every type is
// accepted and remembered; this mixer always decodes at creation.
int SetCreateSoundDataType(int soundDataType);
int GetCreateSoundDataType();

namespace kit::audio {

constexpr int kMixRate = 44100; // frames per second of the mixer
constexpr int kMixChannels = 2;

// Closes the device (or the silent clock) and frees every sound. The next play
// opens the device again.
void Shutdown();

// Whether output goes to an SDL audio device (false: the silent clock).
bool HasDevice();

namespace test {
// Manual clock: while on, the device (or silent clock) outputs silence and
// nothing advances except through Advance, so positions and is-playing can be
// checked frame by frame. A play of type NORMAL advances the clock itself until
// the sound ends.
void SetManualClock(bool on);
// Mixes frames (at kMixRate) and returns them interleaved (stereo floats).
std::vector<float> Advance(int frames);
} // namespace test

} // namespace kit::audio

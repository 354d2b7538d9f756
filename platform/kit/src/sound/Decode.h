// Decoding of sound file images into the mixer's format.
#pragma once

#include <mutex>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::audio::detail {

// A decoded sound: interleaved stereo floats at kMixRate, plus what is needed to
// speak about positions in the file's own terms.
struct Clip {
    std::vector<float> samples; // kMixChannels per frame
    std::int64_t frames = 0;    // frames at kMixRate
    int fileRate = 0;           // frames per second of the file
    int fileBlockAlign = 0;     // bytes per frame of the file's PCM data
    std::int64_t fileFrames = 0;
};

// False when the image is neither a WAV nor an Ogg Vorbis file that decodes.
// SDL's audio set-up and its WAV reader share state (the hint list) that SDL
// does not lock: every such call holds this mutex.
std::mutex& SdlAudioMutex();

bool DecodeSoundImage(const void* image, std::size_t size, Clip& out);

} // namespace kit::audio::detail

// Helpers of the sound tests: WAV images made in memory, files read whole, and a
// fixture that puts the mixer on its manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/Sound.h"

namespace soundtest {

// The suite plays into SDL's dummy driver whatever the environment says, so
// that no test depends on a sound card (or on its absence).
inline const bool kDummyAudio = (setenv("SDL_AUDIODRIVER", "dummy", 1), true);

inline void Put(std::vector<unsigned char>& v, std::uint32_t x, int bytes)
{
    for (int i = 0; i < bytes; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}

// A 16-bit PCM WAV of frames frames, every sample of every channel = value.
inline std::vector<unsigned char> Wav(int frames, int rate = 44100, int channels = 1, std::int16_t value = 16384)
{
    const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
    std::vector<unsigned char> v = {'R', 'I', 'F', 'F'};
    Put(v, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) v.push_back(static_cast<unsigned char>(c));
    Put(v, 16, 4);
    Put(v, 1, 2);
    Put(v, static_cast<std::uint32_t>(channels), 2);
    Put(v, static_cast<std::uint32_t>(rate), 4);
    Put(v, static_cast<std::uint32_t>(rate * channels * 2), 4);
    Put(v, static_cast<std::uint32_t>(channels * 2), 2);
    Put(v, 16, 2);
    for (char c : std::string("data")) v.push_back(static_cast<unsigned char>(c));
    Put(v, data, 4);
    for (int i = 0; i < frames * channels; ++i) Put(v, static_cast<std::uint16_t>(value), 2);
    return v;
}

inline int Load(const std::vector<unsigned char>& image, int buffers = 1)
{
    return LoadSoundMemByMemImage(image.data(), static_cast<int>(image.size()), buffers);
}

inline std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Mixer tests run on the manual clock and leave no sound behind.
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { kit::audio::test::SetManualClock(true); }
    void TearDown() override
    {
        InitSoundMem();
        kit::audio::test::SetManualClock(false);
    }
    static void Advance(int frames) { kit::audio::test::Advance(frames); }
};

} // namespace soundtest

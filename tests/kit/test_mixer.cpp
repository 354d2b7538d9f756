// The kit's mixer: decoding, is-playing and positions, loop points, volume and
// overlapping copies, on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "SoundTestUtil.h"
#include "kit/Sound.h"

using namespace soundtest;

namespace {

class Mixer : public ManualClock {};

// Position of a 16-bit mono 44100 Hz sound in frames.
std::int64_t Frames(int handle) { return GetSoundCurrentPosition(handle) / 2; }

TEST_F(Mixer, RefusesWhatIsNotASound)
{
    const std::vector<unsigned char> garbage(100, 0x41);
    std::vector<unsigned char> truncated = Wav(1000);
    truncated.resize(30);
    std::vector<unsigned char> badOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(LoadSoundMemByMemImage(nullptr, 100, 1), -1);
    EXPECT_EQ(LoadSoundMemByMemImage(garbage.data(), 0, 1), -1);
    EXPECT_EQ(Load(garbage), -1);
    EXPECT_EQ(Load(truncated), -1);
    EXPECT_EQ(Load(badOgg), -1);
    EXPECT_EQ(Load(Wav(100), 0), -1); // no buffer
}

TEST_F(Mixer, UnknownHandlesFail)
{
    const int h = Load(Wav(100));
    ASSERT_GT(h, 0);
    ASSERT_EQ(DeleteSoundMem(h), 0);
    for (int bad : {h, 0, -1, 123456}) {
        EXPECT_EQ(PlaySoundMem(bad, DX_PLAYTYPE_BACK), -1);
        EXPECT_EQ(StopSoundMem(bad), -1);
        EXPECT_EQ(CheckSoundMem(bad), -1);
        EXPECT_EQ(ChangeVolumeSoundMem(100, bad), -1);
        EXPECT_EQ(GetSoundCurrentPosition(bad), -1);
        EXPECT_EQ(SetSoundCurrentPosition(0, bad), -1);
        EXPECT_EQ(SetLoopPosSoundMem(0, bad), -1);
        EXPECT_EQ(DeleteSoundMem(bad), -1);
    }
    // Handles are never handed out twice.
    EXPECT_NE(Load(Wav(100)), h);
}

TEST_F(Mixer, BadArgumentsFail)
{
    const int h = Load(Wav(100));
    EXPECT_EQ(PlaySoundMem(h, 2), -1);
    EXPECT_EQ(PlaySoundMem(h, 7), -1);
    EXPECT_EQ(SetLoopPosSoundMem(-1, h), -1);
    EXPECT_EQ(SetLoopStartSamplePosSoundMem(-5, h), -1);
    EXPECT_EQ(SetSoundCurrentPosition(-2, h), -1);
    EXPECT_EQ(SetCreateSoundDataType(9), -1);
}

TEST_F(Mixer, LengthsInTheFilesOwnTerms)
{
    struct Case {
        int frames, rate, channels;
        std::int64_t ms;
    } cases[] = {{44100, 44100, 1, 1000}, {11025, 22050, 2, 500}, {4800, 48000, 1, 100}};
    for (const Case& c : cases) {
        const int h = Load(Wav(c.frames, c.rate, c.channels));
        ASSERT_GT(h, 0);
        EXPECT_EQ(GetSoundTotalSample(h), c.frames);
        EXPECT_NEAR(GetSoundTotalTime(h), c.ms, 1);
    }
}

TEST_F(Mixer, PlaysOnceThenStopsAtTheStart)
{
    const int h = Load(Wav(1000));
    EXPECT_EQ(CheckSoundMem(h), 0);
    ASSERT_EQ(PlaySoundMem(h, DX_PLAYTYPE_BACK), 0);
    EXPECT_EQ(CheckSoundMem(h), 1);
    Advance(400);
    EXPECT_EQ(Frames(h), 400);
    EXPECT_EQ(GetSoundCurrentPosition(h), 800); // bytes of 16-bit mono
    Advance(599);
    EXPECT_EQ(CheckSoundMem(h), 1);
    Advance(1);
    EXPECT_EQ(CheckSoundMem(h), 0);
    EXPECT_EQ(Frames(h), 0);
}

TEST_F(Mixer, PositionsOfAnotherRateAreInItsSamples)
{
    const int h = Load(Wav(22050, 22050, 2)); // 1 s, 4 bytes a frame
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    Advance(4410); // 100 ms
    EXPECT_EQ(GetSoundCurrentPosition(h), 2205 * 4);
    EXPECT_EQ(GetSoundCurrentTime(h), 100);
    ASSERT_EQ(SetSoundCurrentTime(500, h), 0);
    EXPECT_EQ(GetSoundCurrentPosition(h), 11025 * 4);
    ASSERT_EQ(SetSoundCurrentPosition(1000 * 4, h), 0);
    Advance(2);
    EXPECT_EQ(GetSoundCurrentPosition(h), 1001 * 4);
}

TEST_F(Mixer, StopKeepsThePositionAndPlayWithoutTopContinues)
{
    const int h = Load(Wav(1000));
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    Advance(300);
    ASSERT_EQ(StopSoundMem(h), 0);
    EXPECT_EQ(CheckSoundMem(h), 0);
    Advance(100);
    EXPECT_EQ(Frames(h), 300);
    PlaySoundMem(h, DX_PLAYTYPE_BACK, 0);
    Advance(50);
    EXPECT_EQ(Frames(h), 350);
    PlaySoundMem(h, DX_PLAYTYPE_BACK, 0); // playing: nothing changes
    EXPECT_EQ(Frames(h), 350);
    PlaySoundMem(h, DX_PLAYTYPE_BACK, 1);
    EXPECT_EQ(Frames(h), 0);
    // A position set while stopped is where a play without top starts.
    StopSoundMem(h);
    SetSoundCurrentPosition(900 * 2, h);
    PlaySoundMem(h, DX_PLAYTYPE_BACK, 0);
    Advance(99);
    EXPECT_EQ(CheckSoundMem(h), 1);
    Advance(1);
    EXPECT_EQ(CheckSoundMem(h), 0);
}

TEST_F(Mixer, LoopsTheWholeTrackWithoutLoopPoints)
{
    const int h = Load(Wav(1000));
    PlaySoundMem(h, DX_PLAYTYPE_LOOP);
    Advance(2500);
    EXPECT_EQ(CheckSoundMem(h), 1);
    EXPECT_EQ(Frames(h), 500);
}

TEST_F(Mixer, LoopPointsInMilliseconds)
{
    const int h = Load(Wav(44100));      // 1 s
    SetLoopPosSoundMem(100, h);          // back to 4410
    SetLoopStartTimePosSoundMem(500, h); // from 22050
    PlaySoundMem(h, DX_PLAYTYPE_LOOP);
    Advance(22049);
    EXPECT_EQ(Frames(h), 22049);
    Advance(1);
    EXPECT_EQ(Frames(h), 4410);
    Advance(22050 - 4410 + 7);
    EXPECT_EQ(Frames(h), 4417);
}

TEST_F(Mixer, LoopPointsInSamplesOfTheFile)
{
    const int h = Load(Wav(22050, 22050)); // file samples are two mixer frames each
    SetLoopSamplePosSoundMem(1000, h);
    SetLoopStartSamplePosSoundMem(5000, h);
    PlaySoundMem(h, DX_PLAYTYPE_LOOP);
    SetSoundCurrentPosition(4900 * 2, h);
    Advance(400); // 200 samples: 100 to the end point, 100 past the back point
    EXPECT_EQ(GetSoundCurrentPosition(h) / 2, 1100);
}

TEST_F(Mixer, LoopPointsPastTheEndAreClamped)
{
    struct Case {
        int backMs, endMs;
        int expectAfter; // position after playing 1000 + 100 frames from the start
    } cases[] = {
        {10, 100000, 441 + 100}, // end clamped to the track: back to 10 ms
        {100000, 100000, 100},   // both past the end: the whole track
        {20, 10, 218},           // back after end: loops 0..10 ms
        {100000, 0, 100},        // end unset, back past it: the whole track
    };
    for (const Case& c : cases) {
        const int h = Load(Wav(1000));
        SetLoopPosSoundMem(c.backMs, h);
        if (c.endMs > 0) SetLoopStartTimePosSoundMem(c.endMs, h);
        PlaySoundMem(h, DX_PLAYTYPE_LOOP);
        Advance(1100);
        EXPECT_EQ(CheckSoundMem(h), 1) << c.backMs << " " << c.endMs;
        EXPECT_EQ(Frames(h), c.expectAfter) << c.backMs << " " << c.endMs;
        DeleteSoundMem(h);
    }
}

TEST_F(Mixer, PlayOnceIgnoresLoopPoints)
{
    const int h = Load(Wav(1000));
    SetLoopPosSoundMem(1, h);
    SetLoopStartSamplePosSoundMem(500, h);
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    Advance(700);
    EXPECT_EQ(Frames(h), 700);
    Advance(300);
    EXPECT_EQ(CheckSoundMem(h), 0);
}

TEST_F(Mixer, VolumeScalesTheOutput)
{
    const int h = Load(Wav(10000, 44100, 1, 16384)); // 0.5 on both channels
    EXPECT_EQ(GetVolumeSoundMem2(h), 255);
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    struct Case {
        int set, stored;
    } cases[] = {{255, 255}, {128, 128}, {252, 252}, {0, 0}, {300, 255}, {-4, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(ChangeVolumeSoundMem(c.set, h), 0);
        EXPECT_EQ(GetVolumeSoundMem2(h), c.stored);
        const std::vector<float> out = kit::audio::test::Advance(10);
        ASSERT_EQ(out.size(), 20u);
        for (float v : out) EXPECT_NEAR(v, 0.5 * c.stored / 255.0, 1e-3) << c.set;
    }
}

TEST_F(Mixer, BuffersPlayOverlappingCopies)
{
    const int h = Load(Wav(1000, 44100, 1, 8192), 2); // 0.25 a copy
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    Advance(100);
    PlaySoundMem(h, DX_PLAYTYPE_BACK); // a second copy from the start
    EXPECT_EQ(Frames(h), 0);
    std::vector<float> out = kit::audio::test::Advance(100);
    EXPECT_NEAR(out[0], 0.5, 1e-3);
    // Both play: the third play restarts the copy that started first.
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    EXPECT_EQ(Frames(h), 0);
    Advance(900); // the second copy (at 100) ends
    EXPECT_EQ(CheckSoundMem(h), 1);
    EXPECT_EQ(Frames(h), 900);
    out = kit::audio::test::Advance(1);
    EXPECT_NEAR(out[0], 0.25, 1e-3);
    Advance(99);
    EXPECT_EQ(CheckSoundMem(h), 0);
    // Stop stops every copy.
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    StopSoundMem(h);
    EXPECT_EQ(CheckSoundMem(h), 0);
}

TEST_F(Mixer, OneBufferRestartsInsteadOfOverlapping)
{
    const int h = Load(Wav(1000, 44100, 1, 8192), 1);
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    Advance(300);
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    EXPECT_EQ(Frames(h), 0);
    EXPECT_NEAR(kit::audio::test::Advance(1)[0], 0.25, 1e-3);
}

TEST_F(Mixer, NormalPlayReturnsWhenTheSoundHasEnded)
{
    const int h = Load(Wav(5000));
    ASSERT_EQ(PlaySoundMem(h, DX_PLAYTYPE_NORMAL), 0);
    EXPECT_EQ(CheckSoundMem(h), 0);
}

TEST_F(Mixer, DeleteAndInitFreeSounds)
{
    const int a = Load(Wav(1000));
    const int b = Load(Wav(1000));
    PlaySoundMem(a, DX_PLAYTYPE_LOOP);
    ASSERT_EQ(DeleteSoundMem(a), 0);
    EXPECT_EQ(CheckSoundMem(a), -1);
    Advance(10); // nothing left of it to mix
    EXPECT_EQ(InitSoundMem(), 0);
    EXPECT_EQ(CheckSoundMem(b), -1);
}

TEST_F(Mixer, DecodesOggVorbis)
{
    const std::vector<unsigned char> ogg = ReadFile("silence1.ogg");
    ASSERT_FALSE(ogg.empty());
    const int h = Load(ogg);
    ASSERT_GT(h, 0);
    EXPECT_EQ(GetSoundTotalSample(h), 44100);
    PlaySoundMem(h, DX_PLAYTYPE_BACK);
    Advance(1000);
    EXPECT_EQ(GetSoundCurrentPosition(h), 2000); // counted as 16-bit mono
    // A cut file decodes what it holds or is refused, never more.
    for (std::size_t keep : {ogg.size() / 2, std::size_t{200}, std::size_t{60}}) {
        std::vector<unsigned char> cut(ogg.begin(), ogg.begin() + static_cast<long>(keep));
        const int c = Load(cut);
        if (c > 0) {
            EXPECT_LT(GetSoundTotalSample(c), 44100);
        }
    }
}

TEST_F(Mixer, RemembersTheDataType)
{
    EXPECT_EQ(SetCreateSoundDataType(DX_SOUNDDATATYPE_FILE), 0);
    EXPECT_EQ(GetCreateSoundDataType(), DX_SOUNDDATATYPE_FILE);
    EXPECT_GT(Load(Wav(10)), 0);
    EXPECT_EQ(SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS), 0);
    EXPECT_EQ(GetCreateSoundDataType(), 0);
}

TEST_F(Mixer, LoadsOnOneThreadWhilePlayingOnAnother)
{
    std::vector<int> handles(40, 0);
    std::thread loader([&] {
        for (int& h : handles) h = Load(Wav(200));
    });
    const int mine = Load(Wav(500));
    for (int i = 0; i < 200; ++i) {
        PlaySoundMem(mine, DX_PLAYTYPE_BACK);
        Advance(7);
        CheckSoundMem(mine);
    }
    loader.join();
    for (int h : handles) {
        ASSERT_GT(h, 0);
        PlaySoundMem(h, DX_PLAYTYPE_BACK);
    }
    Advance(200);
    for (int h : handles) EXPECT_EQ(CheckSoundMem(h), 0);
}

// Without the manual clock, the dummy device plays in real time.
TEST(MixerRealTime, DummyDevicePlaysAndEnds)
{
    kit::audio::test::SetManualClock(false);
    const int h = Load(Wav(4410)); // 100 ms
    // A looping play stays on, so the moving position is seen however late
    // this thread gets to look on a busy machine.
    ASSERT_EQ(PlaySoundMem(h, DX_PLAYTYPE_LOOP), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool moved = false;
    while (!moved && std::chrono::steady_clock::now() < until) {
        moved = GetSoundCurrentPosition(h) > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(moved);
    ASSERT_EQ(StopSoundMem(h), 0);
    // A play in the background ends by itself.
    const int longer = Load(Wav(22050)); // 500 ms
    ASSERT_EQ(PlaySoundMem(longer, DX_PLAYTYPE_BACK), 0);
    EXPECT_EQ(CheckSoundMem(longer), 1);
    until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CheckSoundMem(longer) == 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(CheckSoundMem(longer), 0);
    // A normal play waits for the end.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PlaySoundMem(h, DX_PLAYTYPE_NORMAL), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(CheckSoundMem(h), 0);
    kit::audio::Shutdown();
}

TEST(MixerRealTime, ShutdownFreesSoundsAndTheNextPlayReopens)
{
    const int h = Load(Wav(44100));
    PlaySoundMem(h, DX_PLAYTYPE_LOOP);
    EXPECT_TRUE(kit::audio::HasDevice()); // the dummy driver is a device
    kit::audio::Shutdown();
    EXPECT_FALSE(kit::audio::HasDevice());
    EXPECT_EQ(CheckSoundMem(h), -1);
    const int again = Load(Wav(44100));
    ASSERT_EQ(PlaySoundMem(again, DX_PLAYTYPE_LOOP), 0);
    EXPECT_TRUE(kit::audio::HasDevice());
    EXPECT_EQ(CheckSoundMem(again), 1);
    kit::audio::Shutdown();
}

} // namespace

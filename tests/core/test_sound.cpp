// The game's Sound (and the music player) and Sounds (the effect bank) on data
// libraries built for these tests, and on the shipped ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ExlornGuard.h"
#include "SoundTestUtil.h"
#include "core/Globals.h"
#include "core/Sound.h"
#include "kit/Sound.h"
#include "win32/Resource.h"

namespace fs = std::filesystem;
using soundtest::ManualClock;

namespace {

// File frames of a 44100 Hz mono Ogg, as positions count them (16-bit mono).
std::int64_t Samples(int handle) { return GetSoundCurrentPosition(handle) / 2; }

// Fixture that gives a test its own data folder and the two resource libraries in gSoundModule and
// gData3Module, the globals that Sound::Play and Sounds depend on, as neither takes a library
// argument. Mixing time moves only through Advance, so playback positions can be compared exactly.
class GameSound : public ManualClock {
protected:
    void SetUp() override
    {
        // The base goes up first and comes down last, so the libraries are loaded and freed while
        // the manual clock is in force.
        ManualClock::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home_ = fs::path(TAVRIN_TEST_TMP) / "sound" / info->name();
        // A log left by an earlier run would satisfy the Trail() checks, so the folder starts
        // empty.
        fs::remove_all(home_);
        fs::create_directories(home_);
        // The error log is written below this folder, which is where Trail() reads it; it has to
        // be set before anything can log.
        setenv("XDG_DATA_HOME", home_.c_str(), 1);
        gSoundModule = LoadLibraryA("soundlib.dll");
        gData3Module = LoadLibraryA("data3.dll");
        ASSERT_NE(gSoundModule, nullptr);
        ASSERT_NE(gData3Module, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(gSoundModule);
        FreeLibrary(gData3Module);
        gSoundModule = gData3Module = nullptr;
        ManualClock::TearDown();
    }
    // Whole error log as raw bytes; the result is empty when nothing has been logged, because the
    // stream then has no file to copy from.
    std::string Trail() const
    {
        std::ifstream in(home_ / "tavrin-morvade" / "error" / "error.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path home_;
};

TEST_F(GameSound, LoadsByResourceIdAndType)
{
    Sound s;
    EXPECT_EQ(s.Handle(), 0);
    EXPECT_EQ(s.Id(), 0);
    ASSERT_TRUE(s.LoadByDllResource(gSoundModule, 70002, "WAV"));
    EXPECT_EQ(s.Id(), 70002);
    const int first = s.Handle();
    EXPECT_GT(first, 0);
    // A failed lookup changes nothing.
    struct Case {
        // The rows miss in different ways: an unknown id, a known id under the wrong type, no
        // library, and an id that only the other library holds.
        HMODULE library;
        int id;
        const char* type;
    } misses[] = {{gSoundModule, 70029, "WAV"},
                  {gSoundModule, 70001, "SND"},
                  {nullptr, 70001, "WAV"},
                  {gData3Module, 70002, "WAV"}};
    for (const Case& c : misses) {
        EXPECT_FALSE(s.LoadByDllResource(c.library, c.id, c.type)) << c.id << c.type;
        EXPECT_EQ(s.Handle(), first);
        EXPECT_EQ(s.Id(), 70002);
    }
    // Loading another replaces the handle and frees the old one.
    ASSERT_TRUE(s.LoadByDllResource(gSoundModule, 70003, "WAV"));
    EXPECT_NE(s.Handle(), first);
    // CheckSoundMem gives -1 for a handle that no longer exists, 0 for a stopped sound and 1 for a
    // playing one.
    EXPECT_EQ(CheckSoundMem(first), -1);
}

TEST_F(GameSound, ResourceThatDoesNotDecodeIsNotLoaded)
{
    Sound s(gSoundModule, 70001, "WAV");
    const int good = s.Handle();
    ASSERT_GT(good, 0);
    // Here the lookup succeeds and the decoding fails, once in each library. The new sound must be
    // proven good before the old one is released, or the player would lose both.
    EXPECT_FALSE(s.LoadByDllResource(gSoundModule, 70004, "WAV"));
    EXPECT_FALSE(s.LoadByDllResource(gData3Module, 60020, "SND"));
    EXPECT_EQ(s.Handle(), good);
    EXPECT_EQ(s.Id(), 70001);
    EXPECT_EQ(CheckSoundMem(good), 0); // still a live handle
    // Read before the constructor below runs, so this entry can only come from LoadByDllResource.
    EXPECT_NE(Trail().find("Sound 60020 (SND) could not be decoded."), std::string::npos);

    // Constructed from a broken resource: no handle at all, never -1.
    Sound broken(gData3Module, 60020, "SND");
    EXPECT_EQ(broken.Handle(), 0);
    EXPECT_EQ(broken.Id(), 0);
    EXPECT_FALSE(broken.IsPlaying());
}

TEST_F(GameSound, MusicPlayerContinuesTheSameIdAndReplacesAnother)
{
    Sound bgm;
    bgm.Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
    const int first = bgm.Handle();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(bgm.IsPlaying());
    // Moves off position 0; otherwise a restart by the second Play could not be told from a
    // continuation.
    Advance(5000);
    const std::int64_t at = GetSoundCurrentPosition(first);
    EXPECT_GT(at, 0);
    bgm.Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
    EXPECT_EQ(bgm.Handle(), first);
    EXPECT_EQ(GetSoundCurrentPosition(first), at); // not restarted

    bgm.Play(60024, "SND", DX_PLAYTYPE_LOOP, true);
    EXPECT_EQ(bgm.Id(), 60024);
    EXPECT_NE(bgm.Handle(), first);
    EXPECT_EQ(CheckSoundMem(first), -1); // the old track is gone
    EXPECT_TRUE(bgm.IsPlaying());
    EXPECT_EQ(GetSoundCurrentPosition(bgm.Handle()), 0);
    EXPECT_EQ(bgm.PreviousId(), 60003);
    // The position has to be taken before the old handle is freed. It is in the units of
    // GetSoundCurrentPosition, not in milliseconds.
    EXPECT_EQ(bgm.PreviousPosition(), at);
}

TEST_F(GameSound, MusicFromTheSoundLibraryWhenData3LacksIt)
{
    Sound bgm;
    bgm.Play(50001, "SND", DX_PLAYTYPE_LOOP, false);
    EXPECT_EQ(bgm.Id(), 50001);
    EXPECT_TRUE(bgm.IsPlaying());
}

TEST_F(GameSound, MissingMusicLeavesThePlayerSilent)
{
    Sound bgm;
    bgm.Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
    const int old = bgm.Handle();
    // Unlike LoadByDllResource, which keeps the old sound on failure, Play drops the old track and
    // takes the requested id even when that id cannot be loaded.
    for (int missing : {60099, 60020 /* does not decode */}) {
        bgm.Play(missing, "SND", DX_PLAYTYPE_LOOP, false);
        EXPECT_EQ(bgm.Id(), missing);
        EXPECT_EQ(bgm.Handle(), 0);
        EXPECT_FALSE(bgm.IsPlaying());
        EXPECT_EQ(CheckSoundMem(old), -1); // the old track does not play on under the new id
    }
    // And the player recovers with a track that exists.
    bgm.Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
    EXPECT_TRUE(bgm.IsPlaying());
}

TEST_F(GameSound, TitleMusicLoopsAtItsPointsInMilliseconds)
{
    Sound bgm;
    bgm.Play(60022, "SND", DX_PLAYTYPE_LOOP, false);
    const int h = bgm.Handle();
    ASSERT_GT(h, 0);
    // 149443 ms and 2014 ms are samples 6590436 and 88817 at 44100 Hz.
    SetSoundCurrentPosition((6590436 - 441) * 2, h);
    // From 441 samples before the end point, 440 steps stop on the last sample before it, 6590435.
    Advance(440);
    EXPECT_EQ(Samples(h), 6590435);
    // The first of these two steps reaches 6590436 and wraps to 88817, the second moves on to
    // 88818.
    Advance(2);
    EXPECT_EQ(Samples(h), 88818);
}

TEST_F(GameSound, Track60021LoopsAtItsPointsInSamples)
{
    Sound bgm;
    bgm.Play(60021, "SND", DX_PLAYTYPE_LOOP, false);
    const int h = bgm.Handle();
    ASSERT_GT(h, 0);
    SetSoundCurrentPosition((7421793 - 100) * 2, h);
    // 100 samples reach the end point and the other 200 run on from the loop start, so the
    // overshoot is carried across the jump.
    Advance(300);
    EXPECT_EQ(Samples(h), 979325 + 200);
}

TEST_F(GameSound, LoopPointsPastAShortTrackAreClamped)
{
    // 60003's end point (64063 ms) lies past this short track: it loops from
    // its end back to 104 ms.
    Sound bgm;
    bgm.Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
    const int h = bgm.Handle();
    const std::int64_t total = GetSoundTotalSample(h);
    ASSERT_GT(total, 22050);
    // The track must be longer than a second, so that 104 ms lies inside it, yet shorter than its
    // end point of 64063 ms, or nothing would be clamped.
    ASSERT_LT(total, 64063 * 22050 / 1000);
    SetSoundCurrentPosition((total - 10) * 2, h);
    Advance(40); // 20 file samples at 22050 Hz
    EXPECT_TRUE(bgm.IsPlaying());
    // Ten samples reach the end and ten follow the loop start: 104 ms is sample 2293, and sample
    // 2303 is still 104 ms when rounded down.
    EXPECT_EQ(GetSoundCurrentTime(h), 104);
}

TEST_F(GameSound, VolumeFromTheSetting)
{
    Sound bgm;
    bgm.Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
    struct Case {
        int setting, pal;
    } cases[] = {{99, 252}, {50, 127}, {0, 0}, {1, 2}};
    for (const Case& c : cases) {
        bgm.SetVolume(c.setting);
        EXPECT_EQ(GetVolumeSoundMem2(bgm.Handle()), c.pal);
    }
    Sounds bank(99);
    for (int id = Sounds::kFirstId; id <= Sounds::kLastId; ++id) {
        // Entries whose resource is missing have handle 0 and no volume to read.
        if (bank.At(id)->Handle() > 0) {
            EXPECT_EQ(GetVolumeSoundMem2(bank.At(id)->Handle()), 252) << id;
        }
    }
    bank.SetVolume(40);
    EXPECT_EQ(GetVolumeSoundMem2(bank.At(70001)->Handle()), 102);
}

TEST_F(GameSound, BankKeepsAnEntryForEveryIdAndMissingOnesStaySilent)
{
    Sounds bank(50);
    // One entry for each id from 70001 to 70047, loaded or not, so At() is null only outside that
    // range.
    ASSERT_EQ(bank.Count(), 47u);
    for (int id : {70001, 70002, 70003, 70031}) {
        EXPECT_GT(bank.At(id)->Handle(), 0) << id;
        EXPECT_EQ(bank.At(id)->Id(), id);
    }
    for (int id : {70004 /* does not decode */, 70005, 70030, 70032, 70047}) {
        EXPECT_EQ(bank.At(id)->Handle(), 0) << id;
        EXPECT_NO_THROW(bank.Play(id, 1, DX_PLAYTYPE_BACK));
        EXPECT_FALSE(bank.At(id)->IsPlaying());
    }
    EXPECT_EQ(bank.At(70000), nullptr);
    EXPECT_EQ(bank.At(70048), nullptr);
}

TEST_F(GameSound, BankPlayRestartsOnlyWhenForced)
{
    Sounds bank(50);
    Sound* cursor = bank.At(70002);
    bank.Play(70002, 0, DX_PLAYTYPE_BACK);
    EXPECT_TRUE(cursor->IsPlaying());
    Advance(1000);
    const std::int64_t at = GetSoundCurrentPosition(cursor->Handle());
    ASSERT_GT(at, 0);
    bank.Play(70002, 0, DX_PLAYTYPE_BACK); // playing: nothing happens
    EXPECT_EQ(GetSoundCurrentPosition(cursor->Handle()), at);
    bank.Play(70002, 1, DX_PLAYTYPE_BACK); // forced: from the start
    EXPECT_EQ(GetSoundCurrentPosition(cursor->Handle()), 0);
    EXPECT_TRUE(cursor->IsPlaying());
    // Once it has ended, force 0 plays it again.
    Advance(44100);
    EXPECT_FALSE(cursor->IsPlaying());
    bank.Play(70002, 0, DX_PLAYTYPE_BACK);
    EXPECT_TRUE(cursor->IsPlaying());
}

TEST_F(GameSound, BankRefusesIdsOutsideItsRange)
{
    Sounds bank(50);
    // The range is checked even for 60022, a valid music id, since the bank holds effects only.
    for (int id : {0, 70000, 70048, -70001, 60022}) EXPECT_THROW(bank.Play(id, 1, DX_PLAYTYPE_BACK), std::out_of_range);
    // Under a caller's guard it becomes the game's failure object.
    CExlorn* caught = nullptr;
    try {
        // The guard turns the std::out_of_range into a thrown CExlorn pointer and logs the name
        // given here; whoever catches the pointer must delete it.
        exlorn::Guard(exlorn::Form::D, "PlaySe", [&] { bank.Play(70048, 0, DX_PLAYTYPE_BACK); });
    } catch (CExlorn* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    delete caught;
    EXPECT_NE(Trail().find("Error Occured in PlaySe"), std::string::npos);
}

// The data libraries that the build ships in the runtime folder.
TEST(ShippedSounds, EveryEffectAndTheTitleMusicLoad)
{
    const fs::path run = TAVRIN_RUN_DIR;
    // Skipping returns from the test at once, so it comes before the clock and the globals are
    // touched.
    for (const char* name : {"data1_2.dll", "data1_3.dll", "data3.dll"})
        if (!fs::exists(run / name)) GTEST_SKIP() << name << " is not built";
    kit::audio::test::SetManualClock(true);
    gData3Module = LoadLibraryA((run / "data3.dll").string().c_str());
    for (const char* library : {"data1_3.dll", "data1_2.dll"}) {
        gSoundModule = LoadLibraryA((run / library).string().c_str());
        ASSERT_NE(gSoundModule, nullptr);
        {
            // The inner scope destroys the bank before its library is freed and the next one takes
            // its place.
            Sounds bank(50);
            for (int id = Sounds::kFirstId; id <= Sounds::kLastId; ++id)
                EXPECT_GT(bank.At(id)->Handle(), 0) << library << " " << id;
        }
        FreeLibrary(gSoundModule);
    }
    // With no sound library set, the music below has to come from data3.dll.
    gSoundModule = nullptr;
    Sound bgm;
    // 60022 stands last because the loop check below uses the handle that the final Play leaves in
    // bgm.
    for (int id : {60003, 60020, 60021, 60024, 60025, 60026, 60027, 60028, 60035, 60037, 60038, 60039, 60040, 60042,
                   60043, 60045, 60046, 60047, 60022}) {
        bgm.Play(id, "SND", DX_PLAYTYPE_LOOP, false);
        EXPECT_TRUE(bgm.IsPlaying()) << id;
    }
    // The title music loops from its end back to 2014 ms.
    const int h = bgm.Handle();
    ASSERT_GT(GetSoundTotalTime(h), 2014);
    SetSoundCurrentTime(GetSoundTotalTime(h) - 1, h);
    // A hundredth of a second is 10 ms: 1 ms to the end and 9 ms past the loop start, hence 2023
    // ms, with 2 ms allowed for rounding.
    kit::audio::test::Advance(kit::audio::kMixRate / 100);
    EXPECT_NEAR(static_cast<double>(GetSoundCurrentTime(h)), 2014.0 + 9.0, 2.0);
    FreeLibrary(gData3Module);
    gData3Module = nullptr;
    // This test has no fixture to clean up after it, so it drops the remaining sound handles
    // itself.
    InitSoundMem();
}

} // namespace

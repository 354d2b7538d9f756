// Shared pieces of the window tests: input passes, the sound bank on the
// mixer's manual clock, and the generic script's state.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "kit/Sound.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"

#include "FreshTrail.h"

namespace windowstest {

namespace fs = std::filesystem;

// Input passes 16 ms apart, as the main loop makes them.
class Pad {
public:
    Pad() { ResetInputState(); }
    ~Pad() { ResetInputState(); }
    void Pass(int bits)
    {
        now_ += 16;
        UpdateInput(bits, now_);
    }
    // Holds bits until time `ms` after the first pass of this hold.
    int Now() const { return now_; }
    void PassAt(int bits, int ms)
    {
        now_ = ms;
        UpdateInput(bits, now_);
    }

private:
    int now_ = 0;
};

// The sound-effect bank of the runtime folder's libraries, on the mixer's
// manual clock: an effect that was started stays playing until the clock moves.
class SoundBank {
public:
    SoundBank()
    {
        kit::audio::test::SetManualClock(true);
        const fs::path run = TAVRIN_RUN_DIR;
        gData3Module = LoadLibraryA((run / "data3.dll").string().c_str());
        gSoundModule = LoadLibraryA((run / "data1_3.dll").string().c_str());
        if (gSoundModule == nullptr) gSoundModule = LoadLibraryA((run / "data1_2.dll").string().c_str());
        gSounds = new Sounds(50);
    }
    ~SoundBank()
    {
        delete gSounds;
        gSounds = nullptr;
        if (gSoundModule != nullptr) FreeLibrary(gSoundModule);
        if (gData3Module != nullptr) FreeLibrary(gData3Module);
        gSoundModule = gData3Module = nullptr;
        InitSoundMem();
        kit::audio::test::SetManualClock(false);
    }
    bool Loaded() const { return gSoundModule != nullptr && gSounds->At(70001)->Handle() > 0; }
    static bool Playing(int id) { return gSounds->At(id)->IsPlaying(); }
    // Lets every effect play to its end.
    static void StopAll()
    {
        for (int id = Sounds::kFirstId; id <= Sounds::kLastId; ++id) gSounds->At(id)->Stop();
    }
};

// The generic state as the game makes it, from the runtime folder's "generic.bin".
class GenericScript {
public:
    GenericScript()
    {
        const fs::path run = TAVRIN_RUN_DIR;
        InitLuaState(gLuaGeneric, (run / "generic.bin").string());
    }
    ~GenericScript()
    {
        lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
    }
};

// The kit on a 640 x 480 back buffer with the general images of the runtime
// folder's data libraries (gImgManager), as start-up leaves them.
class KitWithImages {
public:
    KitWithImages() = default;
    KitWithImages(const KitWithImages&) = delete;
    KitWithImages& operator=(const KitWithImages&) = delete;
    // False when the kit or a library does not open.
    bool Open()
    {
        kit::test::Reset();
        SetGraphMode(640, 480, 32);
        SetWaitVSyncFlag(FALSE);
        if (DxLib_Init() != 0) return false;
        SetDrawScreen(DX_SCREEN_BACK);
        const fs::path run = TAVRIN_RUN_DIR;
        gData3Module = LoadLibraryA((run / "data3.dll").string().c_str());
        gData1Module = LoadLibraryA((run / "data1.dll").string().c_str());
        gData2Module = LoadLibraryA((run / "data2.dll").string().c_str());
        gImgManager = new ImgManager();
        return gData3Module != nullptr && gData1Module != nullptr;
    }
    ~KitWithImages()
    {
        delete gImgManager;
        gImgManager = nullptr;
        for (HMODULE* m : {&gData3Module, &gData1Module, &gData2Module}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
        kit::test::Reset();
    }
};

using gametest::FreshTrail;
using gametest::ReadTrail;

} // namespace windowstest

// The game in-process, as start-up and the loader thread leave it: the kit
// running on SDL's offscreen driver (640 x 480, drawing to the back buffer),
// the runtime folder's data libraries, the game's two fonts, the generic
// script's state, the image managers, the text lists and text-image managers,
// and (when asked for) the 3D models, settings and sound bank. Message boxes never block: they are
// recorded. Each test gets its own error trail.
//
// Use it as a fixture (TEST_F on GameFixture, or a class derived from it that
// overrides Options()), or as a scoped object (GameWorld) inside a test. Test
// programs that use it run in the runtime folder (tavrin_add_test WORKDIR
// ${TAVRIN_RUN_DIR}) and depend on tavrin_content.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/Sound.h"
#include "kit/TestSeams.h"
#include "win32/MessageBox.h"
#include "win32/Resource.h"

#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Managers.h"
#include "core/Sound.h"
#include "core/SystemSettei.h"
#include "core/TextData.h"

#include "FreshTrail.h"

namespace gametest {

namespace fs = std::filesystem;

struct Box {
    std::string text;
    std::string caption;
};

struct GameOptions {
    int language = 0;    // 0 Japanese, 1 English
    bool models = false; // preload the 3D models (the map's ground and markers)
    bool sounds = false; // settings and the sound bank, on the mixer's manual clock
};

class GameWorld {
public:
    explicit GameWorld(const GameOptions& options = {}) : options_(options)
    {
        kit::test::Reset();
        ForgetShownScriptFailures();
        ForgetShownImageFailures();
        gLanguage = options.language;
        gTextListBase = options.language == 1 ? 12100 : 10100;
        gTextImgBase = options.language == 1 ? 26000 : 21000;
        win32::SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT) {
            boxes.push_back({text, caption});
            return IDOK;
        });

        SetGraphMode(640, 480, 32);
        SetWaitVSyncFlag(FALSE);
        ready_ = DxLib_Init() == 0;
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();

        const fs::path run = TAVRIN_RUN_DIR;
        auto load = [&](const char* file) { return LoadLibraryA((run / file).string().c_str()); };
        gData1Module = load("data1.dll");
        gData3Module = load("data3.dll");
        gData2Module = load("data2.dll");
        gSoundModule = load("data1_3.dll");
        if (gSoundModule == nullptr) gSoundModule = load("data1_2.dll");
        ready_ = ready_ && gData1Module != nullptr && gData2Module != nullptr && gData3Module != nullptr;
        InitLocalization(options.language, gData2Module);

        // The fonts as start-up makes them: English widths are measured in the main font.
        for (const char* file : {"alead.data", "reading.data"})
            ready_ = AddFontResourceExA((run / file).string().c_str(), FR_PRIVATE, nullptr) > 0 && ready_;
        ChangeFont("azuki_font");
        gMainFont = CreateFontToHandle("azuki_font", 25, 4);
        gSubFont = CreateFontToHandle("YOzFontM97", 20, 4);
        ChangeFont("YOzFontM97");
        ready_ = ready_ && gMainFont > 0 && gSubFont > 0;

        CreateManagers(options.models, false);
        if (options.sounds) {
            kit::audio::test::SetManualClock(true);
            gSystemSettei = new SystemSettei();
            gSounds = new Sounds(gSystemSettei->Value(SystemSettei::SE_VOLUME));
        }

        InitLuaState(gLuaGeneric, (run / gGenericScriptName).string());
        ready_ = ready_ && gLuaGeneric != nullptr && boxes.empty();
    }

    ~GameWorld()
    {
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        if (options_.sounds) {
            delete gSounds;
            gSounds = nullptr;
            delete gSystemSettei;
            gSystemSettei = nullptr;
            InitSoundMem();
            kit::audio::test::SetManualClock(false);
        }
        DeleteTextManagers();
        DeleteImageManagers();
        gMainFont = gSubFont = 0; // the kit's reset below deletes them
        for (HMODULE* m : {&gSoundModule, &gData2Module, &gData3Module, &gData1Module}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
        kit::test::Reset();
        win32::SetMessageBoxHook({});
        gLanguage = 0;
        gTextListBase = 10100;
        gTextImgBase = 21000;
        InitLocalization(0, nullptr);
    }

    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // The kit started, every library loaded and the generic script ran
    // without a box.
    bool Ready() const { return ready_; }

    std::vector<Box> boxes; // every message box shown, in order

private:
    GameOptions options_;
    bool ready_ = false;
};

// The fixture form: a fresh trail and a GameWorld for every test.
class GameFixture : public ::testing::Test {
protected:
    virtual GameOptions Options() const { return {}; }

    void SetUp() override
    {
        trail_ = std::make_unique<FreshTrail>();
        world_ = std::make_unique<GameWorld>(Options());
        ASSERT_TRUE(world_->Ready()) << "the runtime folder's libraries and generic.bin";
    }

    void TearDown() override
    {
        world_.reset();
        trail_.reset();
    }

    std::vector<Box>& Boxes() { return world_->boxes; }
    std::string Trail() const { return ReadTrail(); }

    std::unique_ptr<FreshTrail> trail_;
    std::unique_ptr<GameWorld> world_;
};

// A fixture (GameFixture or one derived from it) whose world has the
// settings and the sound bank.
template <class Base = GameFixture>
class WithSounds : public Base {
protected:
    GameOptions Options() const override
    {
        GameOptions o = Base::Options();
        o.sounds = true;
        return o;
    }
};

} // namespace gametest

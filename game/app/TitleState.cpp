// The title scene: its menu, the settings and key-configuration panels, and the class demo.
#include "app/TitleState.h"

#include <cstdio>
#include <string>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "campaign/PlayState.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/SavePaths.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "win32/Sjis.h"
#include "win32/System.h"

using exlorn::Form;

namespace {

// Runs the title screen one pass at a time: Move reads the pad and decides, Draw shows the result.
// A pass goes to the first of three that applies, the running class demo, an open panel or the
// menu, so a demo or panel keeps the menu from seeing input. demo_, panel_, cursor_ and idle_
// carry the state between passes, and the global input locks keep a held button from acting again
// on each pass. Move returns this to stay, or what ReturnNextState gives after an entry is chosen.
constexpr int kDemoIdle = 1801; // passes without input before the class demo
// The highest cursor_ value. It has to agree with the size and order of kHelp and with the cases
// for cursor_ in Move.
constexpr int kLastEntry = 5;

enum Panel { PANEL_MENU = 0, PANEL_SETTINGS = 1, PANEL_KEYCONFIG = 2 };

const char* const kHelp[6] = {
    "ステージ途中のゲームを再開します。再開後中断データは失われます"_sj,
    "ゲームを最初から開始します"_sj,
    "ゲームを続きから開始します"_sj,
    "ゲームを終了します"_sj,
    "音量などの環境設定をします"_sj,
    "キーの配置を変更します"_sj,
};

// Makes sure the title music plays.
void StartTitleMusic()
{
    if (gBgm == nullptr) return;
    // Not playing, another track, or no sound: (re)start it from data3, else
    // the sound library. A track that neither holds leaves the player silent.
    gBgm->Play(kBgmTitle, "SND", DX_PLAYTYPE_LOOP, false);
}

// Whether the file may be written: it opens for reading and writing (it is
// never created here) and is not marked read-only. The host grants the
// administrator writes to files without write permission, which a player's
// read-only suspend file must not get.
bool OpensForReadWrite(const std::string& cp932Path)
{
    std::FILE* f = win32::OpenFile(cp932Path, "r+b");
    if (f == nullptr) return false;
    std::fclose(f);
    const DWORD attributes = GetFileAttributesA(cp932Path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

} // namespace

TitleState::TitleState()
{
    SetUpBase(0, STATE_TITLE);
    OpenScript("title.bin");
    Init();
    // Comes last, so that the cursor place it picks is the one the menu opens with.
    CheckResume();
}

TitleState::~TitleState()
{
    // A demo still running when the title goes is deleted with it.
    delete demo_;
    demo_ = nullptr;
    Close();
    CloseScript();
}

// A usable suspend file puts the cursor on entry 0. Without one that entry is not offered, so a
// cursor at 0 goes to 2, while any other place is kept.
void TitleState::CheckResume()
{
    if (OpensForReadWrite(SlotFilePath(kSuspendSaveSlot, "ge.dat"))) {
        resume_ = 1;
        cursor_ = 0;
    } else {
        resume_ = 0;
        if (cursor_ == 0) cursor_ = 2;
    }
}

BaseState* TitleState::Move(int arg)
{
    return exlorn::Guard(Form::E, "TitleState::Move", [&]() -> BaseState* {
        // Tested before the count goes up, so it holds on the pass after the first idle one. Each
        // press and each demo end resets idle_ to 0, so the music is looked at again soon after
        // either.
        if (idle_ == 1) StartTitleMusic();

        if (gPadState == 0) {
            if (demo_ != nullptr) {
                demo_->MoveJobIntro();
                if (demo_->IsJobIntroEnd()) EndDemo();
                return this;
            }
            ++idle_;
            // The count rises by one and stands still while the demo runs, so equality is met once
            // per wait. It also runs while a panel is open; panel_ is kept, and the panel is back
            // after the demo.
            if (idle_ == kDemoIdle) {
                demo_ = new PlayState();
                demo_->MakeJobIntroList();
                SetBelowText("");
                trace::Line("title demo start");
                return this;
            }
        } else {
            idle_ = 0;
            if (demo_ != nullptr) {
                // The press that ends the demo chooses no entry.
                if (DecidePressed()) gDecideLock = 1;
                EndDemo();
                return this;
            }
        }

        if (panel_ == PANEL_SETTINGS) {
            // Tests one bit, so cancel closes the panel even with other buttons down. The settings
            // are saved here, on closing, not at each change.
            if ((gPadState & PAD_CANCEL) != 0) {
                panel_ = PANEL_MENU;
                if (gSystemSettei != nullptr) gSystemSettei->Save();
            } else if (gCursorRepeatLock == 0 && gSystemSettei != nullptr) {
                gSystemSettei->Move();
            }
            if (gPadState == 0) gCursorRepeatLock = 0;
            return this;
        }

        if (panel_ == PANEL_KEYCONFIG) {
            // The locks are cleared by the raw state of keyboard and first pad, not by gPadState,
            // which passes through the key assignment being edited here.
            const int raw = GetJoypadInputState(DX_INPUT_KEY_PAD1);
            gKeyConfig.Move(gPadState);
            if (gKeyConfig.IsFinished()) {
                panel_ = PANEL_MENU;
                gKeyConfig.ResetScreen();
            } else if (raw == 0) {
                ClearInputLocks();
            }
            return this;
        }

        // Reached only with no demo and no panel, so a volume changed in the settings is applied
        // at the latest when the menu is back.
        if (gBgm != nullptr && gSystemSettei != nullptr) gBgm->SetVolume(gSystemSettei->Value(SystemSettei::VOLUME));

        // The cursor wraps between this entry and 5. Without a suspend file, down from 5 goes to 1
        // and up from 1 goes to 5, so the hidden entry 0 is skipped.
        const int firstEntry = resume_ != 0 ? 0 : 1;
        // Compares the whole pad state, so two buttons held together match no case: nothing moves
        // and the locks stay as they are.
        switch (gPadState) {
        case PAD_DOWN:
            if (gCursorRepeatLock == 0) {
                cursor_ = cursor_ >= kLastEntry ? firstEntry : cursor_ + 1;
                PlayEffect(kSeCursor);
            }
            gCursorRepeatLock = 1;
            break;
        case PAD_UP:
            if (gCursorRepeatLock == 0) {
                cursor_ = cursor_ <= firstEntry ? kLastEntry : cursor_ - 1;
                PlayEffect(kSeCursor);
            }
            gCursorRepeatLock = 1;
            break;
        case PAD_DECIDE:
            if (DecidePressed()) {
                // Stays set until a menu pass with no button down clears it in case 0.
                gDecideLock = 1;
                switch (cursor_) {
                case 0: nextState_ = STATE_RESUME; break;
                case 1: nextState_ = STATE_PLAY; break;
                case 2: nextState_ = STATE_SAVELOAD; break;
                case 3: nextState_ = STATE_QUIT; break;
                case 4: panel_ = PANEL_SETTINGS; break;
                case 5:
                    panel_ = PANEL_KEYCONFIG;
                    gKeyConfig.GetPadState();
                    break;
                default: break;
                }
                PlayEffect(kSeDecide);
                SetBelowText("");
                // The two panel entries come through here as well, but with nextState_ left as it
                // was.
                return ReturnNextState(nullptr);
            }
            break;
        case 0:
            gDecideLock = 0;
            gCancelLock = 0;
            gCursorRepeatLock = 0;
            break;
        default: break;
        }

        if (cursor_ >= 0 && cursor_ <= kLastEntry) SetBelowText(kHelp[cursor_]);
        return this;
    });
}

// Resetting idle_ makes the next demo wait the full time again.
void TitleState::EndDemo()
{
    delete demo_;
    demo_ = nullptr;
    idle_ = 0;
    trace::Line("title demo end");
}

void TitleState::Draw()
{
    exlorn::Guard(Form::E, "TitleState::Draw", [&] {
        // The demo takes the whole screen: background, menu and panels are not drawn under it.
        if (demo_ != nullptr) {
            demo_->DrawJobIntro();
            return;
        }
        if (gImgManager != nullptr) {
            if (int* back = gImgManager->Get(IDB_TITLE_BACK, 0)) DrawGraph(0, 0, *back, FALSE);
        }
        // The script draws the menu and learns from these arguments whether entry 0 is available
        // and where the cursor stands.
        LuaCall(lua_, "DrawTitle", scriptName_).Run(0, resume_ != 0, cursor_);
        DrawTextToHandle(590, 164, 14, "1.2", false);
        BaseState::Draw();

        // Panels are drawn last so that they lie over the menu.
        if (panel_ == PANEL_SETTINGS) {
            if (gSystemSettei != nullptr) gSystemSettei->Draw();
        } else if (panel_ == PANEL_KEYCONFIG) {
            // At 192 of 255 the box is about three quarters opaque and the menu shows through
            // faintly. The blend mode is global to the kit and must be set back, or the panel's
            // text and all later drawing would be translucent too.
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, 192);
            DrawBox(50, 80, 590, 450, GetColor(32, 32, 32), TRUE);
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            gKeyConfig.Draw();
        }
    });
}

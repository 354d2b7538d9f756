// The story scene and the preparation screens: HTI opens them after the
// camera has glided to the army's leader (mode 14); mode 13 runs them until
// the battle starts, and hands the frame to the save scene while the player
// saves from them.
#include <string>

#include "DxLib.h"

#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "campaign/StorySetting.h"
#include "campaign/Team.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

constexpr int kTeamBattle = 5; // the screens' battle start
constexpr int kTeamSave = 6;   // the screens ask for the save scene
constexpr int kRangesFromChapter = 16;

} // namespace

void PlayState::CmdTeamIntro(const std::string& line)
{
    CmdTeam(line);
    // The press that ran the script's last line does not reach the screens.
    gDecideLock = 1;
    CmdCloseUp(std::string("*MV3 ") + story::kLeader);
    // Without its leader (fallen, or never made) the glide keeps its target.
    if (const Person* leader = FindPersonFromName(story::kLeader, true)) {
        glideTargetX = leader->mapX;
        glideTargetY = leader->mapY;
    }
    if (pendingZoom != 0 && pendingZoom != gCameraZoom) {
        zoomTarget = pendingZoom;
        pendingZoom = 0;
    }
    mode = PLAY_GLIDE_TO_TEAM;
}

void PlayState::MoveGlideToTeam()
{
    const bool glided = MoveToTarget(glideTargetX, glideTargetY, glideX, glideY, 1.0);
    const bool cameraArrived = MoveToTargetEase(cameraTargetX, cameraTargetY, gCameraX, gCameraY, 8);
    const bool zoomMoved = EaseZoom();
    if (glided && cameraArrived && (gCameraZoom == zoomTarget || !zoomMoved)) mode = PLAY_TEAM;
}

void PlayState::MoveTeamScreens()
{
    if (team == nullptr) {
        mode = PLAY_RUN;
        return;
    }
    if (team->screen == kTeamSave) {
        if (MoveSaveScene()) team->screen = 0;
    } else {
        team->Move();
    }
    if (team->screen != kTeamBattle) return;

    delete team;
    team = nullptr;
    mode = PLAY_RUN;
    if (pendingZoom != gCameraZoom) {
        pendingZoom = 0;
        zoomTarget = gCameraZoom;
    }
    if (stage == nullptr) return;
    if (chapter >= kRangesFromChapter) stage->StartRangesOnce();
    stage->SetShienkaiwaList(supportText);
}

void PlayState::DrawTeamScreens()
{
    SetFadeBlendMode();
    if (team == nullptr) return;
    if (team->screen == kTeamSave && saveScene != nullptr) saveScene->Draw();
    else team->Draw();
}

// Scripted walks and the camera of the story: MOV, MV2, MV4 and WLK walk
// units across the map, MVG and MV3 move the camera (MV3 closes up on a
// unit), and mode 7 steps them all until every walk and the camera have
// arrived.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "win32/MessageBox.h"

#include "campaign/PlayState.h"
#include "campaign/ScenarioText.h"
#include "core/GameFunctions.h"
#include "core/Trace.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

constexpr double kDefaultWalkSpeed = 0.15; // cells per frame
constexpr double kMv4WalkSpeed = 2.0;
constexpr int kCloseUpZoom = 400;
constexpr int kCell = 64;

// A walk speed: leading blanks, an optional sign, digits with an optional
// point and fraction; 0 when there is none.
double ReadSpeed(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A cell of a walk or a camera text, rounded half away from zero.
int Cell(double v) { return static_cast<int>(std::round(v)); }

} // namespace

// ---- walking ----

void PlayState::MovePerson(const std::string& text, bool wait)
{
    const std::string name = FirstWord(text);
    const std::string rest = AfterFirstWord(text);
    const std::size_t comma = rest.find(',');
    int x = 0, y = 0;
    double speed = 0.0;
    if (comma == std::string::npos) {
        // No comma: both numbers from the whole rest; a speed after it.
        x = y = ScenarioInt(rest);
        const std::size_t number = rest.find_first_not_of(' ');
        const std::size_t blank = number == std::string::npos ? number : rest.find(' ', number);
        if (blank != std::string::npos) speed = ReadSpeed(rest.substr(blank + 1));
    } else {
        x = ScenarioInt(rest.substr(0, comma));
        std::string yText = rest.substr(comma + 1);
        const std::size_t blank = yText.find(' ');
        if (blank != std::string::npos) {
            speed = ReadSpeed(yText.substr(blank + 1));
            yText.resize(blank);
        }
        y = ScenarioInt(yText);
    }
    // A speed of 0 or below would never arrive and hold the script in mode 7.
    if (!(speed > 0.0)) speed = kDefaultWalkSpeed;

    Person* unit = FindPersonFromName(name, true);
    if (unit == nullptr) {
        MessageBoxA(nullptr, name.c_str(), "NOT FOUND ERROR", MB_OK);
        return;
    }
    int cellX = 0, cellY = 0;
    if (stage == nullptr || !stage->GetSpaceArroundPerson(x, y, cellX, cellY, unit, false)) {
        MessageBoxA(nullptr, name.c_str(), "NO SPACE FOUND ERROR", MB_OK);
        return;
    }
    unit->walking = 1;
    unit->walkTargetX = cellX;
    unit->walkTargetY = cellY;
    unit->walkSpeed = speed;
    if (wait) mode = PLAY_WALK;
}

void PlayState::HideMessageAndPortraits()
{
    messageShown = false;
    for (Portrait& p : portraits) p.name.clear();
}

void PlayState::CmdWalk(const std::string& line)
{
    HideMessageAndPortraits();
    MovePerson(ScenarioArg(line), true);
}

void PlayState::CmdWalkOn(const std::string& line)
{
    HideMessageAndPortraits();
    MovePerson(ScenarioArg(line), false);
}

void PlayState::CmdWalkTo(const std::string& line)
{
    HideMessageAndPortraits();
    std::vector<std::string> words;
    SplitWords(ScenarioArg(line), words);
    if (words.size() < 2) return;
    Person* target = FindPersonFromName(words[1], true);
    if (target == nullptr) {
        MessageBoxA(nullptr, words[1].c_str(), "NOT FOUND ERROR", MB_OK);
        return;
    }
    int cellX = 0, cellY = 0;
    if (stage == nullptr ||
        !stage->GetSpaceArroundPerson(Cell(target->mapX), Cell(target->mapY), cellX, cellY, target, false)) {
        MessageBoxA(nullptr, words[1].c_str(), "NO SPACE FOUND ERROR", MB_OK);
        return;
    }
    std::string text = words[0] + " " + std::to_string(cellX) + "," + std::to_string(cellY) + " ";
    text += words.size() > 2 && ReadSpeed(words[2]) > 0.0 ? words[2] : std::to_string(kMv4WalkSpeed);
    MovePerson(text, true);
}

void PlayState::CmdWaitWalks(const std::string&) { mode = PLAY_WALK; }

// ---- the camera ----

void PlayState::CmdCamera(const std::string& line)
{
    messageShown = false;
    const std::string arg = ScenarioArg(line);
    const std::size_t comma = arg.find(',');
    const int x = ScenarioInt(comma == std::string::npos ? arg : arg.substr(0, comma));
    const int y = ScenarioInt(comma == std::string::npos ? arg : arg.substr(comma + 1));
    cameraTargetX = x * kCell;
    cameraTargetY = y * kCell;
    mode = PLAY_WALK;
}

void PlayState::CmdCloseUp(const std::string& line)
{
    HideMessageAndPortraits();
    Person* unit = FindPersonFromName(ScenarioArg(line), true);
    if (unit == nullptr) return;
    if (pendingZoom == 0) pendingZoom = gCameraZoom;
    zoomTarget = kCloseUpZoom;
    cameraTargetX = (static_cast<int>(unit->mapX) - 5) * kCell;
    cameraTargetY = (static_cast<int>(unit->mapY) - 5) * kCell;
    mode = PLAY_WALK;
}

bool PlayState::EaseZoom()
{
    const int step = (zoomTarget - gCameraZoom) / 5;
    if (step == 0) return false;
    gCameraZoom += step;
    SetCamera();
    return true;
}

bool PlayState::MoveWalks()
{
    const bool cameraArrived = MoveToTargetEase(cameraTargetX, cameraTargetY, gCameraX, gCameraY, 8);
    bool walked = false;
    for (Person* unit : army) {
        if (unit == nullptr || unit->walking == 0) continue;
        walked = true;
        MovePersonStep(unit);
        if (unit->walking == 0) {
            trace::Line("play walk " + std::to_string(unit->charaId) + " " + std::to_string(Cell(unit->mapX)) + " " +
                        std::to_string(Cell(unit->mapY)));
        }
    }
    const bool zoomMoved = EaseZoom();
    if (!cameraArrived || walked) return false;
    if (gCameraZoom != zoomTarget && zoomMoved) return false;
    if (gCameraZoom != zoomTarget) {
        gCameraZoom = zoomTarget;
        SetCamera();
    }
    mode = PLAY_RUN;
    return true;
}

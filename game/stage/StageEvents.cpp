// The map scene's side of the label hand-over: a scenario label or a stage
// event asked of the story scene, which runs that part of its text while the
// map waits, then lets the battle go on where it stopped.
#include "stage/StageState.h"

#include <cstdio>
#include <string>

#include "Exlorn.h"
#include "ExlornGuard.h"

#include "rules/Person.h"

using exlorn::Form;

namespace {

constexpr int kTalkFlagBase = 1500;

} // namespace

void StageState::ExeStageEvent(int n)
{
    exlorn::Guard(Form::A, "StageState::ExeStageEvent", [&] {
        char label[64];
        std::snprintf(label, sizeof label, "STAGE_%d", n);
        SetScenarioLabel(label);
        if (n < kGridValues) SetEventDone(MapId(), n, 1);
    });
}

void StageState::SetScenarioLabel(const std::string& text)
{
    exlorn::Guard(Form::A, "StageState::SetScenarioLabel", [&] {
        if (text == "STAGECLEAR" && units != nullptr) {
            for (Person* unit : *units) {
                if (unit == nullptr || unit->side != 0) continue;
                unit->acted = 0;
                unit->undoAllowed = 1;
            }
        }
        savedPerson = currentPerson;
        currentPerson = nullptr;
        savedMode = mode;
        mode = STAGE_SCENARIO_LABEL;
        label = text;
    });
}

void StageState::SetEventLabel(const std::string& text)
{
    exlorn::Guard(Form::A, "StageState::SetEventLabel", [&] {
        savedPerson = currentPerson;
        currentPerson = nullptr;
        savedMode = mode;
        mode = STAGE_EVENT_LABEL;
        label = text;
    });
}

void StageState::SetTalkFlag(int n, int value)
{
    if (n < kTalkFlagBase || n >= kTalkFlagBase + kGridValues) {
        CExlorn log;
        log.WriteLog("StageState::SetTalkFlag: no talk flag " + std::to_string(n) + " (1500-1519); nothing set");
        return;
    }
    SetMapStateValue(MapId(), n - kTalkFlagBase, value);
}

// The map scene's shops and arena: the sub-scene made on the mode's first
// frame, stepped every frame, and deleted when it is done.
#include "stage/StageState.h"

#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/Shop.h"
#include "stage/Tougijou.h"

int* StageState::ShopSoldOutWord()
{
    const int m = MapId();
    // A map without a row in the grid keeps no sold-out rows.
    if (m < 0 || m >= kGridMaps) return nullptr;
    return &eventDoneGrid[m][kGridValues - 1];
}

void StageState::ShopStep()
{
    if (currentPerson == nullptr) {
        mode = STAGE_PERSON_COMMAND;
        return;
    }
    if (shop == nullptr) {
        const int number =
            terrain != nullptr ? terrain->GetMasIndex3(currentPerson->GetMasX(), currentPerson->GetMasY()) : 0;
        shop = new Shop(money, convoy, currentPerson, MapId(), number, ShopSoldOutWord());
    }
    shop->Move();
    if (shop->done == 0) return;
    if (shop->nothingTraded == 0) currentPerson->undoAllowed = 0;
    SetShuuiOf(currentPerson);
    mode = STAGE_PERSON_COMMAND;
    delete shop;
    shop = nullptr;
}

void StageState::ArenaStep()
{
    if (currentPerson == nullptr) {
        mode = STAGE_PERSON_COMMAND;
        return;
    }
    if (arena == nullptr) arena = new Tougijou(terrain, currentPerson, money, cursorX, cursorY);
    arena->Move();
    if (arena->done == 0) return;
    const bool noFight = arena->noFightYet != 0;
    delete arena;
    arena = nullptr;
    if (noFight) mode = STAGE_PERSON_COMMAND;
    else ArriveMasu(currentPerson);
}

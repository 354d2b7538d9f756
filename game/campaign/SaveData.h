// The record of a save slot: what the story scene hands to the writer, and
// what a load builds for the story scene to take over.
#pragma once

#include <string>
#include <vector>

#include "rules/Engun.h"

class Item;
class Person;
class PlayState;
class StageState;

// A plain record: it owns none of the units, items and scenes it points to.
class SaveData {
public:
    static constexpr int kConvoyLists = 7;
    static constexpr int kCampaignValues = 1370;
    // Element ranges of the campaign array.
    static constexpr int kFlagsAt = 0;            // the story scene's 100 flags
    static constexpr int kMapStateAt = 100;       // the map state grid, 30 x 20
    static constexpr int kEventDoneAt = 700;      // the event-done grid, 30 x 20
    static constexpr int kChapterFramesAt = 1300; // 35 chapters
    static constexpr int kChapterTurnsAt = 1335;  // 35 chapters

    std::vector<Person*> units;
    std::vector<Item*> convoy[kConvoyLists]; // by item kind
    StageState* stage = nullptr;
    PlayState* play = nullptr; // null when a load found no story scene
    int unitCount = 0;
    int convoyCount = 0;
    int campaign[kCampaignValues + 1] = {}; // one spare element
    std::string date;                       // when the slot was written
    int chapter = 1;
    int storyMode = 0; // E_PlayMode
    std::vector<Engun> reinforcements;

    // The five values the slot list shows.
    void ClearHeader()
    {
        date.clear();
        unitCount = 0;
        convoyCount = 0;
        chapter = 1;
        storyMode = 0;
    }
};

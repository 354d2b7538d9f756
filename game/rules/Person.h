// A unit of the game: a story character or a generic soldier, on the player's
// side or the computer's.
//
// This holds what the windows, the item rules and the status window read: the
// class, level, hit points, statistics, weapon levels, items, side, character
// and image ids, name and transform link. Units are built from the character
// data and stored in save files elsewhere; the default constructor gives the
// construction defaults with no data loaded.
#pragma once

#include <string>
#include <vector>

#include "frame/Actor.h"
#include "rules/Enums.h"
#include "win32/Thread.h"

class Item;

class Person : public Actor {
public:
    Person();
    ~Person() override;

    // Per-frame step: animation, the shown HP following the HP (a point every
    // third loop down, every sixth up, with sound 70016), and the fade-out of a
    // defeated unit.
    void Move() override;

    // Item list (under the item lock). RemoveItem does not delete the item and
    // leaves nothing equipped when it was the equipped one.
    virtual void AddItem(Item* item);
    virtual void RemoveItem(Item* item);

    // The form in effect: the last unit of the chain that starts at the transform link.
    const Person* FormInEffect() const;
    E_Job GetJob() const;
    unsigned GetMaxHP() const;
    unsigned GetMagic() const;
    int GetBukiLevel(int kind) const; // weapon level of the form in effect, 0 for a non-weapon kind

    // Whether the unit may equip (use) a weapon or staff.
    bool CanEquip(const Item* item) const;
    // Whether the unit may use a non-weapon item now.
    bool CanUseItem(const Item* item) const;

    // The portrait handle: a "<name>.png" beside the game when there is one,
    // else image id + 2 of the unit images.
    int GetTatieImg();
    // The status window through the generic script.
    void DrawStatus();

    int job = 0; // E_Job; set by the creator
    int facing = 4;
    unsigned char frontRow = 1;
    int level = 1;
    unsigned experience = 0;
    unsigned shownHP = 0;
    unsigned maxHP = 0;
    int move = 6;
    int levelCap = 20;
    unsigned HP = 0;
    int fadeOut = 0;
    unsigned strength = 0, magic = 0, skill = 0, speed = 0, luck = 0, defence = 0, resistance = 0;
    int weaponLevels[6] = {};
    std::vector<Item*> items; // owned
    Item* equipped = nullptr;
    unsigned char side = 0; // 0 the player's, 1 the computer's
    unsigned char gone = 0;
    int charaId = 0;
    int imageId = 0; // unit images: +0 map sheet, +1 battle sheet, +2 portrait
    std::string name;
    Person* transformLink = nullptr;
    int resistanceBonus = 0;

    CRITICAL_SECTION itemLock;
};

// The arena: a sub-scene that a unit opens from an arena cell of the battle
// map. The fighter bets a sum set by its level and the opponent's class
// against a generated opponent; both fight with weapons the arena hands out
// (the weaker side gets the better one); a win pays the bet and offers the
// next opponent, a loss or a withdrawal takes it.
//
// The map scene makes the arena on the first frame of its arena mode, calls
// Move every frame and Draw every drawn frame, and deletes it once `done` is
// set: while `noFightYet` is still 1 the unit may act on, otherwise it has
// acted. The arena fights through a battle object of its own (map id 100),
// forces the battle animation on while it lives, and gives the fighter its
// own weapon back when it is deleted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/ShienkaiwaTable.h"

class AttackState;
class Item;
class ItemCommandWaku;
class MapState;
class MessageWaku;
class Person;

// Arena fights won in the whole game; kept in the save files.
extern int gTougijouCount;

class Tougijou {
public:
    // Arena states (3 is not used).
    enum : int {
        MESSAGE = 0, // the greeting or an offer
        CONFIRM = 1, // yes or no on the offer
        FIGHT = 2,
        LEAVE = 4, // declined, or not enough money
        VICTORY = 5,
        START = 6,
        DEFEAT = 7, // lost or withdrawn
    };
    // The map id the arena's battles carry.
    static constexpr int kArenaMapId = 100;

    // terrain is only handed to the battle; money is the army's.
    Tougijou(MapState* terrain, Person* fighter, int* money, double* cursorX, double* cursorY);
    virtual ~Tougijou();
    Tougijou(const Tougijou&) = delete;
    Tougijou& operator=(const Tougijou&) = delete;

    // One frame. Traces "stage arena STATE BET MONEY" when the state, the bet
    // or the money changed.
    void Move();
    void Draw();

    // A new opponent: class from the candidates of the fighter's class, level
    // the fighter's + a draw mod 6 (at most 20), placed beside the fighter.
    // False when the class has no row in the character table (the arena is
    // then over).
    bool MakeOpponent();
    // The arena weapons of the next fight by the power difference.
    void SetWeapons();
    // A new weapon for the class at tier 1-3.
    static Item* GetArenaWeapon(Person* unit, int job, int tier);
    void SetBet();
    // The candidate classes of a fighter's class, in list order.
    static std::vector<int> GetCandidates(int job);
    // The tiers (fighter, opponent) for a power difference.
    static void GetTiers(int difference, int& fighterTier, int& opponentTier);
    // The fighter at distance 2 from a bow class, 3 as a shooter, else 1.
    static int GetDistance(int fighterJob, int opponentJob);

    std::unique_ptr<AttackState> battle;
    MapState* terrain = nullptr;
    Person* fighter = nullptr;
    std::unique_ptr<Person> opponent;
    Person* attacker = nullptr;
    Person* defender = nullptr;
    int bet = 0;
    int* money = nullptr;
    std::unique_ptr<ItemCommandWaku> confirmWindow;
    std::unique_ptr<MessageWaku> message;
    int state = MESSAGE;
    std::unique_ptr<Item> opponentWeapon; // equipped, in no item list
    std::unique_ptr<Item> fighterWeapon;  // equipped, in no item list
    Item* savedWeapon = nullptr;          // the fighter's own, not owned
    unsigned char done = 0;
    unsigned char noFightYet = 1;
    unsigned char withdrawalAsked = 0;
    std::vector<Person*> units; // always empty
    ShienkaiwaTable supportTable;
    int wins = 0;
    unsigned char savedBattleAnimation = 0;

private:
    // Who strikes first: the fighter on an even draw.
    void DrawOrder();
    // A new message window in place of the current one.
    void Say(const std::string& text);
    void Trace() const;
};

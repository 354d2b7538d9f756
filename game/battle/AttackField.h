// One strike of a battle: one unit striking another once, or one staff use,
// dance or transformation.
//
// A battle (AttackState) builds its strikes with everything settled in
// advance: the damage, the rolls (miss, backfire, critical) and the timing.
// Move steps a strike once per frame; at its impact frame the strike applies
// what it carries (the sound, the loss of HP, experience, the use of the
// weapon and the hit effects) or carries out the staff's action. Draw shows it.
//
// With the battle-animation setting on, a strike plays on a battle picture
// 1040 x 330 of its own: the terrain backdrop made once at creation, the two
// units' battle sprites (placed and animated by the generic script's
// "MoveAttack" and "DrawAttack"), projectiles and hit effects; a 640-wide
// window of it is shown under the battle frame. With the setting off, the
// striker lunges on the map and a sign shows a miss or a blow without damage.
// Staff strikes play on the map in both modes.
//
// Sprite positions are pixels of the battle picture and belong to the battle
// (the strike points into them), as do the view x and the map cursor. Cell
// positions of units are in cells.
#pragma once

#include <string>
#include <vector>

class Bullet;
class Effect;
class Item;
class LuaCall;
class Person;

// Rounds half away from zero to an int.
int RoundOff(double value);

class AttackField {
public:
    // Band top and extra width of the battle picture: 640 + 400 = 1040 wide,
    // shown 330 high from y 75 of the screen.
    static constexpr int kPictureWidth = 1040;
    static constexpr int kPictureHeight = 330;

    // The four sprite positions, view x and cursor pointers belong to the
    // battle. destX and destY: the destination cell of a staff that moves a
    // unit (-1 when none); the two ints after them are not read.
    AttackField(double* leftX, double* leftY, double* rightX, double* rightY, Person* striker, Person* target,
                int damage, int hitRate, int criticalRate, int effectiveness, int attackerTile, int defenderTile,
                int mapId, int destX, int destY, int spare1, int spare2, double* cursorX, double* cursorY,
                double* viewX, bool staffStrike, bool followsOwnStrike, bool followedByOwnStrike, bool trioAttack,
                int index);
    // Deletes the hit effects and the background screen (the projectiles
    // belong to the striker's item).
    virtual ~AttackField();
    AttackField(const AttackField&) = delete;
    AttackField& operator=(const AttackField&) = delete;

    // One frame.
    void Move(int dropCounter, int framesPerStrike);
    // Whenever the frame counter reaches end frame + 5 it goes back to end
    // frame + 1 (a finished strike kept on screen).
    void HoldLastFrames();
    // Over: not started while either unit is at 0 HP, or a staff strike whose
    // staff is gone or used up (but not a dancer's or a shapeshifter's); or
    // past its end frame. Records a player's used-up weapon as broken.
    bool IsEnd();
    void Draw(int dropCounter, int framesPerStrike);

    // The experience of a strike for its striker (unit) on the foe: the kill
    // amount when kill is set, else the hit amount; staffUse: the strike
    // belongs to a staff use or a dance, whose amount may be 0 or negative.
    static int GetExp(const Person* unit, const Person* foe, bool kill, bool staffUse = false);

    // The striker's character number equals `chara` (201: any) and it has an
    // item of that name equipped.
    bool IsStrikerItem(int chara, const std::string& name) const;

    // The battle-screen backdrop for a tile on a map (0: none), and the
    // picture drawn over it for a tile (0: none).
    static int GetBattleBackImg(int tile, int mapId);
    static int GetBattleBackOverlay(int tile);

    // ---- members, in this order ----
    int damage = 0; // critical included; 0 after the immunity rule
    unsigned char missed = 0;
    unsigned char strikerOnLeft = 0;
    int multiplier = 1; // 3 critical or effective, 1 otherwise, 0 a staff strike
    int mapId = 0;
    int frameCounter = 0;
    int distance = 0;
    Person* striker = nullptr;  // not owned
    Person* target = nullptr;   // not owned
    Person* leftUnit = nullptr; // drawn on the left
    Person* rightUnit = nullptr;
    int impactFrame = 0;
    int endFrame = 0;
    std::string brokenWeaponName;    // a player unit's weapon that ran out in this strike
    double stepX = 0.0, stepY = 0.0; // (target - striker) / 11, in cells
    unsigned char staffStrike = 0;
    unsigned char backfire = 0;
    unsigned char followsOwnStrike = 0;
    unsigned char followedByOwnStrike = 0;
    double* leftX = nullptr;
    double* leftY = nullptr;
    double* rightX = nullptr;
    double* rightY = nullptr;
    int leftAnim1 = 0, leftAnim2 = 0; // values of "MoveAttack" handed back to "DrawAttack"
    int rightAnim1 = 0, rightAnim2 = 0;
    std::vector<Bullet*>* bullets = nullptr;                      // the striker's item's projectiles
    std::vector<Effect*> effects;                                 // owned; a finished one leaves a null
    int singleBack = 0, singleFore = 0;                           // backdrop and overlay of one terrain
    int leftBack = 0, rightBack = 0, leftFore = 0, rightFore = 0; // the two halves of a long-range battle
    double destX = -1.0, destY = -1.0;
    double* cursorX = nullptr;
    double* cursorY = nullptr;
    int bandTop = 75;
    int extraWidth = 400;
    double* viewX = nullptr;
    int backgroundScreen = 0; // 1040 x 330, made at creation
    int composeScreen = 0;    // 1040 x 330, the battle picture, made again on it every frame
    unsigned char trioAttack = 0;
    Item* repairTarget = nullptr; // the item a repairing staff restores
    int index = 0;
    int introLength = 0;
    int introCounter = 0;
    unsigned char charaTwoIntro = 0;
    unsigned char specialIntro = 0;
    // Whether the critical roll succeeded (the trace tells it from an
    // effective strike, whose multiplier is 3 as well).
    unsigned char criticalRoll = 0;

private:
    // ---- construction ----
    void SetSides();
    void SetTiming();
    void MakeBackground(int attackerTile, int defenderTile);
    void DrawBackHalf(int picture, int overlay, int x, int width);

    // ---- the step ----
    void PlayIntroSounds(Person* unit);
    void ScrollViewTo(double spriteX);
    void ScrollViewToTarget();
    void MakeBullets();
    void MoveBullets();
    void MoveStaffAction();
    void MoveDance();
    void MoveTransform();
    void MoveWarp();
    void MoveRevive();
    void MoveStaffStep();
    void Impact();
    void StaffImpact();
    void AddHitEffects(const std::string& name, bool staff, double* x, double* y);
    void MoveEffects();

    // ---- the units on the battle picture ----
    struct BattleSheet {
        int handle, cellWidth, cellHeight;
    };
    // The unit's battle sheet, or its intro form's, and its place for it.
    BattleSheet TakeSheet(Person* unit, bool isLeft, double* x, double* y);
    void PushBattlerArgs(LuaCall& call, const BattleSheet& sheet, bool isLeft, bool isStriker, Person* unit, int chara,
                         int dropCounter, int framesPerStrike) const;
    void MoveBattler(double* x, double* y, int* anim1, int* anim2, bool isLeft, bool isStriker, Person* unit,
                     int dropCounter, int framesPerStrike);
    void DrawBattler(double* x, double* y, int* anim1, int* anim2, bool isLeft, bool isStriker, Person* unit,
                     int dropCounter, int framesPerStrike);
    void MoveIntroForm(Person* unit, bool isLeft, BattleSheet& sheet, double* x, double* y);
    void DrawOverlays(double x, double y, bool isLeft, bool isStriker, Person* unit);

    // ---- drawing ----
    int ComposeScreen(int dropCounter, int framesPerStrike, int sourceX);
    void DrawCutIn(int image, int cellWidth, int cellHeight, int columns, int start, int repeat, bool rotated,
                   bool tiled);
    void DrawStoneScroll();
    void DrawEffects();

    // Helpers.
    double* StrikerX() const { return strikerOnLeft ? leftX : rightX; }
    double* StrikerY() const { return strikerOnLeft ? leftY : rightY; }
    double* TargetX() const { return strikerOnLeft ? rightX : leftX; }
    double* TargetY() const { return strikerOnLeft ? rightY : leftY; }
    void PutCursor(double x, double y);
    static bool Animated();
    static void PlaySound(int id);
};

// The general image behind GetBattleBackImg, 0 for a map without a backdrop.
int GetBattleBackImgId(int tile, int mapId);

// Sound and music ids by name. Three kinds of number pick a sound, and each
// name says which kind it is:
//   kSe...          a sound-effect id of the bank (Sounds::Play, 70001..70047)
//   kBgm...         a music id for the music player (gBgm, PlaySound)
//   kWindowSound... an index into the bank for PlayWindowSound (id - 70001)
#pragma once

// ---- sound effects ----
inline constexpr int kSeCursor = 70001;       // a cursor move
inline constexpr int kSeDecide = 70002;       // a decision, a page turn
inline constexpr int kSeCancel = 70003;       // a cancel
inline constexpr int kSeStep = 70004;         // a step on foot
inline constexpr int kSeStepWings = 70005;    // a step of a flier
inline constexpr int kSeStepArmour = 70006;   // a step in armour
inline constexpr int kSeHit = 70007;          // a strike that hits
inline constexpr int kSeCriticalHit = 70008;  // a strike of three times the damage
inline constexpr int kSeMiss = 70009;         // a strike that misses
inline constexpr int kSeNoDamage = 70010;     // a strike that hits for nothing
inline constexpr int kSeHeal = 70011;         // a healing staff
inline constexpr int kSeBanner = 70012;       // the story's stage banner
inline constexpr int kSeUnitFalls = 70013;    // a player's unit falls
inline constexpr int kSeUnitLeaves = 70014;   // a fallen unit leaves the battle
inline constexpr int kSeHpTick = 70016;       // hit points counting one step
inline constexpr int kSeVillageRazed = 70018; // a thief razes a village
inline constexpr int kSeSelect = 70022;       // a choice in a shop or house
inline constexpr int kSeLevelUp = 70023;      // the level-up and class-change screens
inline constexpr int kSeStaff = 70026;        // a staff's effect, a statistic raised
inline constexpr int kSeExplosion = 70027;
inline constexpr int kSeOpen = 70028;   // a door, a drawbridge, a chest
inline constexpr int kSeStolen = 70029; // a chest emptied by a thief
inline constexpr int kSeLumbraCharge = 70031;
inline constexpr int kSeLumbraBeam = 70032;
inline constexpr int kSeSolvane = 70033;
inline constexpr int kSeBreath = 70034;
inline constexpr int kSeSpecialIntro = 70036;  // the special unit's battle intro
inline constexpr int kSeCharaTwoIntro = 70037; // character 2's battle intro
inline constexpr int kSeWorm = 70046;
inline constexpr int kSeToron = 70047;

// ---- music ----
inline constexpr int kBgmBattle = 50003;   // a battle's default music
inline constexpr int kBgmTeam = 60010;     // the team screens
inline constexpr int kBgmSaveLoad = 60011; // the save and load scene
inline constexpr int kBgmNoEnemy = 60013;  // a map with no enemy left
inline constexpr int kBgmTitle = 60022;
inline constexpr int kBgmRecords = 60036; // the records after the ending

// ---- indices for PlayWindowSound (the bank starts at the cursor's effect) ----
inline constexpr int kWindowSoundCursor = kSeCursor - kSeCursor;
inline constexpr int kWindowSoundDecide = kSeDecide - kSeCursor;
inline constexpr int kWindowSoundCancel = kSeCancel - kSeCursor;

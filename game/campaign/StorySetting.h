// The characters and the item that a few scenario commands and the story
// scene name by themselves: names of this game's own cast, kept together.
#pragma once

#include "win32/Sjis.h"

namespace story {

// The army's leader: HTI's close-up and glide go to this unit.
inline constexpr auto kLeader = "ラディス"_sj;

// AHT: the speaker named by this portrait counts as the battle's defender
// when the defender is this character.
inline constexpr auto kMaskedPortrait = "黒鎧の将"_sj;
inline constexpr auto kMaskedChara = "オルグレン"_sj;

// RMA and RMD: the dragon that wakes. RMA takes its equipped item and its
// item of this name, then gives it item kAwakenedWeapon (equipped) and
// kAwakenedTreasure, which it drops.
inline constexpr auto kDragonChara = "魔竜"_sj;
inline constexpr auto kDragonOldWeapon = "影の吐息"_sj;
inline constexpr int kAwakenedWeapon = 95;
inline constexpr int kAwakenedTreasure = 100;

// DWN: the character whose luck runs out.
inline constexpr auto kLucklessChara = "フェンネル"_sj;

// INI and HNA: the character whose data is reloaded, then blessed.
inline constexpr auto kBlessedChara = "ミルカ"_sj;

} // namespace story

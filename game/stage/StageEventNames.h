// Units and items that the stage events of particular maps single out. The
// troop names are unit names as the chapter scripts place them; the spells
// are display names of the item table.
#pragma once

#include "rules/Item.h"
#include "win32/Sjis.h"

// The unit whose fall loses map 6 (the one its victory text asks to rescue).
inline constexpr int kMap6RescueChara = 26;
// The dragon knights whose first fallen rider changes the course of map 18.
inline constexpr auto kMap18Troop = "ドラゴンナイト"_sj;
// The pegasus knights of map 19: once one has fallen, character 7 turns.
inline constexpr auto kMap19Troop = "ペガサスナイト"_sj;
// The two spells that the shadow dragon of map 21 answers (items 26 and 27).
inline constexpr auto kMap21SpellA = ITEM_LUMBRA;
inline constexpr auto kMap21SpellB = ITEM_LUMBRA_FINAL;
// The shadow dragon's two forms on map 21 by what they hold.
inline constexpr int kShadowBreathCode = 94;  // "影の吐息"
inline constexpr int kTrueShadowOrbCode = 95; // "真影の宝珠"
// The bell that keeps the brothers of map 16 from harm.
inline constexpr auto kWardingBell = "厄除けの鈴"_sj;

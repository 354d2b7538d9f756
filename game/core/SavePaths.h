// Where the game keeps its saves: the save folder below the data folder and
// the paths of the files in it, built here alone.
#pragma once

#include <string>

// The slot of the suspended battle (the player's slots are 0-79).
inline constexpr int kSuspendSaveSlot = 1000;

// "<data folder>savedata\".
std::string SaveFolder();
// A slot's file: the save folder + slot + suffix ("ge.dat", "_data400.txt").
std::string SlotFilePath(int slot, const char* suffix);
// "savedata\savedat.dat": the page and slot last saved to.
std::string SlotCursorFilePath();

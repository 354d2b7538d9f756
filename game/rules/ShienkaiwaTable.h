// The support bonds between ordered pairs of the 61 story characters (ids
// 0-60): for each pair the points at which the bond reaches levels 1, 2 and 3,
// the level reached, the points gathered, and whether each level's support
// conversation has been held.
//
// One plain array of four blocks, as the save files and the battle rules see
// it. The thresholds come from the support text (TEXT 15000 of the unit-data
// library); points, levels and done flags go to two plain-text files per save
// slot.
#pragma once

#include <string>
#include <vector>

class Person;

// Every value starts at 0.
class ShienkaiwaTable {
public:
    static constexpr int kCharas = 61;
    static constexpr int kPairs = kCharas * kCharas;       // 3,721
    static constexpr int kThresholdBase = 0;               // a x 183 + b x 3 + k
    static constexpr int kLevelBase = kPairs * 3;          // 11,163: a x 61 + b
    static constexpr int kPointBase = kLevelBase + kPairs; // 14,884: a x 61 + b
    static constexpr int kDoneBase = kPointBase + kPairs;  // 18,605: a x 183 + b x 3 + k
    static constexpr int kSize = kDoneBase + kPairs * 3;   // 29,768
    static constexpr int kUnreachable = 0x63636363;        // every byte 99

    // Levels 0 and thresholds from the support text; points and done flags
    // stay as they are.
    void SetData();
    // The same from a given text (CP932, lines at line feeds up to "*END").
    void SetDataFromText(const std::string& text);

    // The level of (a, b) when both ids are 0-60 and it is not 0; otherwise 1
    // when a is 23, else 0.
    int GetState(int a, int b) const;
    // One point for every ordered pair of player units with ids 0-60; a level
    // changes when the points equal one of the pair's thresholds.
    void AddPoints(const std::vector<Person*>& units);

    // Writes the points file, then the levels and done flags file (empty
    // paths: the slot's default names). False when a file cannot be opened or
    // a write fails.
    bool SaveFile(int slot, const std::string& pointsPath = "", const std::string& levelsPath = "") const;
    // Reads the slot's two files; a value that cannot be read or is negative
    // loads as 0. False when a file cannot be opened. A file that is there but
    // ends early or holds a value that does not read is named in `damaged`
    // (with where its reading stopped), empty when both read whole.
    bool LoadSaveFile(int slot, std::string* damaged = nullptr);

    // The slot's default file names: "<data folder>savedata\<slot>_data400.txt"
    // (points) and "..._data401.txt" (levels and done flags).
    static std::string PointsFileName(int slot);
    static std::string LevelsFileName(int slot);

    static bool IsChara(int id) { return id >= 0 && id < kCharas; }
    // Cells of the four blocks; a and b must be 0-60, k 0-2.
    int& Threshold(int a, int b, int k) { return values[kThresholdBase + a * 183 + b * 3 + k]; }
    int& Level(int a, int b) { return values[kLevelBase + a * kCharas + b]; }
    int& Points(int a, int b) { return values[kPointBase + a * kCharas + b]; }
    int& Done(int a, int b, int k) { return values[kDoneBase + a * 183 + b * 3 + k]; }
    int Threshold(int a, int b, int k) const { return values[kThresholdBase + a * 183 + b * 3 + k]; }
    int Level(int a, int b) const { return values[kLevelBase + a * kCharas + b]; }
    int Points(int a, int b) const { return values[kPointBase + a * kCharas + b]; }
    int Done(int a, int b, int k) const { return values[kDoneBase + a * 183 + b * 3 + k]; }

    int values[kSize] = {};
};

// The support bonds between story characters: their levels, points and file.
#include "rules/ShienkaiwaTable.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/Globals.h"
#include "core/SavePaths.h"
#include "core/TextFunctions.h"
#include "rules/CharaData.h"
#include "rules/Person.h"
#include "win32/Sjis.h"
#include "win32/System.h"

namespace {

constexpr int kSupportTextId = 15000;
constexpr int kFieldsPerRow = 7;

// Writes both blocks one value per line. A null second block is fine with a count of 0, since it
// is then never read.
bool WriteValues(const std::string& path, const int* first, int count, const int* second, int secondCount)
{
    std::FILE* f = win32::OpenFile(path, "w");
    if (f == nullptr) return false;
    bool ok = true;
    for (int part = 0; part < 2 && ok; ++part) {
        const int* values = part == 0 ? first : second;
        const int n = part == 0 ? count : secondCount;
        for (int i = 0; i < n && ok; ++i) ok = std::fprintf(f, "%d\n", values[i]) > 0;
    }
    // One flush at the end: a failed write shows in the stream's error flag.
    if (std::fflush(f) != 0 || std::ferror(f) != 0) ok = false;
    // Closed even after a failed write, so the handle is released on each path past the open.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// Reads count whitespace-separated decimal integers into values. From the
// first value that cannot be read on, and for every negative value, 0. A file
// that opened but did not give every value adds what stopped it to damage.
bool ReadValues(const std::string& path, int* values, int count, std::string& damage)
{
    std::string text;
    const bool opened = win32::ReadWholeFile(path, text);
    std::istringstream in(text);
    bool readable = opened;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        // After the first failure readable stays false, so the remaining values become 0 and the
        // file adds a single entry to damage. A file that did not open adds none.
        if (readable && !(in >> value)) {
            readable = false;
            damage += (damage.empty() ? "" : "; ") + path + ": value " + std::to_string(i + 1) + " of " +
                      std::to_string(count) + (in.eof() ? " is missing" : " does not read");
        }
        values[i] = readable && value > 0 ? value : 0;
    }
    return opened;
}

} // namespace

void ShienkaiwaTable::SetData() { SetDataFromText(GetTextDataFromResource(gData3Module, kSupportTextId)); }

void ShienkaiwaTable::SetDataFromText(const std::string& text)
{
    std::memset(&values[kLevelBase], 0, sizeof(int) * kPairs);
    // memset fills bytes, so each int becomes 0x63636363 (1,667,457,891), the value of
    // kUnreachable. Pairs the text does not name keep it.
    std::memset(&values[kThresholdBase], 99, sizeof(int) * kPairs * 3);

    std::vector<std::string> lines;
    SetLevelDataFromStr(text, lines);
    int a = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) { // the first line is the header
        std::vector<std::string> fields;
        SetCSVLine(lines[i], fields);
        if (fields.size() != kFieldsPerRow) continue;
        // An empty first field keeps the character of an earlier row, so consecutive rows can
        // share one name.
        if (!fields[0].empty()) a = GetCharaIdFromName(fields[0]);
        if (fields[1].empty()) continue;
        const int b = GetCharaIdFromName(fields[1]);
        if (!IsChara(a) || !IsChara(b)) continue;
        const int t[3] = {ReadDataInt(fields[4]), ReadDataInt(fields[5]), ReadDataInt(fields[6])};
        int level = 0;
        for (int k = 0; k < 3; ++k) {
            Threshold(a, b, k) = t[k];
            // The highest threshold of 0 sets the starting level: 0, 0, 30 starts at level 2.
            // AddPoints cannot grant it, because it raises the points before comparing and so
            // never sees 0.
            if (t[k] == 0) level = k + 1;
        }
        Level(a, b) = level;
        // Unless the third field holds this mark, the reverse pair gets the same values; a later
        // row for that pair overwrites them.
        if (fields[2] != "無"_sj) {
            for (int k = 0; k < 3; ++k) Threshold(b, a, k) = t[k];
            Level(b, a) = level;
        }
    }
}

int ShienkaiwaTable::GetState(int a, int b) const
{
    if (IsChara(a) && IsChara(b) && Level(a, b) != 0) return Level(a, b);
    return a == 23 ? 1 : 0;
}

void ShienkaiwaTable::AddPoints(const std::vector<Person*>& units)
{
    // Both orders of two units are visited, so (a, b) and (b, a) each gain a point and are
    // compared with their own thresholds. Three player units with different ids give six points.
    for (std::size_t i = 0; i < units.size(); ++i) {
        for (std::size_t j = 0; j < units.size(); ++j) {
            if (i == j) continue;
            const Person* p = units[i];
            const Person* q = units[j];
            if (p == nullptr || q == nullptr || p->side != 0 || q->side != 0) continue;
            const int a = p->charaId;
            const int b = q->charaId;
            if (!IsChara(a) || !IsChara(b)) continue;
            const int points = ++Points(a, b);
            // With thresholds 10, 20 and 40 the level becomes 1 at the tenth point and stays there
            // until the twentieth.
            if (points == Threshold(a, b, 0)) Level(a, b) = 1;
            else if (points == Threshold(a, b, 1)) Level(a, b) = 2;
            else if (points == Threshold(a, b, 2)) Level(a, b) = 3;
        }
    }
}

std::string ShienkaiwaTable::PointsFileName(int slot) { return SlotFilePath(slot, "_data400.txt"); }

std::string ShienkaiwaTable::LevelsFileName(int slot) { return SlotFilePath(slot, "_data401.txt"); }

bool ShienkaiwaTable::SaveFile(int slot, const std::string& pointsPath, const std::string& levelsPath) const
{
    const std::string points = pointsPath.empty() ? PointsFileName(slot) : pointsPath;
    const std::string levels = levelsPath.empty() ? LevelsFileName(slot) : levelsPath;
    // If the points file fails, the levels file is left untouched.
    if (!WriteValues(points, &values[kPointBase], kPairs, nullptr, 0)) return false;
    // Levels come first, then done flags; LoadSaveFile splits the file by this order.
    return WriteValues(levels, &values[kLevelBase], kPairs, &values[kDoneBase], kPairs * 3);
}

bool ShienkaiwaTable::LoadSaveFile(int slot, std::string* damaged)
{
    std::string damage;
    // Reads straight into the table, so a points file that does not open clears all points. The
    // levels file is still read afterwards.
    const bool points = ReadValues(PointsFileName(slot), &values[kPointBase], kPairs, damage);
    // The file holds levels and done flags back to back, but the points block lies between them in
    // the table, so they pass through a buffer.
    std::vector<int> levels(kPairs + kPairs * 3);
    const bool rest = ReadValues(LevelsFileName(slot), levels.data(), kPairs + kPairs * 3, damage);
    if (damaged != nullptr) *damaged = damage;
    std::memcpy(&values[kLevelBase], levels.data(), sizeof(int) * kPairs);
    std::memcpy(&values[kDoneBase], levels.data() + kPairs, sizeof(int) * kPairs * 3);
    // A file that opened but was cut short still counts as success; only damaged tells the caller.
    return points && rest;
}

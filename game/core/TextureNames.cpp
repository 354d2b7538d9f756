// The texture-name table: the file names that our map models give their
// textures, and the "TGA" resource that holds each. A name and its "_a" twin
// map to one id. Names are compared byte for byte (CP932), case-sensitively.
#include <cstring>
#include <string>

#include "win32/Sjis.h"
#include "win32/Text.h"

#include "core/ImgManager.h"

namespace {

// Model 33xxx (and 32996-32999) uses texture 1xxxxx: the model id + 100000.
constexpr TextureNameEntry kTextureNames[] = {
    {"cursor_nw.tga", "cursor_nw_a.tga", 132996},
    {"cursor_ne.tga", "cursor_ne_a.tga", 132997},
    {"cursor_sw.tga", "cursor_sw_a.tga", 132998},
    {"cursor_se.tga", "cursor_se_a.tga", 132999},
    {"range_enemy.tga", "range_enemy_a.tga", 133000},
    {"plain.tga", "plain_a.tga", 133001},
    {"森.tga"_sj, "森_a.tga"_sj, 133002},
    {"wall.tga", "wall_a.tga", 133008},
    {"山.tga"_sj, "山_a.tga"_sj, 133009},
    {"cliff.tga", "cliff_a.tga", 133010},
    {"road.tga", "road_a.tga", 133011},
    {"hill.tga", "hill_a.tga", 133021},
    {"扉.tga"_sj, "扉_a.tga"_sj, 133042},
    {"water.tga", "water_a.tga", 133054},
    {"mountain.tga", "mountain_a.tga", 133079},
    {"bridge.tga", "bridge_a.tga", 133105},
    {"sand.tga", "sand_a.tga", 133171},
    {"砦.tga"_sj, "砦_a.tga"_sj, 133282},
    {"range_move.tga", "range_move_a.tga", 133287},
    {"range_attack.tga", "range_attack_a.tga", 133288},
    {"seize.tga", "seize_a.tga", 133289},
    {"玉座.tga"_sj, "玉座_a.tga"_sj, 133292},
    {"range_staff.tga", "range_staff_a.tga", 133293},
    {"cursor.tga", "cursor_a.tga", 133299},
    {"ruins.tga", "ruins_a.tga", 133304},
    {"border_h.tga", "border_h_a.tga", 133315},
    {"border_v.tga", "border_v_a.tga", 133316},
    // A name whose second byte of "表" is 0x5C, the path separator's code.
    {"表札.tga"_sj, "表札_a.tga"_sj, 133330},
};

} // namespace

const TextureNameEntry* GetTextureNameTable(std::size_t* count)
{
    if (count != nullptr) *count = sizeof kTextureNames / sizeof kTextureNames[0];
    return kTextureNames;
}

int GetTextureResourceId(const std::string& fileName)
{
    for (const TextureNameEntry& entry : kTextureNames) {
        if (fileName == entry.name || fileName == entry.alphaName) return entry.id;
    }
    return -1;
}

bool IsSafeTextureFileName(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') return false;
    std::size_t length = std::strlen(fileName);
    // Walk CP932 characters: 0x5C is a separator only outside a double-byte
    // character. A root, a drive or stream colon, or a ".." component leaves
    // the game's folder.
    std::size_t componentStart = 0;
    for (std::size_t i = 0; i <= length; ++i) {
        unsigned char c = i < length ? static_cast<unsigned char>(fileName[i]) : '\0';
        if (i < length && win32::IsLeadByte(c) && i + 1 < length) {
            ++i;
            continue;
        }
        if (c == ':') return false;
        if (c == '/' || c == '\\' || c == '\0') {
            if (i == 0 && c != '\0') return false; // rooted
            std::size_t componentLength = i - componentStart;
            if (componentLength == 2 && fileName[componentStart] == '.' && fileName[componentStart + 1] == '.') {
                return false;
            }
            componentStart = i + 1;
        }
    }
    return true;
}

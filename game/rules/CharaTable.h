// The character table as plain data: which unit name gives which character
// id, level-data text, unit images, battle sprite size and class. The game
// reads it through GetCharaData (CharaData.h); the content tools read it too,
// so that the unit art and the level data are made for exactly these rows.
#pragma once

#include "win32/Sjis.h"

// The byte every level-data text is scrambled with (XOR), by the content
// build and by the game's reader alike. It is no byte of any CP932 text
// (DEL is neither a character nor a trail byte), so a scrambled text never
// holds a zero byte.
inline constexpr int kUnitDataKey = 0x7F;

// How a row fills the three battle values (attack motion, battle animations
// A and B) after its class and sprite.
enum class CharaCompletion {
    Plain,    // 0, 0, 0
    Standard, // the row's motion, 0, the row's animation B
    Heavy,    // the row's motion, 4, 0
    Quick,    // 2, 0, 0
    Aerial,   // 3, 0, 0
    Caster,   // 0, 8, 8
    Dancer,   // 1, 8, 0
};

struct CharaRow {
    const char* keys[3]; // the names that find the row (unused keys null)
    int chara;           // E_Chara
    int levelData;       // TEXT id of the level data
    int image;           // unit images: map sheet; +1 battle sheet; +2 portrait
    int battleWidth;
    int battleHeight;
    int job; // E_Job
    CharaCompletion completion;
    int motion = 0; // Standard and Heavy: the attack motion
    int animB = 0;  // Standard: battle animation B
};

using CC = CharaCompletion;

// The default row (character 0), the story cast, then the generic rows.
inline constexpr CharaRow kCharaRows[] = {
    {{"ラディス"_sj, "ロード"_sj}, 0, 20001, 10003, 54, 72, 23, CC::Heavy, 1},
    // The story cast: one unit image each (10003 + 3 k for character k),
    // every weapon kind and a staff among them.
    {{"リシェル"_sj}, 1, 20003, 10006, 54, 72, 2, CC::Plain},
    {{"ミルカ"_sj}, 2, 20005, 10009, 54, 72, 26, CC::Aerial},
    {{"ガルバス"_sj}, 3, 20007, 10012, 54, 72, 7, CC::Heavy, 2},
    {{"ドランテ"_sj}, 4, 20009, 10015, 54, 72, 3, CC::Standard, 3, 6},
    {{"エリオット"_sj}, 5, 20011, 10018, 54, 72, 0, CC::Plain},
    {{"フェンネル"_sj}, 6, 20013, 10021, 54, 72, 4, CC::Caster},
    {{"オルグレン"_sj}, 7, 20015, 10024, 54, 72, 5, CC::Standard, 0},
    // A bishop who joins in chapter 1 with the five rare staves.
    {{"アルベール"_sj}, 20, 20041, 10063, 54, 72, 12, CC::Caster},
    // A commando who joins in chapter 1 and takes an ally's form. The row is
    // also keyed by his class, as the dancer's is by hers, so that the
    // title's class introduction shows the class.
    {{"ハヤテ"_sj, "コマンド"_sj}, 32, 20065, 10099, 54, 72, 29, CC::Standard, 1},
    // Generic units, each keyed by its class (and the class's other names).
    {{"魔道士"_sj}, 103, 20117, 10177, 48, 48, 4, CC::Plain},
    {{"勇者"_sj}, 104, 20119, 10180, 48, 48, 22, CC::Standard, 1},
    {{"傭兵"_sj}, 105, 20121, 10183, 48, 48, 10, CC::Standard, 1},
    {{"弓矢"_sj, "弓兵"_sj, "アーチャー"_sj}, 106, 20123, 10186, 48, 48, 0, CC::Plain},
    {{"ソードマスター"_sj}, 107, 20125, 10189, 81, 72, 14, CC::Quick},
    {{"アーマー"_sj, "アーマーナイト"_sj}, 108, 20127, 10192, 100, 72, 5, CC::Plain},
    {{"ソシアル"_sj, "ソシアルナイト"_sj}, 109, 20129, 10195, 100, 80, 3, CC::Quick},
    {{"ペガサス"_sj, "ペガサスナイト"_sj, "Ｐナイト"_sj}, 110, 20131, 10198, 120, 100, 26, CC::Aerial},
    {{"ドラゴンナイト"_sj}, 111, 20133, 10201, 120, 100, 15, CC::Aerial},
    {{"戦士"_sj}, 112, 20135, 10204, 54, 72, 7, CC::Heavy, 2},
    {{"盗賊"_sj}, 113, 20137, 10207, 54, 72, 25, CC::Quick},
    {{"剣士"_sj}, 114, 20139, 10210, 81, 72, 1, CC::Standard, 1},
    {{"ジェネラル"_sj}, 115, 20141, 10213, 100, 72, 18, CC::Quick},
    {{"パラディン"_sj}, 116, 20143, 10216, 100, 80, 16, CC::Quick},
    {{"ウォーリアー"_sj, "ウオーリアー"_sj}, 117, 20145, 10219, 54, 72, 17, CC::Heavy, 2},
    {{"ソルジャー"_sj}, 118, 20147, 10222, 48, 48, 28, CC::Standard, 1},
    {{"僧侶"_sj}, 119, 20149, 10225, 48, 48, 2, CC::Plain},
    {{"司祭"_sj}, 120, 20151, 10228, 48, 48, 12, CC::Plain},
    {{"賢者"_sj}, 121, 20153, 10231, 48, 48, 11, CC::Plain},
    {{"スナイパー"_sj}, 122, 20155, 10234, 48, 48, 13, CC::Plain},
    {{"シューター"_sj}, 123, 20157, 10237, 81, 72, 27, CC::Plain},
    {{"バーサーカー"_sj}, 124, 20169, 10204, 54, 72, 20, CC::Heavy, 2},
    {{"地竜"_sj}, 125, 20171, 10240, 136, 136, 31, CC::Plain},
    {{"ホースメン"_sj, "ホースフェアリー"_sj}, 126, 20161, 10249, 81, 72, 21, CC::Plain},
    {{"魔竜"_sj}, 127, 20173, 10258, 136, 136, 30, CC::Plain},
    {{"火竜"_sj}, 128, 20177, 10264, 136, 136, 32, CC::Quick},
    {{"氷竜"_sj}, 129, 20175, 10267, 136, 136, 33, CC::Plain},
    {{"飛竜"_sj}, 130, 20179, 10261, 136, 136, 34, CC::Aerial},
    {{"踊り子"_sj, "ファラ"_sj}, 48, 20097, 10147, 72, 96, 24, CC::Dancer},
};

inline constexpr int kCharaRowCount = static_cast<int>(sizeof kCharaRows / sizeof kCharaRows[0]);
static_assert(kCharaRowCount == 1 + 9 + 29, "the default row, the cast and the 29 generic rows");

// The cell size the unit images cut a map sheet into (the image managers
// try 54 x 72 first; these ids take 48 x 48 or 90 x 98 cells).
inline constexpr bool IsSmallMapSheet(int image)
{
    return (image >= 10177 && image <= 10188) || image == 10222 || image == 10225 || image == 10228 || image == 10231 ||
           image == 10234;
}
inline constexpr bool IsLargeMapSheet(int image)
{
    return image == 10240 || image == 10258 || image == 10261 || image == 10264 || image == 10267;
}

// The game's name tables: the characters of E_Chara, the shout lines of the
// three-rider attack, and the portraits of figures who are not units.
#include <cstddef>
#include <string>

#include "core/ImgManager.h"
#include "rules/ClassFacts.h"
#include "win32/Sjis.h"

namespace {

// Display names by character id. Ids 0-9 and 11-60 are the story characters,
// 103-130 the generic units (each named after its class, the key of its row in
// the character table), 199 the shadow dragon. Every other id has no name.
struct CharaName {
    int id;
    const char* name;
};

constexpr CharaName kCharaNames[] = {
    {0, "ラディス"_sj},
    {1, "リシェル"_sj},
    {2, "ミルカ"_sj},
    {3, "ガルバス"_sj},
    {4, "ドランテ"_sj},
    {5, "エリオット"_sj},
    {6, "フェンネル"_sj},
    {7, "オルグレン"_sj},
    {8, "ティアナ"_sj},
    {9, "ザイオン"_sj},
    {11, "マルティナ"_sj},
    {12, "ヴァルク"_sj},
    {13, "イリス"_sj},
    {14, "セラ"_sj},
    {15, "ノエル"_sj},
    {16, "ベネディクト"_sj},
    {17, "ルミナ"_sj},
    {18, "ソラ"_sj},
    {19, "ステラ"_sj},
    {20, "アルベール"_sj},
    {21, "フィオン"_sj},
    {22, "グスタフ"_sj},
    {23, "ダリウス"_sj},
    {24, "ミストラ"_sj},
    {25, "ローワン"_sj},
    {26, "シスカ"_sj},
    {27, "エアリー"_sj},
    {28, "フリージア"_sj},
    {29, "ヒバリ"_sj},
    {30, "グラウル"_sj},
    {31, "ボーデン"_sj},
    {32, "ハヤテ"_sj},
    {33, "コルネリウス"_sj},
    {34, "ベルンハルト"_sj},
    {35, "イシュカ"_sj},
    {36, "オズワルド"_sj},
    {37, "ロザリンデ"_sj},
    {38, "セレスティン"_sj},
    {39, "ユーリ"_sj},
    {40, "ヘルガ"_sj},
    {41, "ジルベルト"_sj},
    {42, "ラウラ"_sj},
    {43, "トビアス"_sj},
    {44, "ニコラ"_sj},
    {45, "ヴェイン"_sj},
    {46, "パトリス"_sj},
    {47, "ラズロ"_sj},
    {48, "ファラ"_sj},
    {49, "リンネ"_sj},
    {50, "カノン"_sj},
    {51, "シオン"_sj},
    {52, "メルヴィン"_sj},
    {53, "ホルスト"_sj},
    {54, "ケイト"_sj},
    {55, "ユエ"_sj},
    {56, "バルトロ"_sj},
    {57, "イザベラ"_sj},
    {58, "ドミニク"_sj},
    {59, "テオドール"_sj},
    {60, "アリア"_sj},
    {103, "魔道士"_sj},
    {104, "勇者"_sj},
    {105, "傭兵"_sj},
    {106, "アーチャー"_sj},
    {107, "ソードマスター"_sj},
    {108, "アーマーナイト"_sj},
    {109, "ソシアルナイト"_sj},
    {110, "ペガサスナイト"_sj},
    {111, "ドラゴンナイト"_sj},
    {112, "戦士"_sj},
    {113, "盗賊"_sj},
    {114, "剣士"_sj},
    {115, "ジェネラル"_sj},
    {116, "パラディン"_sj},
    {117, "ウォーリアー"_sj},
    {118, "ソルジャー"_sj},
    {119, "僧侶"_sj},
    {120, "司祭"_sj},
    {121, "賢者"_sj},
    {122, "スナイパー"_sj},
    {123, "シューター"_sj},
    {124, "バーサーカー"_sj},
    {125, "地竜"_sj},
    {126, "ホースフェアリー"_sj},
    {127, "魔竜"_sj},
    {128, "火竜"_sj},
    {129, "氷竜"_sj},
    {130, "飛竜"_sj},
    {199, "ノクトゥル"_sj},
};

static_assert(sizeof kCharaNames / sizeof kCharaNames[0] == 89, "89 named characters");

// The shout of each rider of the three-rider attack "トライエッジ".
constexpr CharaName kTriangleLines[] = {
    {13, "息を合わせて、トライエッジ"_sj},           {14, "今よ、二人とも！　トライエッジ"_sj},
    {15, "三つの刃をひとつに、トライエッジ"_sj},     {17, "光よ、三重に輝け！　トライエッジ"_sj},
    {18, "逃がさないわ！　トライエッジ"_sj},         {19, "星の導きのままに、トライエッジ"_sj},
    {27, "姉さんたち、行くわよ！　トライエッジ"_sj}, {28, "空から舞い降りる！　トライエッジ"_sj},
    {29, "風を切り裂け！　トライエッジ"_sj},         {49, "陣を組め！　トライエッジ"_sj},
    {50, "ここで決める！　トライエッジ"_sj},         {51, "これで終わりだ！　トライエッジ"_sj},
};

// Portraits of figures who appear in the story without being units: a general
// image, or (unit != 0) the portrait of a unit image.
struct FigurePortrait {
    const char* name;
    int image;
    bool unit;
};

constexpr FigurePortrait kFigures[] = {
    {"大臣"_sj, 100122, false},       {"神官"_sj, 100123, false},   {"国王"_sj, 100080, false},
    {"王女"_sj, 100105, false},       {"村の男"_sj, 100082, false}, {"老人"_sj, 100106, false},
    {"少女"_sj, 100107, false},       {"村の女"_sj, 100081, false}, {"武器屋"_sj, 100083, false},
    {"道具屋"_sj, 100084, false},     {"修道女"_sj, 100132, false}, {"将軍"_sj, 10215, true},
    {"竜騎士"_sj, 10203, true},       {"衛兵"_sj, 10224, true},     {"伝令"_sj, 100167, false},
    {"黒衣の騎士"_sj, 100183, false},
};

static_assert(sizeof kFigures / sizeof kFigures[0] == 16, "16 figures");

const char* Find(const CharaName* table, std::size_t count, int id)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].id == id) return table[i].name;
    }
    return "";
}

} // namespace

const char* GetCharaName(E_Chara chara)
{
    return Find(kCharaNames, sizeof kCharaNames / sizeof kCharaNames[0], static_cast<int>(chara));
}

const char* GetTriangleAttackSerihu(int chara)
{
    return Find(kTriangleLines, sizeof kTriangleLines / sizeof kTriangleLines[0], chara);
}

int GetIppanTatieImg(const std::string& name)
{
    for (const FigurePortrait& figure : kFigures) {
        if (name != figure.name) continue;
        BaseImgManager* manager =
            figure.unit ? static_cast<BaseImgManager*>(gPersonImgManager) : static_cast<BaseImgManager*>(gImgManager);
        return manager != nullptr ? manager->GetHandle(figure.image, 0) : 0;
    }
    return 0;
}

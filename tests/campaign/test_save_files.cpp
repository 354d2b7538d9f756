// The save files in-process on the real data libraries, scripts and Boost
// archives: a fixed campaign saved byte for byte as checked in, loaded back
// member by member, the loader's rules and its refusal of damaged files, the
// suspend slot and its resume.
//
// TAVRIN_UPDATE_GOLDEN=1 writes the golden slot anew (review the difference).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Exlorn.h"
#include "stagedsave/StagedSave.h"
#include "win32/Files.h"
#include "win32/Sjis.h"
#include "win32/System.h"

#include "app/TitleState.h"
#include "battle/AttackState.h"
#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "campaign/Team.h"
#include "core/BaseState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "stage/StageState.h"
#include "stage/Tougijou.h"

#include "GameFixture.h"
#include "Units.h"

namespace fs = std::filesystem;
using gametest::GameFixture;
using gametest::GameOptions;
using gametest::WithSounds;

namespace {

const char* const kSuffixes[] = {"ge.dat",  "pp2.dat",   "pp3.dat",      "pp4.dat",      "eng.dat",
                                 "itm.dat", "other.dat", "_data400.txt", "_data401.txt", "_data500.txt"};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The tokens of an archive (or of a plain-text file), split at blanks and
// line breaks. Texts in these fixtures hold no blanks of their own.
std::vector<std::string> Tokens(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

std::string Join(const std::vector<std::string>& tokens)
{
    std::string out;
    for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
    return out;
}

class SaveFilesTest : public WithSounds<> {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        trace_ = std::make_unique<gametest::TraceFile>();
        // In memory where there is /dev/shm: the tests write thousands of small files.
        const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(TAVRIN_TEST_TMP);
        folder_ = shm / ("tavrin-save-files-" + std::to_string(::getpid()) + "-" + gametest::RunningTestName());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "savedata");
        savedFolder_ = gDataFolder;
        gDataFolder = folder_.string() + "/";
        SYSTEMTIME t{};
        t.wYear = 2026;
        t.wMonth = 3;
        t.wDay = 5;
        t.wHour = 14;
        t.wMinute = 7;
        win32::SetLocalTimeForTests(&t);
        gSavedBattleValue = 0;
        gCameraX = 64;
        gCameraY = 32;
        gCameraZoom = 400;
        gCameraAngle = 440;
        gTougijouCount = 0;
    }
    void TearDown() override
    {
        win32::SetLocalTimeForTests(nullptr);
        gDataFolder = savedFolder_;
        gLanguage = 0;
        trace_.reset();
        GameFixture::TearDown();
        fs::remove_all(folder_);
    }

    fs::path Slot(int slot, const char* suffix) const { return folder_ / "savedata" / (std::to_string(slot) + suffix); }

    // The fixed campaign: a unit without items and a unit of class 29 in its
    // form holding two items; convoy items in two lists; a reinforcement; a
    // map change; values of every record.
    std::unique_ptr<PlayState> Campaign()
    {
        SeedGameRand(7);
        auto p = std::make_unique<PlayState>();
        Person* lord = p->MakeCharaOnMap("ラディス 3,4"_sj, true);
        Person* shifter = p->MakeCharaOnMap("リシェル 5,6"_sj, true);
        for (Person* u : {lord, shifter}) {
            u->side = 0;
            for (Item* item : u->items) delete item;
            u->items.clear();
            u->equipped = nullptr;
        }
        shifter->job = JOB_COMMAND;
        p->GiveItem(shifter, 1, false);
        p->GiveItem(shifter, 7, false);
        shifter->equipped = shifter->items[0];
        shifter->transformLink = lord;
        shifter->copiedCharaId = lord->charaId;
        shifter->transformTurns = 2;
        shifter->resistanceBonus = 3;
        shifter->strikeCounters[0] = 11;
        shifter->strikeCounters[1] = 4;
        shifter->weaponLevels[0] = 2;
        shifter->weaponExp[0] = 17;
        lord->defeatLine = "まだ…"_sj;
        lord->mapX = 3.5;
        for (int code : {1, 7, 1}) {
            Item* item = new Item(code);
            p->convoy[static_cast<std::size_t>(item->kind)].push_back(item);
        }
        p->reinforcements.push_back(Engun{"傭兵 4,5 1 20"_sj, 3, 1, 9, 9});
        p->Terrain()->SetMasIndex(2, 1, 1, 3010);
        p->flags[3] = 7;
        p->chapterFrames[0] = 1234;
        p->chapterFrames[1] = 3452816845u;
        p->chapterTurns[0] = 9;
        p->money = 4321;
        p->typed = 0.1;
        p->mode = PLAY_MAP_BATTLE;
        p->Stage()->EnterMode(STAGE_SUSPENDED);
        p->Stage()->EnterPhase(p->Stage()->Phase(), 4);
        p->Stage()->SetMapStateValue(0, 2, 5);
        p->Stage()->SetEventDone(0, 1, 1);
        p->supportTable->Points(0, 1) = 6;
        gSavedBattleValue = 1;
        gTougijouCount = 2;
        return p;
    }

    bool Save(PlayState& p, bool suspend, int page = 0, int cursor = 3)
    {
        p.MakeSaveScene();
        p.saveScene->page = page;
        p.saveScene->cursor = cursor;
        const bool ok = p.saveScene->SaveSaveData(*p.saveRecord, suspend);
        p.DeleteSaveScene();
        return ok;
    }

    // A full load into a fresh record; the record's scene is handed to out.
    int Load(int slot, SaveData& record)
    {
        SaveLoadGamanState scene;
        return scene.LoadSaveData(record, slot, false);
    }

    // Deletes what a load built but nobody took over.
    static void Release(SaveData& record)
    {
        for (Person* u : record.units) delete u;
        record.units.clear();
        for (auto& list : record.convoy) {
            for (Item* item : list) delete item;
            list.clear();
        }
        delete record.play;
        record.play = nullptr;
        record.stage = nullptr;
    }

    fs::path folder_;
    std::string savedFolder_;
    std::unique_ptr<gametest::TraceFile> trace_;
};

fs::path GoldenDir() { return fs::path(TAVRIN_GOLDEN_DIR); }

TEST_F(SaveFilesTest, AFixedCampaignSavesAsTheCheckedInSlotInEachLanguage)
{
    auto p = Campaign();
    ASSERT_TRUE(Save(*p, true));
    const std::vector<std::string> trace = trace_->Lines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "save 1000 ok"), trace.end());
    if (std::getenv("TAVRIN_UPDATE_GOLDEN") != nullptr) {
        for (const char* s : kSuffixes)
            fs::copy_file(Slot(1000, s), GoldenDir() / (std::string("1000") + s), fs::copy_options::overwrite_existing);
        fs::copy_file(folder_ / "savedata" / "savedat.dat", GoldenDir() / "savedat.dat",
                      fs::copy_options::overwrite_existing);
    }
    for (const char* s : kSuffixes) {
        SCOPED_TRACE(s);
        EXPECT_EQ(ReadBytes(Slot(1000, s)), ReadBytes(GoldenDir() / (std::string("1000") + s)));
    }
    EXPECT_EQ(ReadBytes(folder_ / "savedata" / "savedat.dat"), ReadBytes(GoldenDir() / "savedat.dat"));
    // The archive's form: its header, and the class information only before
    // the first record of a class.
    const std::string ge = ReadBytes(Slot(1000, "ge.dat"));
    EXPECT_EQ(ge.rfind("22 serialization::archive 19 0 0 2 3 0 ", 0), 0u) << ge.substr(0, 60);
    const std::string pp2 = ReadBytes(Slot(1000, "pp2.dat"));
    EXPECT_EQ(Tokens(pp2)[3], "0"); // the first unit's class, after "0 0"

    // English: only the date differs.
    gLanguage = 1;
    ASSERT_TRUE(Save(*p, true));
    std::string expected = ReadBytes(GoldenDir() / "1000ge.dat");
    const std::string jaDate = "2026年3月5日　14時7分"_sj;
    const std::string jaField = std::to_string(jaDate.size()) + " " + jaDate;
    const std::size_t at = expected.find(jaField);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, jaField.size(), "16 2026/03/05 14:07");
    EXPECT_EQ(ReadBytes(Slot(1000, "ge.dat")), expected);
    SaveData header;
    EXPECT_EQ(ReadSlotHeader(header, 1000), SLOT_READABLE);
    EXPECT_EQ(header.date, "2026/03/05 14:07");
    EXPECT_EQ(header.unitCount, 2);
    EXPECT_EQ(header.convoyCount, 3);
    EXPECT_EQ(header.chapter, 0);
    EXPECT_EQ(header.storyMode, PLAY_MAP_BATTLE);
}

TEST_F(SaveFilesTest, ALoadGivesBackEveryMemberOfTheSavedCampaign)
{
    auto p = Campaign();
    ASSERT_TRUE(Save(*p, false, 1, 2)); // slot 10
    gCameraX = gCameraY = 0;
    gSavedBattleValue = 0;
    gTougijouCount = 0;
    SaveData r;
    ASSERT_EQ(Load(10, r), LOAD_OK);
    ASSERT_NE(r.play, nullptr);
    EXPECT_EQ(r.stage, r.play->Stage());
    EXPECT_EQ(gCameraX, 64);
    EXPECT_EQ(gCameraY, 32);
    EXPECT_EQ(gSavedBattleValue, 1);
    EXPECT_EQ(gTougijouCount, 2);
    EXPECT_EQ(r.date, "2026年3月5日　14時7分"_sj);

    ASSERT_EQ(r.units.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Person& a = *p->army[i];
        const Person& b = *r.units[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.job, b.job);
        EXPECT_EQ(a.facing, b.facing);
        EXPECT_EQ(a.cpuType, b.cpuType);
        EXPECT_EQ(a.frontRow, b.frontRow);
        EXPECT_EQ(a.acted, b.acted);
        EXPECT_EQ(a.deathChapter, b.deathChapter);
        EXPECT_EQ(a.battles, b.battles);
        EXPECT_EQ(a.kills, b.kills);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.pendingExp, b.pendingExp);
        EXPECT_EQ(a.experience, b.experience);
        EXPECT_EQ(a.HP, b.HP);
        EXPECT_EQ(a.shownHP, b.shownHP);
        EXPECT_EQ(a.maxHP, b.maxHP);
        EXPECT_EQ(a.move, b.move);
        EXPECT_EQ(a.strength, b.strength);
        EXPECT_EQ(a.magic, b.magic);
        EXPECT_EQ(a.skill, b.skill);
        EXPECT_EQ(a.speed, b.speed);
        EXPECT_EQ(a.luck, b.luck);
        EXPECT_EQ(a.defence, b.defence);
        EXPECT_EQ(a.resistance, b.resistance);
        EXPECT_EQ(a.totalExp, b.totalExp);
        EXPECT_EQ(a.side, b.side);
        EXPECT_EQ(a.gone, b.gone);
        EXPECT_EQ(a.charaId, b.charaId);
        EXPECT_EQ(a.levelDataId, b.levelDataId);
        EXPECT_EQ(a.imageId, b.imageId);
        EXPECT_EQ(b.spareSpeed, 0.2);
        EXPECT_EQ(a.defeatLine, b.defeatLine);
        EXPECT_EQ(a.mapX, b.mapX);
        EXPECT_EQ(a.mapY, b.mapY);
        EXPECT_EQ(a.inLineup, b.inLineup);
        EXPECT_EQ(a.attackMotion, b.attackMotion);
        EXPECT_EQ(a.name, b.name);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(a.weaponLevels[k], b.weaponLevels[k]);
            EXPECT_EQ(a.weaponExp[k], b.weaponExp[k]);
        }
        EXPECT_EQ(a.resistanceBonus, b.resistanceBonus);
        EXPECT_EQ(a.copiedCharaId, b.copiedCharaId);
        EXPECT_EQ(a.transformTurns, b.transformTurns);
        EXPECT_EQ(a.strikeCounters[0], b.strikeCounters[0]);
        EXPECT_EQ(a.strikeCounters[1], b.strikeCounters[1]);
        ASSERT_EQ(a.items.size(), b.items.size());
        for (std::size_t k = 0; k < a.items.size(); ++k) {
            EXPECT_EQ(a.items[k]->name, b.items[k]->name);
            EXPECT_EQ(a.items[k]->usesLeft, b.items[k]->usesLeft);
            EXPECT_EQ(a.items[k]->code, b.items[k]->code);
        }
    }
    // The unit of class 29 takes the first unit's form and its item again.
    EXPECT_EQ(r.units[1]->transformLink, r.units[0]);
    EXPECT_EQ(r.units[1]->equipped, r.units[1]->items[0]);
    EXPECT_EQ(r.units[0]->equipped, nullptr);

    int convoyItems = 0;
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(r.convoy[k].size(), p->convoy[static_cast<std::size_t>(k)].size());
        convoyItems += static_cast<int>(r.convoy[k].size());
    }
    EXPECT_EQ(convoyItems, 3);
    ASSERT_EQ(r.reinforcements.size(), 1u);
    EXPECT_EQ(r.reinforcements[0].text, "傭兵 4,5 1 20"_sj);
    EXPECT_EQ(r.reinforcements[0].turn, 3);
    EXPECT_EQ(r.reinforcements[0].done, 1);
    EXPECT_EQ(r.reinforcements[0].x, -1);
    EXPECT_EQ(r.campaign[3], 7);
    EXPECT_EQ(r.campaign[100 + 2], 5);
    EXPECT_EQ(r.campaign[700 + 1], 1);
    EXPECT_EQ(r.campaign[1300], 1234);
    EXPECT_EQ(static_cast<unsigned>(r.campaign[1301]), 3452816845u);
    EXPECT_EQ(r.campaign[1335], 9);

    const PlayState& q = *r.play;
    EXPECT_EQ(q.money, 4321);
    EXPECT_EQ(q.typed, 0.1);
    EXPECT_EQ(q.mode, PLAY_MAP_BATTLE);
    EXPECT_EQ(q.lineIndex, p->lineIndex);
    EXPECT_EQ(q.totalFrames, p->totalFrames);
    EXPECT_EQ(q.glideX, p->glideX);
    EXPECT_EQ(q.supportTable->Points(0, 1), 6);
    EXPECT_EQ(r.stage->Turn(), 4u);
    EXPECT_EQ(r.stage->Mode(), STAGE_SUSPENDED);
    EXPECT_EQ(r.stage->VictoryText(), p->Stage()->VictoryText());
    EXPECT_EQ(r.stage->PlayerMusic(), p->Stage()->PlayerMusic());

    // Not a suspend save: the story scene goes on to the next chapter.
    PlayState* loaded = r.play;
    r.play = nullptr;
    loaded->StartFromSaveData(r, false);
    EXPECT_EQ(loaded->chapter, 1);
    EXPECT_EQ(loaded->mode, PLAY_TITLE_CARD);
    EXPECT_EQ(loaded->army.size(), 2u);
    EXPECT_EQ(loaded->flags[3], 7);
    EXPECT_EQ(loaded->chapterFrames[0], 1234u);
    EXPECT_EQ(loaded->chapterTurns[0], 9);
    delete loaded;
}

// The loader's rules as one table: each row changes the saved campaign or its
// files, and checks what the load makes of it.
TEST_F(SaveFilesTest, TheLoadersRules)
{
    struct Row {
        const char* name;
        std::function<void(PlayState&)> before;     // on the campaign before the save
        std::function<void(const fs::path&)> files; // on the slot's files (slot 0)
        std::function<void(SaveData&)> check;
    };
    const Row rows[] = {
        {"chapter 30 loads as 29", [](PlayState& p) { p.chapter = 30; }, nullptr,
         [](SaveData& r) {
             EXPECT_EQ(r.play->chapter, 29);
             EXPECT_EQ(r.play->Terrain()->MapId(), 29);
         }},
        {"character 10 loads as 199", [](PlayState& p) { p.army[0]->charaId = 10; }, nullptr,
         [](SaveData& r) { EXPECT_EQ(r.units[0]->charaId, CHARA_SPECIAL); }},
        {"an empty item name: rebuilt in a unit, dropped in the convoy",
         [](PlayState& p) {
             p.army[1]->items[1]->name.clear();
             p.army[1]->items[1]->usesLeft = 1;
             for (auto& list : p.convoy) {
                 if (!list.empty()) {
                     list[0]->name.clear();
                     break;
                 }
             }
         },
         nullptr,
         [](SaveData& r) {
             ASSERT_EQ(r.units[1]->items.size(), 2u);
             Item fresh(7);
             EXPECT_EQ(r.units[1]->items[1]->name, fresh.name);
             EXPECT_EQ(r.units[1]->items[1]->usesLeft, fresh.usesLeft);
             int n = 0;
             for (auto& list : r.convoy) n += static_cast<int>(list.size());
             EXPECT_EQ(n, 2);
         }},
        {"class 29 without a form: nothing equipped",
         [](PlayState& p) {
             p.army[1]->transformLink = nullptr;
             p.army[1]->copiedCharaId = 201;
         },
         nullptr,
         [](SaveData& r) {
             EXPECT_EQ(r.units[1]->transformLink, nullptr);
             EXPECT_EQ(r.units[1]->equipped, nullptr);
             EXPECT_EQ(r.units[1]->transformTurns, 0);
         }},
        {"class 29 with a form: HP cut to the form's maximum",
         [](PlayState& p) {
             p.army[1]->HP = 999;
             p.army[1]->deathChapter = 3;
         },
         nullptr,
         [](SaveData& r) {
             EXPECT_EQ(r.units[1]->HP, r.units[0]->GetMaxHP());
             EXPECT_EQ(r.units[1]->shownHP, r.units[0]->GetMaxHP());
             EXPECT_EQ(r.units[1]->deathChapter, -1);
             EXPECT_EQ(r.units[1]->transformTurns, 2);
         }},
        {"no arena count", nullptr,
         [](const fs::path& dir) {
             std::string ge = ReadBytes(dir / "0ge.dat");
             ge.erase(ge.find_last_of(' '));
             WriteBytes(dir / "0ge.dat", ge);
         },
         [](SaveData&) { EXPECT_EQ(gTougijouCount, 0); }},
        {"a form that leads back to the unit is not taken", nullptr,
         [](const fs::path& dir) {
             // Both units name the other's character as their form.
             std::vector<std::string> t = Tokens(ReadBytes(dir / "0pp3.dat"));
             t[4] = std::to_string(1); // the first unit: character 1's form
             WriteBytes(dir / "0pp3.dat", Join(t) + "\n");
         },
         [](SaveData& r) {
             EXPECT_EQ(r.units[0]->transformLink, r.units[1]);
             EXPECT_EQ(r.units[1]->transformLink, nullptr);
             EXPECT_EQ(r.units[1]->FormInEffect(), r.units[1]);
         }},
        {"a class outside 0-35 ends the units there", nullptr,
         [](const fs::path& dir) {
             std::vector<std::string> t = Tokens(ReadBytes(dir / "0pp2.dat"));
             t[3] = "36";
             WriteBytes(dir / "0pp2.dat", Join(t) + "\n");
         },
         [](SaveData& r) { EXPECT_TRUE(r.units.empty()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Boxes().clear();
        auto p = Campaign();
        if (row.before) row.before(*p);
        ASSERT_TRUE(Save(*p, false, 0, 0));
        if (row.files) row.files(folder_ / "savedata");
        SaveData r;
        ASSERT_EQ(Load(0, r), LOAD_OK);
        if (r.units.size() == 2 || std::string(row.name).find("class outside") != std::string::npos) row.check(r);
        else ADD_FAILURE() << r.units.size() << " units";
        Release(r);
    }
}

// Per file: missing, cut short, malformed.
TEST_F(SaveFilesTest, DamagedFilesAreRefusedOrSkippedAsTheFileDecides)
{
    const std::string unitsText = Translate("セーブデータが不正です。キャラデータロードをスキップします"_sj);
    struct Row {
        const char* suffix;
        int damage;      // 0 missing, 1 cut short, 2 malformed, 3 a folder in its place
        int result;      // E_LoadResult
        const char* box; // caption of the box shown, "" for none
        std::size_t units;
        bool trail; // a trail line names the file
    };
    const std::string loadError = Translate("ロードエラー"_sj);
    const Row rows[] = {
        {"ge.dat", 0, LOAD_EMPTY, "", 0, false},
        {"ge.dat", 1, LOAD_REFUSED, "load", 0, true},
        {"ge.dat", 2, LOAD_REFUSED, "load", 0, true},
        {"pp2.dat", 0, LOAD_OK, "", 0, false},
        {"pp2.dat", 3, LOAD_OK, "load", 0, true},
        {"pp2.dat", 1, LOAD_OK, "load", 1, true},
        {"pp2.dat", 2, LOAD_OK, "load", 0, true},
        {"pp3.dat", 1, LOAD_OK, "", 2, true},
        {"pp3.dat", 2, LOAD_OK, "", 2, true},
        {"pp4.dat", 2, LOAD_OK, "", 2, true},
        {"eng.dat", 0, LOAD_OK, "", 2, false},
        {"eng.dat", 1, LOAD_REFUSED, "load", 0, true},
        {"itm.dat", 1, LOAD_OK, "LOADERROR", 2, true},
        {"other.dat", 0, LOAD_OK, "", 2, false},
        {"other.dat", 1, LOAD_OK, "", 2, false}, // the last block ends early
        {"other.dat", 2, LOAD_REFUSED, "load", 0, true},
        {"_data500.txt", 2, LOAD_OK, "", 2, true},
        {"_data400.txt", 0, LOAD_OK, "", 2, false},
        // A support grid cut short or damaged is told, as the units are.
        {"_data400.txt", 1, LOAD_OK, "load", 2, true},
        {"_data401.txt", 2, LOAD_OK, "load", 2, true},
    };
    auto p = Campaign();
    ASSERT_TRUE(Save(*p, true));
    const fs::path dir = folder_ / "savedata";
    const fs::path keep = folder_ / "keep";
    fs::create_directories(keep);
    for (const char* s : kSuffixes) fs::copy_file(Slot(1000, s), keep / (std::string("5") + s));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.suffix) + " damage " + std::to_string(row.damage));
        for (const char* s : kSuffixes) {
            fs::remove_all(dir / (std::string("5") + s));
            fs::copy_file(keep / (std::string("5") + s), dir / (std::string("5") + s));
        }
        const fs::path file = dir / (std::string("5") + row.suffix);
        std::string bytes = ReadBytes(file);
        if (row.damage == 0) {
            fs::remove(file);
        } else if (row.damage == 3) {
            fs::remove(file);
            fs::create_directories(file);
        } else if (row.damage == 1) {
            // other.dat: within its last block.
            const bool last = std::string(row.suffix) == "other.dat";
            WriteBytes(file, bytes.substr(0, last ? bytes.size() - 30 : bytes.size() * 2 / 3));
        } else {
            // A letter in place of the tenth number.
            std::vector<std::string> t = Tokens(bytes);
            t[std::min<std::size_t>(9, t.size() - 1)] = "x";
            if (std::string(row.suffix) == "other.dat") t[40] = "x";
            if (std::string(row.suffix) == "_data500.txt") t[1] = "x";
            WriteBytes(file, Join(t) + "\n");
        }
        Boxes().clear();
        const std::string trailBefore = Trail();
        SaveData r;
        EXPECT_EQ(Load(5, r), row.result);
        EXPECT_EQ(r.units.size(), row.units);
        EXPECT_EQ(r.play != nullptr, row.result == LOAD_OK);
        const std::string box = row.box;
        if (box.empty()) {
            EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
        } else {
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back().caption, box == "load" ? loadError : box);
            if (row.result == LOAD_REFUSED) {
                EXPECT_NE(Boxes().back().text.find(std::string("5") + row.suffix), std::string::npos);
            }
        }
        const std::string added = Trail().substr(trailBefore.size());
        EXPECT_EQ(added.find(std::string("5") + row.suffix) != std::string::npos, row.trail) << added;
        Release(r);
    }
}

TEST_F(SaveFilesTest, HostileLengthsAndCountsAllocateNothingAndReadAsDamage)
{
    auto p = Campaign();
    ASSERT_TRUE(Save(*p, false, 0, 1));
    const fs::path ge = Slot(1, "ge.dat");
    std::string bytes = ReadBytes(ge);
    // The date's length becomes 10^12.
    const std::string date = "2026年3月5日　14時7分"_sj;
    const std::string field = std::to_string(date.size()) + " " + date;
    bytes.replace(bytes.find(field), field.size(), "1000000000000 " + date);
    WriteBytes(ge, bytes);
    SaveData header;
    EXPECT_EQ(ReadSlotHeader(header, 1), SLOT_UNREADABLE);
    EXPECT_EQ(header.chapter, 1);
    SaveData r;
    EXPECT_EQ(Load(1, r), LOAD_REFUSED);
    EXPECT_EQ(r.play, nullptr);

    // The archive signature's own length becomes 10^12.
    ASSERT_TRUE(Save(*p, false, 0, 1));
    bytes = ReadBytes(ge);
    ASSERT_EQ(bytes.rfind("22 ", 0), 0u);
    WriteBytes(ge, "1000000000000 " + bytes.substr(3));
    EXPECT_EQ(ReadSlotHeader(header, 1), SLOT_UNREADABLE);
    SaveData signature;
    EXPECT_EQ(Load(1, signature), LOAD_REFUSED);
    EXPECT_EQ(signature.play, nullptr);

    // A unit count of two thousand million over a file of two units.
    ASSERT_TRUE(Save(*p, false, 0, 1));
    std::vector<std::string> t = Tokens(ReadBytes(ge));
    t[5] = "2000000000";
    t[6] = "2000000000";
    WriteBytes(ge, Join(t) + "\n");
    SaveData many;
    EXPECT_EQ(Load(1, many), LOAD_OK);
    EXPECT_EQ(many.units.size(), 2u);
    Release(many);
}

TEST_F(SaveFilesTest, TheSlotCursorFileReadsOnlyValuesTheSceneCanShow)
{
    struct Row {
        const char* text;
        int page;
        int cursor;
    };
    const Row rows[] = {
        {"22 serialization::archive 19 3 5\n", 3, 5},
        {"22 serialization::archive 19 -1 10\n", -1, 10},
        {"22 serialization::archive 19 3 8\n", -1, 0},
        {"22 serialization::archive 19 10 0\n", -1, 0},
        {"22 serialization::archive 19 -2 0\n", -1, 0},
        {"22 serialization::archive 19 3\n", -1, 0},
        {"garbage", -1, 0},
        {"1000000000000 serialization::archive 19 3 5\n", -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        WriteBytes(folder_ / "savedata" / "savedat.dat", row.text);
        SaveLoadGamanState scene;
        EXPECT_EQ(scene.page, row.page);
        EXPECT_EQ(scene.cursor, row.cursor);
    }
    fs::remove(folder_ / "savedata" / "savedat.dat");
    SaveLoadGamanState scene;
    EXPECT_EQ(scene.page, -1);
    EXPECT_EQ(scene.cursor, 0);
}

TEST_F(SaveFilesTest, SlotHeaderStates)
{
    SaveData r;
    EXPECT_EQ(ReadSlotHeader(r, 4), SLOT_EMPTY);
    fs::create_directories(Slot(4, "ge.dat"));
    EXPECT_EQ(ReadSlotHeader(r, 4), SLOT_UNREADABLE);
    WriteBytes(Slot(5, "ge.dat"), "22 serialization::archive 19 0 0 3 1 7 4 abcd 5\n");
    EXPECT_EQ(ReadSlotHeader(r, 5), SLOT_READABLE);
    EXPECT_EQ(r.unitCount, 3);
    EXPECT_EQ(r.date, "abcd");
    EXPECT_EQ(r.storyMode, 5);
    SaveLoadGamanState scene;
    SaveData viaScene;
    EXPECT_EQ(scene.LoadSaveData(viaScene, 5, true), SLOT_READABLE);
    EXPECT_EQ(viaScene.chapter, 7);
}

TEST_F(SaveFilesTest, AFailedSaveKeepsTheOldSlotAndTheDateAndTellsThePlayer)
{
    auto p = Campaign();
    ASSERT_TRUE(Save(*p, false, 0, 2));
    std::vector<std::string> before;
    for (const char* s : kSuffixes) before.push_back(ReadBytes(Slot(2, s)));
    // A folder where the slot's convoy file belongs: the commit fails.
    fs::remove(Slot(2, "itm.dat"));
    fs::create_directories(Slot(2, "itm.dat"));
    p->MakeSaveScene();
    p->saveScene->page = 0;
    p->saveScene->cursor = 2;
    p->saveRecord->date = "old";
    Boxes().clear();
    EXPECT_FALSE(p->saveScene->SaveSaveData(*p->saveRecord, false));
    EXPECT_EQ(p->saveRecord->date, "old");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "ERROR");
    const std::vector<std::string> trace = trace_->Lines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "save 2 fail"), trace.end());
    for (std::size_t i = 0; i < std::size(kSuffixes); ++i) {
        if (std::string(kSuffixes[i]) == "itm.dat" || std::string(kSuffixes[i]) == "_data500.txt") continue;
        EXPECT_EQ(ReadBytes(Slot(2, kSuffixes[i])), before[i]) << kSuffixes[i];
    }
    EXPECT_TRUE(fs::is_directory(Slot(2, "itm.dat")));
}

TEST_F(SaveFilesTest, TheSuspendSaveAndItsResume)
{
    auto p = Campaign();
    // A failed suspend: the battle goes on in the player phase, nothing written.
    fs::create_directories(Slot(1000, "pp4.dat"));
    p->Stage()->EnterMode(STAGE_SUSPENDED);
    gPadState = gPadBits = 0;
    p->Move(0);
    EXPECT_EQ(p->Stage()->Mode(), STAGE_NORMAL);
    EXPECT_EQ(p->saveScene, nullptr);
    EXPECT_EQ(p->saveRecord, nullptr);
    EXPECT_FALSE(fs::exists(Slot(1000, "ge.dat")));
    fs::remove(Slot(1000, "pp4.dat"));

    // A successful one keeps the scene and the record; the map scene says farewell.
    p->Stage()->EnterMode(STAGE_SUSPENDED);
    p->Move(0);
    EXPECT_NE(p->saveScene, nullptr);
    for (const char* s : kSuffixes) EXPECT_TRUE(fs::exists(Slot(1000, s))) << s;
    p.reset();

    // The resume from the title: the battle again, the slot gone.
    gCameraX = 0;
    class Asker : public BaseState {
    public:
        Asker() { nextState_ = STATE_RESUME; }
    } asker;
    BaseState* next = asker.ReturnNextState(nullptr);
    auto* play = dynamic_cast<PlayState*>(next);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->mode, PLAY_MAP_BATTLE);
    EXPECT_EQ(play->Stage()->Mode(), STAGE_NORMAL);
    EXPECT_EQ(play->army.size(), 2u);
    EXPECT_EQ(play->mapList.size(), 2u);
    EXPECT_EQ(play->army[0]->mapX, 3.5);
    EXPECT_EQ(gCameraX, 64);
    // The map change came back.
    ASSERT_EQ(play->Terrain()->MasChanges().size(), 1u);
    EXPECT_EQ(play->Terrain()->MasChanges()[0].tile, 10);
    for (const char* s : kSuffixes) EXPECT_FALSE(fs::exists(Slot(1000, s))) << s;
    const std::vector<std::string> trace = trace_->Lines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "load 1000 ok"), trace.end());
    delete play;

    // A resume with nothing there gives a title; a slot cut short is refused,
    // gives a title and is deleted as a whole.
    BaseState* title = asker.ReturnNextState(nullptr);
    EXPECT_NE(dynamic_cast<TitleState*>(title), nullptr);
    delete title;
}

TEST_F(SaveFilesTest, ADamagedSuspendSlotIsDeletedAndGivesATitle)
{
    auto p = Campaign();
    ASSERT_TRUE(Save(*p, true));
    p.reset();
    std::string ge = ReadBytes(Slot(1000, "ge.dat"));
    WriteBytes(Slot(1000, "ge.dat"), ge.substr(0, 80));
    fs::remove(Slot(1000, "pp3.dat"));
    Boxes().clear();
    class Asker : public BaseState {
    public:
        Asker() { nextState_ = STATE_RESUME; }
    } asker;
    BaseState* next = asker.ReturnNextState(nullptr);
    EXPECT_NE(dynamic_cast<TitleState*>(next), nullptr);
    delete next;
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, Translate("ロードエラー"_sj));
    for (const char* s : kSuffixes) EXPECT_FALSE(fs::exists(Slot(1000, s))) << s;
    const std::vector<std::string> trace = trace_->Lines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "load 1000 refused"), trace.end());
}

} // namespace

namespace {

// Every file of the golden slot cut at every offset loads to a defined end:
// the files after "ge.dat" are read with the header's counts given and no
// "ge.dat" (so no story scene is built for each cut); "ge.dat" itself is
// read as a header at every offset and in full at every 97th and at its end.
TEST_F(SaveFilesTest, EveryGoldenFileCutAtEveryOffsetLoadsToADefinedEnd)
{
    const fs::path dir = folder_ / "savedata";
    for (const char* s : kSuffixes) {
        if (std::string(s) == "ge.dat") continue;
        const std::string whole = ReadBytes(GoldenDir() / (std::string("1000") + s));
        const fs::path file = dir / (std::string("7") + s);
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            // The long files: the support grids (plain numbers) at every 97th
            // offset, the campaign array at every 11th and its last block whole.
            if (std::string(s).rfind("_data40", 0) == 0 && cut % 97 != 0 && cut != whole.size()) continue;
            if (std::string(s) == "other.dat" && cut % 11 != 0 && cut + 400 < whole.size()) continue;
            WriteBytes(file, whole.substr(0, cut));
            SaveData r;
            r.unitCount = 2;
            r.convoyCount = 3;
            const int result = Load(7, r);
            ASSERT_TRUE(result == LOAD_EMPTY || result == LOAD_REFUSED) << s << " cut at " << cut;
            EXPECT_LE(r.units.size(), 2u);
            Release(r);
        }
        fs::remove(file);
    }
    const std::string ge = ReadBytes(GoldenDir() / "1000ge.dat");
    for (std::size_t cut = 0; cut <= ge.size(); ++cut) {
        WriteBytes(dir / "7ge.dat", ge.substr(0, cut));
        SaveData header;
        const int state = ReadSlotHeader(header, 7);
        ASSERT_TRUE(state == SLOT_READABLE || state == SLOT_UNREADABLE) << cut;
        if (cut % 97 != 0 && cut + 8 != ge.size() && cut + 7 != ge.size() && cut != ge.size()) continue;
        SaveData r;
        const int result = Load(7, r);
        EXPECT_TRUE(result == LOAD_OK || result == LOAD_REFUSED) << cut;
        // Only the arena count ("2\n") and the last digits of the music before
        // it (" 60002") may be missing.
        EXPECT_EQ(result == LOAD_OK, cut > ge.size() - 8) << cut;
        Release(r);
    }
}

} // namespace

namespace {

// A save and a suspend save over an older slot, stopped at every file call in
// turn (every call from there on fails, which leaves the disk as a crash
// there would), then the start-up recovery: the slot is wholly the old one
// or wholly the new one, and loads.
TEST_F(SaveFilesTest, ASaveStoppedAtAnyFileCallRecoversToTheOldOrTheNewSlot)
{
    // Flushes cost nothing in memory: the sweep stays short.
    const fs::path shm = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(TAVRIN_TEST_TMP);
    const fs::path base = shm / ("tavrin-save-sweep-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "savedata");
    gDataFolder = base.string() + "/";
    const fs::path dir = base / "savedata";
    // The slot's files and the slot cursor file, saved as one group.
    auto read = [&](int slot) {
        std::vector<std::string> files;
        for (const char* s : kSuffixes) {
            const fs::path f = dir / (std::to_string(slot) + s);
            files.push_back(fs::exists(f) ? ReadBytes(f) : std::string("(none)"));
        }
        const fs::path cursor = dir / "savedat.dat";
        files.push_back(fs::exists(cursor) ? ReadBytes(cursor) : std::string("(none)"));
        return files;
    };
    const std::string ioError = std::generic_category().message(EIO);
    auto p = Campaign();
    for (bool suspend : {false, true}) {
        SCOPED_TRACE(suspend ? "suspend" : "save");
        const int slot = suspend ? 1000 : 3;
        // A suspend is saved from another page than the old one: the cursor
        // file differs too.
        const int newPage = suspend ? 1 : 0;
        p->money = 100;
        ASSERT_TRUE(Save(*p, suspend));
        const std::vector<std::string> oldFiles = read(slot);
        p->money = 200;
        ASSERT_TRUE(Save(*p, suspend, newPage));
        const std::vector<std::string> newFiles = read(slot);
        p->money = 100;
        ASSERT_TRUE(Save(*p, suspend));
        ASSERT_NE(oldFiles, newFiles);
        if (suspend) {
            ASSERT_NE(oldFiles.back(), newFiles.back());
        }

        // The calls of a whole save; of a run of writes to one file (the
        // support grids write value by value) only its first and last.
        p->money = 200;
        p->MakeSaveScene();
        p->saveScene->page = newPage;
        p->saveScene->cursor = 3;
        win32::StartFileSeam();
        ASSERT_TRUE(p->saveScene->SaveSaveData(*p->saveRecord, suspend));
        const std::vector<win32::FileCall> calls = win32::FileCalls();
        win32::StopFileSeam();
        p->DeleteSaveScene();
        p->money = 100;
        ASSERT_TRUE(Save(*p, suspend));
        std::vector<unsigned> points;
        auto sameWrite = [&](std::size_t a, std::size_t b) {
            return calls[a].op == win32::FileOp::Write && calls[b].op == win32::FileOp::Write &&
                   calls[a].path == calls[b].path;
        };
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (i > 0 && i + 1 < calls.size() && sameWrite(i - 1, i) && sameWrite(i, i + 1)) continue;
            points.push_back(static_cast<unsigned>(i + 1));
        }
        points.push_back(static_cast<unsigned>(calls.size() + 1)); // no fault at all
        ASSERT_LT(points.size(), 400u);

        bool finished = false;
        int sawOld = 0, sawNew = 0;
        for (unsigned n : points) {
            p->money = 200;
            p->MakeSaveScene();
            p->saveScene->page = newPage;
            p->saveScene->cursor = 3;
            const gametest::FreshTrail stepTrail(std::to_string(suspend) + "-" + std::to_string(n));
            const std::string trailBefore = Trail();
            win32::StartFileSeam();
            win32::FailFileCall(n, EIO, true);
            const bool ok = p->saveScene->SaveSaveData(*p->saveRecord, suspend);
            finished = ok && win32::FileCallCount() < n;
            win32::StopFileSeam();
            if (!ok) {
                // The failure's trail line says what the system said.
                const std::string added = Trail().substr(trailBefore.size());
                const std::size_t line = added.find("SaveLoadGamanState::SaveSaveData");
                ASSERT_NE(line, std::string::npos) << "call " << n;
                EXPECT_NE(added.find(ioError, line), std::string::npos) << "call " << n << ": " << added;
                // A temporary file it names is followed by the slot file it stands for.
                const std::size_t temporary = added.find(".tmp", line);
                if (temporary != std::string::npos && added.find("csv", line) < temporary) {
                    EXPECT_NE(added.find(".tmp stands for ", line), std::string::npos) << "call " << n << ": " << added;
                }
            }
            p->DeleteSaveScene();
            RecoverStagedSaves(gDataFolder + "savedata\\");
            const std::vector<std::string> now = read(slot);
            ASSERT_TRUE(now == oldFiles || now == newFiles) << "stopped at call " << n;
            (now == oldFiles ? sawOld : sawNew)++;
            // No leftovers of the staged save.
            for (const auto& entry : fs::directory_iterator(dir)) {
                ASSERT_EQ(entry.path().filename().string().rfind("csv", 0), std::string::npos)
                    << entry.path().filename() << " after call " << n;
            }
            // Back to the old slot for the next call.
            p->money = 100;
            ASSERT_TRUE(Save(*p, suspend));
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(sawOld, 10);
        EXPECT_GT(sawNew, 1);
    }
    SaveData r;
    EXPECT_EQ(Load(3, r), LOAD_OK);
    EXPECT_EQ(r.play->money, 100);
    Release(r);
    gDataFolder = folder_.string() + "/";
    fs::remove_all(base);
}

} // namespace

namespace {

// A save made on the team screens (story mode 13), taken over as a continued
// game or a resume alike: the chapter stays and its text starts again at
// "LOADSTART"; until the screens run, they end as when the player leaves them.
TEST_F(SaveFilesTest, ASaveFromTheTeamScreensComesBackToTheSameChapter)
{
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume);
        auto p = Campaign();
        p->mode = PLAY_TEAM;
        ASSERT_TRUE(Save(*p, false, 0, 4));
        p.reset();
        SaveData r;
        ASSERT_EQ(Load(4, r), LOAD_OK);
        PlayState* loaded = r.play;
        r.play = nullptr;
        loaded->StartFromSaveData(r, resume);
        EXPECT_EQ(loaded->chapter, 0);
        EXPECT_EQ(loaded->mode, PLAY_TEAM) << "the screens open again";
        ASSERT_NE(loaded->team, nullptr);
        EXPECT_EQ(loaded->team->screen, 0);
        EXPECT_FALSE(loaded->lines.empty());
        EXPECT_EQ(loaded->army.size(), 2u);
        // The army is the army list's living player units, not only the lineup.
        int living = 0;
        for (const Person* unit : loaded->army) living += unit->side == 0 && unit->HP > 0 ? 1 : 0;
        EXPECT_EQ(static_cast<int>(loaded->team->army->size()), living);
        delete loaded;
    }
}

} // namespace

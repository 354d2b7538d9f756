// Loading a save slot: a new story scene, map scene, units and items built from its files.
// (The files are written by SaveWrite.cpp; their records are in SaveRecords.h.)
//
// A loaded file is outside input: a text length is checked against what is
// left of the file before anything is allocated, nothing is reserved from a
// count read from a file, and a value outside its range reads as damage.
#include "campaign/SaveRecords.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "DxLib.h"
#include "Exlorn.h"
#include "stagedsave/SaveJournal.h"
#include "stagedsave/StagedSave.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"
#include "win32/System.h"

#include "battle/AttackState.h"
#include "campaign/PlayState.h"
#include "core/Actor.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Localization.h"
#include "core/SavePaths.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "stage/StageState.h"
#include "stage/Tougijou.h"

using namespace savefile;

namespace {

// Classes the units may have.
constexpr int kLastJob = JOB_COUNT - 1;
// Unit images: a map sheet id, with the battle sheet and the portrait after it.
constexpr int kFirstUnitImage = 10003;
constexpr int kLastUnitImage = 10270;

// ---- files ----

const char* const kUnitsDamaged = "セーブデータが不正です。キャラデータロードをスキップします"_sj;
const char* const kConvoyDamaged = "輸送隊データが不正です"_sj;
const char* const kLoadError = "ロードエラー"_sj;
const char* const kSupportDamaged = "セーブデータが不正です。支援データの残りをスキップします"_sj;
const char* const kFileDamaged = "セーブデータが壊れているため、ロードできません。"_sj;

// The ten files of a slot in the order a resume deletes them.
const char* const kSlotSuffixes[] = {"ge.dat",  "eng.dat", "itm.dat",      "other.dat",    "pp2.dat",
                                     "pp3.dat", "pp4.dat", "_data400.txt", "_data401.txt", "_data500.txt"};

// A whole file; false when it does not open or cannot be read (the last
// error then says which).
bool ReadFile(const std::string& path, std::string& out)
{
    out.clear();
    std::FILE* f = win32::OpenFile(path, "rb");
    if (f == nullptr) return false;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// An archive being read from a whole file in memory.
class Reader {
public:
    explicit Reader(const std::string& bytes) : stream_(bytes), ar_(MakeArchive()) {}
    ~Reader()
    {
        tLoadStream = nullptr;
        tLoadSize = 0;
    }
    InArchive& Archive() { return *ar_; }

private:
    std::unique_ptr<InArchive> MakeArchive()
    {
        // The archive reads its signature as a text of the length the file
        // gives, allocated before it is read: anything but the signature's own
        // length (after blanks, as the archive reads it) is refused first.
        const std::string& bytes = stream_.str();
        std::size_t at = 0;
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (bytes.compare(at, 2, "22") != 0 ||
            (at + 2 < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at + 2]))))
            throw Damaged("archive header");
        tLoadStream = &stream_;
        tLoadSize = bytes.size();
        return std::make_unique<InArchive>(stream_);
    }
    std::istringstream stream_;
    std::unique_ptr<InArchive> ar_;
};

// The archive lines are kept by hand: clang-format reads `ar & member;` as
// the declaration of a reference and would write `ar& member;`.
// clang-format off
template <class T>
T Read(InArchive& ar)
{
    T value{};
    ar & value;
    return value;
}
// clang-format on

bool DeleteQuietly(const std::string& path)
{
    return DeleteFileA(path.c_str()) != FALSE || GetLastError() == ERROR_FILE_NOT_FOUND ||
           GetLastError() == ERROR_PATH_NOT_FOUND;
}

// ---- loading ----

// What a load has built so far, deleted when the load is refused.
struct Loading {
    SaveData& record;
    int slot;

    std::string Name(const char* suffix) const { return std::to_string(slot) + suffix; }

    void DeleteBuilt()
    {
        for (Person* unit : record.units) delete unit;
        record.units.clear();
        std::set<Item*> items;
        for (std::vector<Item*>& list : record.convoy) {
            items.insert(list.begin(), list.end());
            list.clear();
        }
        for (Item* item : items) delete item;
        delete record.play; // with its map scene and terrain model
        record.play = nullptr;
        record.stage = nullptr;
        record.reinforcements.clear();
        record.ClearHeader();
        for (int& v : record.campaign) v = 0;
    }
};

// A unit whose class, character or image lies outside the tables.
void CheckUnit(const Person& p)
{
    if (p.job < 0 || p.job > kLastJob) throw Damaged("class");
    if (p.charaId < 0 || p.charaId >= CHARA_COUNT) throw Damaged("character id");
    if (p.imageId < kFirstUnitImage || p.imageId > kLastUnitImage) throw Damaged("image id");
}

// 2. "ge.dat" into the record: its header, the globals, a new story scene
// and map scene. Raises on anything that does not read.
// clang-format off
void LoadGe(Loading& load, const std::string& bytes)
{
    SaveData& record = load.record;
    Reader reader(bytes);
    InArchive& ar = reader.Archive();
    ar & record;
    const int battleValue = Read<int>(ar);
    const int cameraX = Read<int>(ar);
    const int cameraY = Read<int>(ar);
    const unsigned zoom = Read<unsigned>(ar);
    const unsigned angle = Read<unsigned>(ar);

    record.play = new PlayState();
    PlayState& play = *record.play;
    ar & play;
    if (play.stage != nullptr) play.stage->WaitAllRangeThread();
    play.reservedText.clear();
    if (play.chapter == 30) play.chapter = 29;
    if (play.chapter < 0 || play.chapter >= PlayState::kChapters) throw Damaged("chapter");

    play.MakeMapScene();
    play.stage->SetShienkaiwaList(play.supportText);
    record.stage = play.stage;
    ar & *record.stage;

    unsigned arena = 0;
    try {
        ar & arena;
    } catch (const std::exception&) {
        arena = 0; // files of older saves end before it
    }

    gSavedBattleValue = battleValue;
    gCameraX = cameraX;
    gCameraY = cameraY;
    gCameraZoom = static_cast<int>(zoom);
    gCameraAngle = static_cast<int>(angle);
    gTougijouCount = static_cast<int>(arena);
}
// clang-format on

void ShowUnitsDamaged(const Loading& load, const std::string& why)
{
    Trail("SaveLoadGamanState::LoadSaveData: " + load.Name("pp2.dat") + ": " + why +
          "; the units from there on are skipped");
    MessageBoxA(nullptr, Translate(kUnitsDamaged).c_str(), Translate(kLoadError).c_str(), MB_OK);
}

// 3. The units with their items and weapon levels. Returns the remembered
// equipped index of the units of class 29.
// clang-format off
int LoadUnits(Loading& load, const std::string& bytes)
{
    SaveData& record = load.record;
    int remembered = -1;
    if (record.unitCount <= 0) return remembered;
    Person* unit = nullptr;
    Item* item = nullptr;
    try {
        Reader reader(bytes);
        InArchive& ar = reader.Archive();
        for (int n = 0; n < record.unitCount; ++n) {
            unit = new Person();
            ar & *unit;
            CheckUnit(*unit);
            unit->spareSpeed = 0.2;
            const int count = Read<int>(ar);
            for (int k = 0; k < count; ++k) {
                item = new Item(0, "", 0, 0, 0, 0);
                ar & *item;
                if (item->name.empty()) {
                    Item* rebuilt = new Item(item->code);
                    delete item;
                    item = rebuilt;
                }
                unit->AddItem(item);
                item = nullptr;
            }
            const int equipped = Read<int>(ar);
            for (int k = 0; k < 6; ++k) {
                Unsigned(ar, unit->weaponLevels[k]);
                Unsigned(ar, unit->weaponExp[k]);
            }
            if (equipped >= 0 && unit->job != JOB_COMMAND) {
                if (static_cast<std::size_t>(equipped) >= unit->items.size()) throw Damaged("equipped index");
                Item* chosen = unit->items[static_cast<std::size_t>(equipped)];
                if (unit->CanEquip(chosen)) unit->equipped = chosen;
            } else if (unit->job == JOB_COMMAND) {
                remembered = equipped;
            }
            if (unit->charaId == 10) unit->charaId = CHARA_SPECIAL;
            unit->SetImage(PersonImages, unit->imageId);
            unit->framesPerCell = 15;
            unit->cellCount = 4;
            unit->SetImgSize();
            record.units.push_back(unit);
            unit = nullptr;
        }
    } catch (const std::exception& e) {
        delete item;
        delete unit;
        ShowUnitsDamaged(load, e.what());
    } catch (CExlorn* e) {
        delete e;
        delete item;
        delete unit;
        ShowUnitsDamaged(load, "the unit could not be built");
    }
    return remembered;
}
// clang-format on

// Whether linking unit to form would make the forms loop.
bool MakesCycle(const Person* unit, const Person* form)
{
    std::set<const Person*> seen{unit};
    for (const Person* p = form; p != nullptr; p = p->transformLink) {
        if (!seen.insert(p).second) return true;
    }
    return false;
}

// 4. Temporary resistance, the form taken and its turns.
void LoadForms(Loading& load, const std::string& bytes, int remembered)
{
    std::vector<Person*>& units = load.record.units;
    std::unique_ptr<Reader> reader;
    bool readable = true;
    try {
        reader = std::make_unique<Reader>(bytes);
    } catch (const std::exception&) {
        readable = false;
    }
    for (Person* unit : units) {
        int values[3] = {0, 201, 0};
        if (readable) {
            try {
                for (int& v : values) v = Read<int>(reader->Archive());
            } catch (const std::exception&) {
                readable = false;
                values[0] = 0;
                values[1] = 201;
                values[2] = 0;
            }
        }
        unit->resistanceBonus = values[0];
        unit->copiedCharaId = values[1];
        if (values[1] == 201) continue;
        Person* form = nullptr;
        for (Person* other : units) {
            if (other->charaId == values[1]) {
                form = other;
                break;
            }
        }
        if (form == nullptr) continue;
        if (MakesCycle(unit, form)) {
            Trail("SaveLoadGamanState::LoadSaveData: " + load.Name("pp3.dat") + ": the form of character " +
                  std::to_string(unit->charaId) + " would lead back to itself; no form taken");
            continue;
        }
        unit->transformLink = form;
        unit->copiedCharaId = form->charaId;
        unit->transformTurns = values[2];
        const unsigned maximum = unit->GetMaxHP();
        if (unit->HP > maximum) {
            unit->HP = maximum;
            unit->shownHP = maximum;
            unit->fadeOut = 0;
            unit->deathChapter = -1;
            unit->gone = 0;
        }
        if (remembered >= 0 && static_cast<std::size_t>(remembered) < unit->items.size()) {
            Item* chosen = unit->items[static_cast<std::size_t>(remembered)];
            if (unit->CanEquip(chosen)) unit->equipped = chosen;
        }
    }
    if (!readable && !units.empty()) {
        Trail("SaveLoadGamanState::LoadSaveData: " + load.Name("pp3.dat") +
              ": a value did not read; the units from there on keep no form");
    }
}

// 5. The first two strike counters.
void LoadCounters(Loading& load, const std::string& bytes)
{
    try {
        Reader reader(bytes);
        for (Person* unit : load.record.units) {
            const int made = Read<int>(reader.Archive());
            const int missed = Read<int>(reader.Archive());
            unit->strikeCounters[0] = made;
            unit->strikeCounters[1] = missed;
        }
    } catch (const std::exception&) {
        if (!load.record.units.empty()) {
            Trail("SaveLoadGamanState::LoadSaveData: " + load.Name("pp4.dat") +
                  ": a value did not read; the strike counters from there on are 0");
        }
    }
}

// 6. The reinforcement entries; raises when one does not read.
void LoadEngun(Loading& load, const std::string& bytes)
{
    Reader reader(bytes);
    const int count = Read<int>(reader.Archive());
    for (int n = 0; n < count; ++n) {
        Engun entry;
        reader.Archive() & entry;
        entry.x = -1;
        entry.y = -1;
        load.record.reinforcements.push_back(entry);
    }
}

// 7. The convoy.
void LoadConvoy(Loading& load, const std::string& bytes)
{
    SaveData& record = load.record;
    if (record.convoyCount <= 0) return;
    Item* item = nullptr;
    try {
        Reader reader(bytes);
        for (int n = 0; n < record.convoyCount; ++n) {
            item = new Item(0, "", 0, 0, 0, 0);
            reader.Archive() & *item;
            if (item->name.empty()) {
                delete item;
            } else {
                const int list =
                    item->kind >= 0 && item->kind < SaveData::kConvoyLists ? item->kind : Item::kNoWeaponKind;
                record.convoy[list].push_back(item);
            }
            item = nullptr;
        }
    } catch (const std::exception& e) {
        delete item;
        Trail("SaveLoadGamanState::LoadSaveData: " + load.Name("itm.dat") + ": " + e.what() +
              "; the convoy items from there on are skipped");
        MessageBoxA(nullptr, Translate(kConvoyDamaged).c_str(), "LOADERROR", MB_OK);
    }
}

// 8. The campaign array; raises when its first four blocks do not read.
// clang-format off
void LoadCampaign(Loading& load, const std::string& bytes)
{
    int values[SaveData::kCampaignValues] = {};
    Reader reader(bytes);
    InArchive& ar = reader.Archive();
    for (int i = SaveData::kFlagsAt; i < SaveData::kEventDoneAt; ++i) ar & values[i];
    for (int i = SaveData::kChapterFramesAt; i < SaveData::kChapterTurnsAt; ++i) Unsigned(ar, values[i]);
    for (int i = SaveData::kEventDoneAt; i < SaveData::kChapterFramesAt; ++i) ar & values[i];
    int i = SaveData::kChapterTurnsAt;
    try {
        for (; i < SaveData::kCampaignValues; ++i) Unsigned(ar, values[i]);
    } catch (const std::exception&) {
        // The last block ends early: the values before stay.
    }
    for (int k = 0; k < i; ++k) load.record.campaign[k] = values[k];
}
// clang-format on

// 10. The map changes of a suspended battle, applied again.
void LoadMapChanges(Loading& load)
{
    StageState* stage = load.record.stage;
    if (stage == nullptr || stage->Terrain() == nullptr) return;
    std::string text;
    if (!ReadFile(SlotFilePath(load.slot, "_data500.txt"), text)) return;
    if (!stage->Terrain()->LoadMasChanges(text)) {
        Trail("SaveLoadGamanState::LoadSaveData: " + load.Name("_data500.txt") +
              ": a change did not read; the changes from there on are not applied");
    }
}

// A support file cut short or damaged: the values from there on load as 0,
// which the player is told, as of the units and the convoy.
void ShowSupportDamaged(const std::string& damaged)
{
    Trail("SaveLoadGamanState::LoadSaveData: " + damaged + "; the support values from there on load as 0");
    MessageBoxA(nullptr, Translate(kSupportDamaged).c_str(), Translate(kLoadError).c_str(), MB_OK);
}

void Refuse(Loading& load, const char* suffix, const std::string& why)
{
    load.DeleteBuilt();
    const std::string name = load.Name(suffix);
    Trail("SaveLoadGamanState::LoadSaveData: " + name + ": " + why + "; the load is refused");
    const std::string text = Translate(kFileDamaged) + "\n" + name;
    MessageBoxA(nullptr, text.c_str(), Translate(kLoadError).c_str(), MB_OK);
}

// Steps 1 to 10.
int LoadSlot(SaveData& record, int slot)
{
    Loading load{record, slot};
    const char* step = "ge.dat";
    try {
        // 1. - 2.
        std::string bytes;
        const bool haveGe = ReadFile(SlotFilePath(slot, "ge.dat"), bytes);
        if (haveGe) LoadGe(load, bytes);

        // 3. - 5.
        step = "pp2.dat";
        int remembered = -1;
        const std::string units = SlotFilePath(slot, "pp2.dat");
        if (ReadFile(units, bytes)) {
            remembered = LoadUnits(load, bytes);
        } else if (record.unitCount > 0 && GetFileAttributesA(units.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // A missing file is skipped like the others; one that is there and
            // does not read is damage.
            ShowUnitsDamaged(load, "the file does not read");
        }
        if (ReadFile(SlotFilePath(slot, "pp3.dat"), bytes)) LoadForms(load, bytes, remembered);
        if (ReadFile(SlotFilePath(slot, "pp4.dat"), bytes)) LoadCounters(load, bytes);

        // 6. - 8.
        step = "eng.dat";
        if (ReadFile(SlotFilePath(slot, "eng.dat"), bytes)) LoadEngun(load, bytes);
        step = "itm.dat";
        if (ReadFile(SlotFilePath(slot, "itm.dat"), bytes)) LoadConvoy(load, bytes);
        step = "other.dat";
        if (ReadFile(SlotFilePath(slot, "other.dat"), bytes)) LoadCampaign(load, bytes);

        // 9. - 10.
        step = "_data400.txt";
        if (record.play != nullptr && record.play->supportTable != nullptr) {
            std::string damaged;
            record.play->supportTable->LoadSaveFile(slot, &damaged);
            if (!damaged.empty()) ShowSupportDamaged(damaged);
        }
        step = "_data500.txt";
        LoadMapChanges(load);
        return record.play != nullptr ? LOAD_OK : LOAD_EMPTY;
    } catch (CExlorn* e) {
        delete e;
        Refuse(load, step, "the story scene could not be built");
    } catch (const std::bad_alloc&) {
        Refuse(load, step, "out of memory");
    } catch (const std::exception& e) {
        Refuse(load, step, e.what());
    }
    return LOAD_REFUSED;
}

} // namespace

// ---- the scene's operations ----

int ReadSlotHeader(SaveData& record, int slot)
{
    record.ClearHeader();
    const std::string path = SlotFilePath(slot, "ge.dat");
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        const DWORD error = GetLastError();
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return SLOT_UNREADABLE;
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SLOT_EMPTY : SLOT_UNREADABLE;
    }
    try {
        Reader reader(bytes);
        reader.Archive() & record;
        return SLOT_READABLE;
    } catch (const std::exception&) {
        record.ClearHeader();
        return SLOT_UNREADABLE;
    }
}

int SaveLoadGamanState::LoadSaveData(SaveData& recordArg, int slot, bool headerOnly)
{
    if (headerOnly) return ReadSlotHeader(recordArg, slot);
    const int result = LoadSlot(recordArg, slot);
    // 11. A resumed suspend save is gone, whatever it held.
    if (slot == kSuspendSlot) {
        for (const char* suffix : kSlotSuffixes) {
            const std::string path = SlotFilePath(slot, suffix);
            if (!DeleteQuietly(path)) Trail("SaveLoadGamanState::LoadSaveData: cannot delete " + path);
        }
    }
    static const char* const kNames[] = {"ok", "empty", "refused"};
    trace::Line("load " + std::to_string(slot) + " " + kNames[result]);
    return result;
}

// ---- the scene ----

SaveLoadGamanState::SaveLoadGamanState()
{
    SetUpBase(16, STATE_SAVELOAD);
    LoadSlotCursor();
}

SaveLoadGamanState::~SaveLoadGamanState() = default;

void SaveLoadGamanState::LoadSlotCursor()
{
    cursor = 0;
    page = -1;
    std::string bytes;
    if (!ReadFile(SlotCursorFilePath(), bytes)) return;
    try {
        Reader reader(bytes);
        const int readPage = Read<int>(reader.Archive());
        const int readCursor = Read<int>(reader.Archive());
        const bool onList = readPage == -1 && readCursor >= 0 && readCursor <= kPages;
        const bool inGrid = readPage >= 0 && readPage < kPages && readCursor >= 0 && readCursor < kSlotsPerPage;
        if (onList || inGrid) {
            page = readPage;
            cursor = readCursor;
        }
    } catch (const std::exception&) {
        // Missing values: the page list.
    }
}

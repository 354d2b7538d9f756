// Writing a save slot: all of its files or none, through a staged save.
#include "campaign/SaveRecords.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DxLib.h"
#include "stagedsave/SaveJournal.h"
#include "stagedsave/StagedSave.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"
#include "win32/System.h"

#include "battle/AttackState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Localization.h"
#include "core/SavePaths.h"
#include "core/Trace.h"
#include "rules/MapState.h"
#include "stage/Tougijou.h"

using namespace savefile;

namespace {

const char* const kSaveFailed =
    "セーブに失敗しました。もう一度試してください。もしセーブ不可能な場合は次のセーブ機会時にお試しください。"_sj;

// Writes a whole staged file of the save.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = win32::OpenFile(path, "w");
    if (f == nullptr) {
        // Copied at once, before building the message can change errno.
        const int error = errno;
        throw SaveError("Cannot open staged save data", SystemReason(path, error));
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Flushing before the close brings out a failed write of buffered bytes while its own error
    // code can still be read.
    const bool flushed = written && std::fflush(f) == 0 && std::ferror(f) == 0;
    int error = written && flushed ? 0 : errno;
    // Closes the file even after a failed write, so the handle is not leaked. The first error is
    // the one kept; the code from closing is used only when nothing failed before.
    const bool closed = std::fclose(f) == 0;
    if (error == 0 && !closed) error = errno;
    if (!closed || !written || !flushed) throw SaveError("Cannot finish staged save data", SystemReason(path, error));
}

// One archive of the slot: its staged file gets what body writes.
template <class Body>
void WriteArchive(StagedSave& staged, int slot, const char* suffix, Body&& body)
{
    // The bytes go to the path AddFile returns, not to the slot's own file, which is replaced only
    // by the commit at the end of WriteSlot.
    const std::string path = staged.AddFile(SlotFilePath(slot, suffix));
    std::ostringstream os;
    {
        // The inner block ends the archive before the text is taken, since a Boost archive may
        // finish its output in its destructor. If body throws, no file is written.
        OutArchive ar(os);
        body(ar);
    }
    WriteFile(path, os.str());
}

std::string DateText()
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char buffer[128];
    if (gLanguage == 1) {
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    } else {
        std::snprintf(buffer, sizeof buffer, "%d%s%d%s%d%s%d%s%d%s", t.wYear, "年"_sj, t.wMonth, "月"_sj, t.wDay,
                      "日　"_sj, t.wHour, "時"_sj, t.wMinute, "分"_sj);
    }
    return buffer;
}

// ---- saving ----

// The archive lines are kept by hand: clang-format reads `ar & member;` as
// the declaration of a reference and would write `ar& member;`.
// clang-format off
void WriteSlot(SaveLoadGamanState& scene, SaveData& record, bool suspend, StagedSave& staged)
{
    // 2. - 3.
    if (record.stage != nullptr) record.stage->WaitAllRangeThread();
    // Set before the record is archived, so the file carries the new date. SaveSaveData puts the
    // old one back if the save fails.
    record.date = DateText();

    // 4. The page and cursor of this scene, replaced with the slot's files
    // as one group.
    {
        std::ostringstream os;
        {
            OutArchive ar(os);
            ar & scene.page;
            ar & scene.cursor;
        }
        WriteFile(staged.AddFile(SlotCursorFilePath()), os.str());
    }

    // 5.
    const int slot = suspend ? SaveLoadGamanState::kSuspendSlot
                             : scene.page * SaveLoadGamanState::kSlotsPerPage + scene.cursor;

    // 6. The archives.
    std::vector<Person*> units;
    // Null entries are dropped once, here, so that the three pp files hold the same units in the
    // same order. The later two carry no id, so their values belong to a unit by position alone.
    for (Person* unit : record.units) {
        if (unit != nullptr) units.push_back(unit);
    }
    // A text archive holds values without names, so the order of these lines is the file format;
    // moving or adding one makes existing saves unreadable.
    WriteArchive(staged, slot, "ge.dat", [&](OutArchive& ar) {
        ar & record;
        ar & gSavedBattleValue;
        ar & gCameraX;
        ar & gCameraY;
        Unsigned(ar, gCameraZoom);
        Unsigned(ar, gCameraAngle);
        // Thrown while the archive is still only in memory, so this file is not written and the
        // whole save is given up.
        if (record.play == nullptr || record.stage == nullptr) throw std::runtime_error("No story scene to save");
        ar & *record.play;
        ar & *record.stage;
        Unsigned(ar, gTougijouCount);
    });
    WriteArchive(staged, slot, "pp2.dat", [&](OutArchive& ar) {
        for (Person* unit : units) {
            ar & *unit;
            // Counts the items that will really be written, as a reader needs the number before
            // the first item.
            int count = 0;
            for (Item* item : unit->items) count += item != nullptr ? 1 : 0;
            ar & count;
            // The equipped item is stored as its place among the written items, not among the
            // slots: with A, an empty slot and B, an equipped B gets 1. It stays -1 when none
            // matches.
            int equipped = -1;
            int index = 0;
            for (Item* item : unit->items) {
                if (item == nullptr) continue;
                if (item == unit->equipped) equipped = index;
                ar & *item;
                ++index;
            }
            ar & equipped;
            for (int k = 0; k < 6; ++k) {
                Unsigned(ar, unit->weaponLevels[k]);
                Unsigned(ar, unit->weaponExp[k]);
            }
        }
    });
    WriteArchive(staged, slot, "pp3.dat", [&](OutArchive& ar) {
        for (Person* unit : units) {
            ar & unit->resistanceBonus;
            ar & unit->copiedCharaId;
            ar & unit->transformTurns;
        }
    });
    WriteArchive(staged, slot, "pp4.dat", [&](OutArchive& ar) {
        for (Person* unit : units) {
            ar & unit->strikeCounters[0];
            ar & unit->strikeCounters[1];
        }
    });
    WriteArchive(staged, slot, "eng.dat", [&](OutArchive& ar) {
        int count = static_cast<int>(record.reinforcements.size());
        ar & count;
        for (Engun& entry : record.reinforcements) ar & entry;
    });
    WriteArchive(staged, slot, "itm.dat", [&](OutArchive& ar) {
        // The lists follow each other without a count or a mark between them; convoyCount is
        // written with the record in ge.dat.
        for (std::vector<Item*>& list : record.convoy) {
            for (Item* item : list) {
                if (item != nullptr) ar & *item;
            }
        }
    });
    WriteArchive(staged, slot, "other.dat", [&](OutArchive& ar) {
        int* a = record.campaign;
        // The file order differs from the order in the array: the chapter frames are written ahead
        // of the event values that precede them in memory. The frames and turns pass through an
        // unsigned value, the other two ranges do not.
        for (int i = SaveData::kFlagsAt; i < SaveData::kEventDoneAt; ++i) ar & a[i];
        for (int i = SaveData::kChapterFramesAt; i < SaveData::kChapterTurnsAt; ++i) Unsigned(ar, a[i]);
        for (int i = SaveData::kEventDoneAt; i < SaveData::kChapterFramesAt; ++i) ar & a[i];
        for (int i = SaveData::kChapterTurnsAt; i < SaveData::kCampaignValues; ++i) Unsigned(ar, a[i]);
    });

    // 7. The support table.
    const std::string points = staged.AddFile(SlotFilePath(slot, "_data400.txt"));
    const std::string levels = staged.AddFile(SlotFilePath(slot, "_data401.txt"));
    // Cleared first, so that a failure which sets no error code is not reported with one left from
    // an earlier call.
    errno = 0;
    if (record.play == nullptr || record.play->supportTable == nullptr ||
        !record.play->supportTable->SaveFile(slot, points, levels)) {
        const int error = errno;
        throw SaveError("Cannot write support save data", SystemReason(points + ", " + levels, error));
    }

    // 8. The map changes of a suspended battle.
    if (suspend) {
        const std::string changes = staged.AddFile(SlotFilePath(slot, "_data500.txt"));
        errno = 0;
        if (record.stage == nullptr || record.stage->Terrain() == nullptr ||
            !record.stage->Terrain()->SaveMasChanges(slot, changes)) {
            const int error = errno;
            throw SaveError("Cannot write map save data", SystemReason(changes, error));
        }
    }

    // 9.
    staged.Commit();
}
// clang-format on

} // namespace

// Returns true only after the commit. Failures of the writing do not leave as exceptions: they
// become a text in `why`, which is logged, and the player gets a message box.
bool SaveLoadGamanState::SaveSaveData(SaveData& recordArg, bool suspend)
{
    // The same sum as in WriteSlot, used here for the log lines only; the two must stay alike or
    // the log names the wrong slot.
    const int slot = suspend ? kSuspendSlot : page * kSlotsPerPage + cursor;
    const std::string kept = recordArg.date;
    std::string why;
    // The temporary files of the save, each with the slot file it stands for.
    std::vector<std::pair<std::string, std::string>> standsFor;
    try {
        StagedSave staged;
        try {
            WriteSlot(*this, recordArg, suspend, staged);
        } catch (...) {
            // The names are gathered here because staged is destroyed as soon as the exception
            // leaves the outer try block. The bare throw then passes the same exception on to the
            // handlers below.
            for (const StagedSaveEntry& e : staged.Entries())
                standsFor.emplace_back(savejournal::NameOf(e.staged), savejournal::NameOf(e.target));
            throw;
        }
    } catch (CExlorn* e) {
        // This exception is thrown as a pointer, so the handler has to delete it.
        delete e;
        why = "a story scene could not be saved";
    } catch (const SaveError& e) {
        why = e.what();
        if (!e.Reason().empty()) why += " (" + e.Reason() + ")";
    } catch (const std::exception& e) {
        why = e.what();
        // An empty `why` means success further down, so a failure without a text must be given
        // one.
        if (why.empty()) why = "failure";
    } catch (...) {
        why = "unknown failure";
    }
    if (why.empty()) {
        trace::Line("save " + std::to_string(slot) + " ok");
        return true;
    }
    // Takes back the date set by WriteSlot, so the record in memory does not claim a save that
    // failed.
    recordArg.date = kept;
    // A temporary file named in the failure is followed by its slot file.
    for (const auto& [temporary, file] : standsFor) {
        if (why.find(temporary) != std::string::npos) why += "; " + temporary + " stands for " + file;
    }
    Trail("SaveLoadGamanState::SaveSaveData: slot " + std::to_string(slot) + ": " + why);
    MessageBoxA(nullptr, Translate(kSaveFailed).c_str(), "ERROR", MB_OK);
    trace::Line("save " + std::to_string(slot) + " fail");
    return false;
}

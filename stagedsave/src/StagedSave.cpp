// All-or-nothing replacement of a group of files through temporary names and a journal.
#include "stagedsave/StagedSave.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "stagedsave/SaveJournal.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace {

const char kCannotCreate[] = "Cannot create a staged save file";
const char kTargetIsFolder[] = "A save target is a directory";
const char kCannotBackUp[] = "Cannot back up an existing save file";
const char kCannotInspect[] = "Cannot inspect the existing save file";
const char kCannotInstall[] = "Cannot install a staged save file";
const char kRollbackFailed[] = "Save rollback failed; original backup files were retained";

bool Missing(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool Present(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A write-through move that failed may have moved the name and failed only to
// make it durable: then the source is gone and the destination is there.
bool MovedAnyway(const std::string& from, const std::string& to) { return Missing(from) && Present(to); }

// Journals of earlier commits in folder that no process holds any more: one
// whose rollback failed would undo, at the next start, a later save of the
// same files, so it is settled before another commit begins. Raises when the
// folder cannot be listed whole or a journal remains that could not be
// settled: the commit must not go on.
void SettleEarlierJournals(const std::string& folder, const std::function<void(const char*, const std::string&)>& fail)
{
    std::vector<std::string> names;
    if (!win32::ListFolder(folder, names)) {
        const int error = errno;
        fail(kCannotInspect, "cannot list the folder " + SystemReason(folder, error));
    }
    std::vector<std::string> notes;
    std::string unsettled;
    for (const std::string& name : names) {
        if (!savejournal::IsJournalFileName(name)) continue;
        const savejournal::Result r = savejournal::Resolve(folder, name);
        if (!r.note.empty()) notes.push_back(r.note);
        if (r.outcome == savejournal::Outcome::Kept || r.outcome == savejournal::Outcome::Unreadable) unsettled = name;
    }
    if (!notes.empty()) savejournal::WriteTrailLine(folder, notes);
    if (!unsettled.empty()) fail(kRollbackFailed, "the earlier save's journal " + unsettled + " could not be settled");
}

} // namespace

std::string SystemReason(const std::string& path, int error)
{
    if (error == 0) return path;
    return path + ": " + std::generic_category().message(error);
}

std::string CreateStagedSaveFile(const std::string& target)
{
    const std::string folder = savejournal::FolderOf(target);
    char path[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "csv", 0, path) == 0) {
        const int error = errno;
        throw SaveError(kCannotCreate, "in " + SystemReason(folder, error));
    }
    return path;
}

std::string StagedSave::AddFile(const std::string& target)
{
    if (!folderLock_.IsOpen()) {
        const std::string folder = savejournal::FolderOf(target);
        if (!savejournal::LockFolder(folder, folderLock_)) {
            const int error = errno;
            throw SaveError(kCannotCreate, error == EWOULDBLOCK
                                               ? "another copy of the game held the folder " + folder
                                               : "cannot lock the folder " + SystemReason(folder, error));
        }
    }
    std::string staged = CreateStagedSaveFile(target);
    try {
        entries_.push_back(StagedSaveEntry{target, staged, std::string(), 0, 0});
    } catch (...) {
        DeleteFileA(staged.c_str());
        throw;
    }
    return staged;
}

void StagedSave::Fail(const char* text, const std::string& reason)
{
    if (Rollback()) throw SaveError(text, reason);
    throw SaveError(kRollbackFailed, std::string(text) + ": " + reason + "; restoring the old files failed too");
}

void StagedSave::Commit()
{
    if (committed_ || entries_.empty()) {
        committed_ = 1;
        return;
    }
    Prepare();
    WriteJournal();
    Install();
    MarkCommitted();

    committed_ = 1;
    // The journal now says the new files stand: what is left is only tidying.
    for (StagedSaveEntry& e : entries_) {
        if (e.backedUp && DeleteFileA(e.backup.c_str())) e.backedUp = 0;
    }
    if (DeleteFileA(journalPath_.c_str())) journalPath_.clear();
    if (journal_.IsOpen()) journal_.Close();
}

// Everything that can fail before a file moves: earlier journals settled, the
// staged files on disk, the targets inspected and their backup names chosen.
void StagedSave::Prepare()
{
    const std::string folder = savejournal::FolderOf(entries_.front().target);
    SettleEarlierJournals(folder, [this](const char* text, const std::string& reason) { Fail(text, reason); });

    for (const StagedSaveEntry& e : entries_) {
        win32::File staged;
        if (!staged.Open(e.staged, O_RDONLY) || !staged.Sync() || !staged.Close()) {
            const int error = errno;
            Fail(kCannotInstall, SystemReason(e.staged, error));
        }
    }

    backupNames_.assign(entries_.size(), std::string());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const StagedSaveEntry& e = entries_[i];
        const DWORD attributes = GetFileAttributesA(e.target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const int error = errno;
            if (GetLastError() != ERROR_FILE_NOT_FOUND) Fail(kCannotInspect, SystemReason(e.target, error));
            continue; // a missing target needs no backup
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(kTargetIsFolder, SystemReason(e.target, EISDIR));
        // Beside its staged file, and made only by moving the target there:
        // a backup that exists always holds the old file.
        backupNames_[i] = savejournal::WithSuffix(e.staged, ".bak");
    }
}

// The journal beside the first target, durable (with its folder) before any
// move; the lock on it tells a starting game that this save is still running.
void StagedSave::WriteJournal()
{
    const std::string folder = savejournal::FolderOf(entries_.front().target);
    std::vector<savejournal::Entry> lines;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const StagedSaveEntry& e = entries_[i];
        // Files of this folder by name; a file elsewhere by its path, which
        // recovery will not follow.
        const bool here = savejournal::FolderOf(e.target) == folder;
        auto name = [&](const std::string& path) { return here ? savejournal::NameOf(path) : path; };
        lines.push_back(savejournal::Entry{!backupNames_[i].empty(), name(e.target), name(e.staged),
                                           backupNames_[i].empty() ? std::string() : name(backupNames_[i])});
    }
    const std::string text = savejournal::Compose(lines, stateOffset_);
    journalPath_ = savejournal::WithSuffix(entries_.front().staged, ".jnl");
    if (!journal_.Open(journalPath_, O_RDWR | O_CREAT | O_EXCL)) {
        const int error = errno;
        const std::string path = journalPath_;
        journalPath_.clear();
        Fail(kCannotCreate, SystemReason(path, error));
    }
    if (!journal_.Lock() || !journal_.Write(text.data(), text.size()) || !journal_.Sync()) {
        const int error = errno;
        Fail(kCannotCreate, SystemReason(journalPath_, error));
    }
    if (!win32::SyncFolder(folder)) {
        const int error = errno;
        Fail(kCannotCreate, SystemReason(folder, error));
    }
}

void StagedSave::Install()
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        StagedSaveEntry& e = entries_[i];
        if (!backupNames_[i].empty()) {
            const std::string& backup = backupNames_[i];
            if (!MoveFileExA(e.target.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH)) {
                const int error = errno;
                if (MovedAnyway(e.target, backup)) {
                    e.backup = backup;
                    e.backedUp = 1;
                }
                Fail(kCannotBackUp, SystemReason(e.target, error));
            }
            e.backup = backup;
            e.backedUp = 1;
        }
        if (!MoveFileExA(e.staged.c_str(), e.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            const int error = errno;
            if (MovedAnyway(e.staged, e.target)) e.installed = 1;
            Fail(kCannotInstall, SystemReason(e.target, error));
        }
        e.installed = 1;
    }
}

// The state word overwritten in place and made durable: from here on a crash
// keeps the new files.
void StagedSave::MarkCommitted()
{
    markWritten_ = true;
    if (!journal_.WriteAt(stateOffset_, savejournal::kCommitted, savejournal::kStateLength) || !journal_.Sync()) {
        const int error = errno;
        Fail(kCannotInstall, SystemReason(journalPath_, error));
    }
}

bool StagedSave::Rollback()
{
    if (markWritten_) {
        // The committed mark may be on disk: take it back before any file moves,
        // or a crash during the rollback would keep a mixed group.
        if (!journal_.IsOpen() || !journal_.WriteAt(stateOffset_, savejournal::kPending, savejournal::kStateLength) ||
            !journal_.Sync()) {
            return false;
        }
        markWritten_ = false;
    }
    bool result = true;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        StagedSaveEntry& e = *it;
        if (e.installed) {
            if (!DeleteFileA(e.target.c_str())) {
                result = false;
                continue; // its backup stays where it is
            }
            e.installed = 0;
        }
        if (e.backedUp) {
            if (MoveFileExA(e.backup.c_str(), e.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
                e.backedUp = 0;
            } else {
                if (MovedAnyway(e.backup, e.target)) e.backedUp = 0;
                result = false;
            }
        }
    }
    return FinishJournal(result);
}

// After a rollback: a journal goes only once the restored state is on disk;
// otherwise it stays (and is unlocked when this object ends) so that the next
// start finishes the restore.
bool StagedSave::FinishJournal(bool restored)
{
    if (journalPath_.empty()) return restored;
    if (restored) {
        std::vector<std::string> folders;
        for (const StagedSaveEntry& e : entries_) {
            const std::string folder = savejournal::FolderOf(e.target);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
        for (const std::string& folder : folders) {
            if (!win32::SyncFolder(folder)) restored = false;
        }
    }
    if (restored && DeleteFileA(journalPath_.c_str())) {
        journalPath_.clear();
        journal_.Close();
    }
    return restored;
}

StagedSave::~StagedSave()
{
    if (!committed_) Rollback();
    for (const StagedSaveEntry& e : entries_) {
        DeleteFileA(e.staged.c_str());
        if (!e.backup.empty() && (committed_ || !e.backedUp)) DeleteFileA(e.backup.c_str());
    }
    entries_.clear();
    if (journal_.IsOpen()) journal_.Close();
}

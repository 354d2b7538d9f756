// All-or-nothing replacement of a group of files (a save slot): each new file
// is written under a temporary name beside its target, and only the commit
// puts them in place, keeping the old files aside until every one is in.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "win32/Files.h"

struct StagedSaveEntry {
    std::string target;          // final path of the file
    std::string staged;          // temporary file that receives the new contents
    std::string backup;          // where the old target was moved; empty until then
    unsigned char installed = 0; // 1 once the staged file is on the target
    unsigned char backedUp = 0;  // 1 while the old target lies at the backup path
};

// A failure of a save: what() is one of the fixed texts of the save files and
// the staged save; Reason() tells what the system said and of which file
// (empty when no system call failed).
class SaveError : public std::runtime_error {
public:
    SaveError(const char* text, std::string reason) : std::runtime_error(text), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// "<path>: <the system's text for error>", or "<path>" when error is 0.
std::string SystemReason(const std::string& path, int error);

// A new, empty file with a unique name ("csv<hex>.tmp") in the target's folder
// ("." when the target has no folder part). Raises "Cannot create a staged
// save file".
std::string CreateStagedSaveFile(const std::string& target);

// Raises SaveError with one of the texts of StagedSave.cpp. Lives on
// the stack of the save sequence; main thread only.
class StagedSave {
public:
    StagedSave() = default;
    // Rolls back when not committed, then deletes the temporary files; a
    // backup whose restore failed stays on disk.
    ~StagedSave();
    StagedSave(const StagedSave&) = delete;
    StagedSave& operator=(const StagedSave&) = delete;

    // The staged path to write the new contents of target to (written whole
    // and closed before Commit).
    std::string AddFile(const std::string& target);
    // Installs every staged file in the order added, durably: a crash at any
    // point leaves either the old or the new group, which the recovery at the
    // next start makes whole. On failure rolls back and raises.
    void Commit();
    // Undoes what Commit did, last entry first; true when every step succeeded.
    bool Rollback();

    const std::vector<StagedSaveEntry>& Entries() const { return entries_; }
    bool Committed() const { return committed_ != 0; }

private:
    void Prepare();
    void WriteJournal();
    void Install();
    void MarkCommitted();
    [[noreturn]] void Fail(const char* text, const std::string& reason);
    bool FinishJournal(bool restored);

    std::vector<StagedSaveEntry> entries_;
    unsigned char committed_ = 0;

    // What Commit keeps between its steps: the backup name planned for each
    // entry whose target exists, and the journal it holds locked.
    std::vector<std::string> backupNames_;
    win32::File journal_;
    std::string journalPath_;
    std::uint64_t stateOffset_ = 0;
    bool markWritten_ = false; // the committed mark may be on disk
    // The save folder's lock (savejournal::LockFolder), from the first
    // staged file to the end of this object.
    win32::File folderLock_;
};

// The recovery of staged saves that a crash interrupted, over a folder
// ("savedata\" at start-up): finishes committed ones, undoes the others,
// removes their leftovers and sets aside journals that cannot be trusted. Never
// raises; true when it changed anything (then it wrote one trail line
// beginning "Save recovery:").
bool RecoverStagedSaves(const std::string& folder);

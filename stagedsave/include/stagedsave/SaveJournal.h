// The journal of a staged save. Before its first move a commit writes, beside
// the first target, what it is about to do, and makes that durable; after its
// last move it marks the journal committed. A start after a crash reads the
// journals it finds (RecoverStagedSaves) and undoes or finishes each one.
//
// Form (CP932 text, LF line ends):
//   TAVRIN staged save journal 1
//   E <existed 0|1> <target> <staged> <backup>     (fields split by tabs; one line per file)
//   END <number of E lines>
//   STATE <"pending  " or "committed">             (overwritten in place)
// Names are bare file names in the journal's folder; a file elsewhere is
// written as its path, which recovery refuses to follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/Files.h"

namespace savejournal {

struct Entry {
    bool existed = false;
    std::string target;
    std::string staged;
    std::string backup; // empty when the target did not exist
};

// The state words (the same length, so one overwrites the other in place).
extern const char kPending[];
extern const char kCommitted[];
constexpr std::size_t kStateLength = 9;

// The journal text with state pending; stateOffset is where the state word starts.
std::string Compose(const std::vector<Entry>& entries, std::uint64_t& stateOffset);

enum class Parsed {
    Pending,
    Committed,
    NoEndMark, // written only in part: no move had begun
    Refused,   // not of this form, or naming what recovery must not touch
};
// why says what was refused.
Parsed Parse(const std::string& text, std::vector<Entry>& entries, std::string& why);

// The slot cursor file, saved with a slot in the same group.
inline constexpr char kSlotCursorFileName[] = "savedat.dat";

// Name forms: the files of a save slot ("<slot><suffix>") and the slot cursor
// file, staged files ("csv<1-4 hex digits>.tmp"), backups (".bak") and
// journals (".jnl") of the same stem.
bool IsSlotFileName(const std::string& name);
bool IsStagedFileName(const std::string& name);
bool IsBackupFileName(const std::string& name);
bool IsJournalFileName(const std::string& name);
// A staged path with its ".tmp" replaced.
std::string WithSuffix(const std::string& stagedPath, const char* suffix);

// Splits a CP932 path at its last "\" or "/" (a 0x5C trail byte is no
// separator): the folder ("." when there is none) and the name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// folder + separator + name.
std::string Join(const std::string& folder, const std::string& name);

// What became of one journal.
enum class Outcome {
    Gone,       // already removed by its owner
    Live,       // a running process holds it
    Undone,     // an interrupted commit rolled back
    Finished,   // a committed save's leftovers removed
    Discarded,  // written only in part (no move had begun) and removed
    Kept,       // a restore failed: the journal and its backups stay for the next start
    Unreadable, // it could not be opened, locked or read: left as it is
    SetAside,   // refused and renamed "<name>.bad" (or left when that failed)
};

struct Result {
    Outcome outcome = Outcome::Gone;
    bool changed = false;
    std::string note; // for the trail line
};

// Resolves the journal name in folder (CP932).
Result Resolve(const std::string& folder, const std::string& name);

// The one trail line of a recovery, from the notes of what it did.
void WriteTrailLine(const std::string& folder, const std::vector<std::string>& notes);

// The save folder's lock: an exclusive lock on the folder itself, which a
// commit holds from its first staged file to its end and the recovery for
// its whole run, so that two copies of the game never work on one folder at
// once. Another holder is waited for up to kFolderLockWaitMs (a commit takes
// milliseconds). On success `lock` holds it until it is closed; otherwise
// false with errno set (EWOULDBLOCK when the wait ran out).
constexpr int kFolderLockWaitMs = 10000;
bool LockFolder(const std::string& folder, win32::File& lock);

} // namespace savejournal

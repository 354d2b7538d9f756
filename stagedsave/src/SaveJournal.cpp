// The journal of a staged save: writing it, marking it committed and recovering from it after a crash.
#include "stagedsave/SaveJournal.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Exlorn.h"
#include "stagedsave/StagedSave.h"
#include "win32/Files.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace savejournal {

// Keeps a small text journal of a group of file moves and, from what it finds on disk, either
// finishes or undoes a group that was interrupted. Compose builds the text that a commit writes
// before its first move. Later Resolve opens and locks one journal, hands its text to Parse and
// acts on the verdict: leftovers go after a committed state, Undo runs after a pending one.
// RecoverStagedSaves drives this over a whole folder under the folder lock and then sweeps stray
// temporary files. The journal is deleted last on each path, so a crash midway leaves it there to
// be resolved again.
const char kPending[] = "pending  ";
// Both state words are nine characters long, the first padded with two spaces, so one can
// overwrite the other in place without moving any byte around it. Changing either length breaks
// both that overwrite and the length test in Parse.
const char kCommitted[] = "committed";

namespace {

const char kHeader[] = "TAVRIN staged save journal 1\n";
// Resolve stops reading once the text passes this many bytes (1 MiB) and refuses the journal, so a
// huge file under a journal's name cannot fill memory.
constexpr size_t kLongestJournal = 1u << 20; // far above any group of save files

// The suffixes of a save slot's files.
const char* const kSlotSuffixes[] = {"ge.dat",  "pp2.dat",   "pp3.dat",      "pp4.dat",      "eng.dat",
                                     "itm.dat", "other.dat", "_data400.txt", "_data401.txt", "_data500.txt"};

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "csv" + 1 to 4 upper-case hex digits + suffix.
bool IsTempFormName(const std::string& name, const char* suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    // With a four-character suffix the whole name is 8 to 11 characters long: "csv1A.tmp" has 9
    // and passes, while "csv.tmp" and "csv12345.tmp" fail. Checking the length first also keeps
    // the subtraction in the next comparison from wrapping.
    if (name.size() < 3 + 1 + suffixLength || name.size() > 3 + 4 + suffixLength) return false;
    if (name.compare(0, 3, "csv") != 0 || name.compare(name.size() - suffixLength, suffixLength, suffix) != 0) {
        return false;
    }
    for (size_t i = 3; i < name.size() - suffixLength; ++i) {
        if (!IsUpperHex(name[i])) return false;
    }
    return true;
}

// Empty fields are kept, the one after a trailing tab included. An entry without a backup ends in
// a tab and so still yields the five fields that Parse requires.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Why an entry must not be followed, or empty.
std::string RefusalOf(const Entry& e)
{
    // Names are later joined to the folder and then moved or deleted, so a separator or drive
    // colon here could reach files elsewhere. A save that spans folders journals its outside files
    // by path, and such a journal is refused here.
    for (const std::string* name : {&e.target, &e.staged, &e.backup}) {
        if (name->find_first_of("\\/:") != std::string::npos) return "names " + *name + ", outside its folder";
    }
    if (!IsSlotFileName(e.target)) return "names " + e.target + ", which is not a save file";
    if (!IsStagedFileName(e.staged)) return "names " + e.staged + ", which is not a staged file";
    // The backup name is fully determined by the staged name: "csv1A.tmp" allows only "csv1A.bak",
    // and a target that did not exist allows only an empty field. WithSuffix may cut four
    // characters blindly because the staged name was checked just above.
    if (e.existed ? e.backup != WithSuffix(e.staged, ".bak") : !e.backup.empty()) {
        return "names the backup " + e.backup + " for " + e.staged;
    }
    return std::string();
}

// 1 present, 0 missing, -1 cannot tell.
int Presence(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return 1;
    // Only "file not found" proves absence. Any other error gives -1, and callers must not treat
    // that as missing, since Undo skips an entry whose backup is missing.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
}

Result Note(Outcome outcome, bool changed, const std::string& name, const std::string& what)
{
    return Result{outcome, changed, name + ": " + what};
}

// Undoes an interrupted commit from its last entry to its first. False when a
// step failed (the journal is then kept for the next start).
bool Undo(const std::string& folder, const std::vector<Entry>& entries, bool& changed, std::string& failure)
{
    bool ok = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string target = Join(folder, it->target);
        const std::string staged = Join(folder, it->staged);
        const int targetHere = Presence(target);
        if (!it->existed) {
            // Installed when its staged file is gone: a new file goes.
            if (targetHere == 1 && Presence(staged) == 0) {
                if (DeleteFileA(target.c_str())) {
                    changed = true;
                } else {
                    ok = false;
                    failure = "could not remove " + it->target;
                }
            }
            continue;
        }
        // A backup that exists holds the old file (it is made only by moving
        // the target there); whatever lies on the target then is the new one.
        const std::string backup = Join(folder, it->backup);
        const int backupHere = Presence(backup);
        // No backup means that the old target never moved, or that an earlier run already put it
        // back. Either way the file on the target is the old one and must not be deleted.
        if (backupHere == 0) continue;
        if (backupHere < 0 || targetHere < 0) {
            ok = false;
            failure = "could not inspect " + it->target;
            continue;
        }
        // The new file must go first because the move below is not asked to replace an existing
        // target. A crash between the two steps is harmless: the next run finds the target missing
        // and the backup present, and goes straight to the move.
        if (targetHere == 1) {
            if (!DeleteFileA(target.c_str())) {
                ok = false;
                failure = "could not remove the new " + it->target;
                continue;
            }
            changed = true;
        }
        if (MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            changed = true;
        } else {
            if (Presence(backup) == 0) changed = true; // moved, not yet on disk
            ok = false;
            failure = "could not restore " + it->target + " from " + it->backup;
        }
    }
    return ok;
}

} // namespace

// stateOffset receives the byte position of the state word, where the commit later writes the
// other word. For a single entry "E, 1, 0ge.dat, csv1A.tmp, csv1A.bak" it is 29 (header) + 32
// (entry) + 6 (END line) + 6 ("STATE" and tab) = 73.
std::string Compose(const std::vector<Entry>& entries, std::uint64_t& stateOffset)
{
    std::string text = kHeader;
    for (const Entry& e : entries) {
        text += "E\t";
        text += e.existed ? "1" : "0";
        text += "\t" + e.target + "\t" + e.staged + "\t" + e.backup + "\n";
    }
    text += "END\t" + std::to_string(entries.size()) + "\n";
    text += "STATE\t";
    stateOffset = text.size();
    text += kPending;
    text += "\n";
    return text;
}

// NoEndMark means that the text stops before a complete END line; entries then holds the whole
// lines read so far, which have not passed RefusalOf. On Refused, why carries the reason. Only
// Committed and Pending promise a full list of checked entries.
Parsed Parse(const std::string& text, std::vector<Entry>& entries, std::string& why)
{
    entries.clear();
    const std::string header = kHeader;
    if (text.size() < header.size()) {
        // A file cut inside the header, an empty one included, counts as a journal whose writing
        // was interrupted and not as a foreign file.
        if (header.compare(0, text.size(), text) == 0) return Parsed::NoEndMark;
        why = "not a journal of this form";
        return Parsed::Refused;
    }
    if (text.compare(0, header.size(), header) != 0) {
        why = "not a journal of this form";
        return Parsed::Refused;
    }
    size_t at = header.size();
    for (;;) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return Parsed::NoEndMark; // the last line is cut
        const std::vector<std::string> fields = SplitTabs(text.substr(at, end - at));
        at = end + 1;
        if (fields[0] == "E" && fields.size() == 5 && (fields[1] == "0" || fields[1] == "1")) {
            entries.push_back(Entry{fields[1] == "1", fields[2], fields[3], fields[4]});
            continue;
        }
        // The count must equal the entries read: "END" with 2 after three entries is refused as
        // malformed, and so is a journal with no entries.
        if (fields[0] == "END" && fields.size() == 2 && fields[1] == std::to_string(entries.size()) &&
            !entries.empty()) {
            break;
        }
        why = "holds a malformed line";
        return Parsed::Refused;
    }
    for (const Entry& e : entries) {
        why = RefusalOf(e);
        if (!why.empty()) return Parsed::Refused;
    }
    // Every entry was made durable before the first move, so what follows the
    // end mark decides only between finishing and undoing: a state word that is
    // missing or torn was never made durable as committed.
    const std::string committedLine = std::string("STATE\t") + kCommitted + "\n";
    const std::string pendingLine = std::string("STATE\t") + kPending + "\n";
    const std::string rest = text.substr(at);
    if (rest == committedLine) return Parsed::Committed;
    // Four remainders count as pending: nothing at all, the exact pending line, a cut piece of it,
    // and a line of the right length whose word is garbled. If only the first four letters of the
    // committed word reached the disk, the word reads "comming  " and the save is undone.
    if (rest.empty() || rest == pendingLine || pendingLine.compare(0, rest.size(), rest) == 0 ||
        (rest.size() == pendingLine.size() && rest.compare(0, 6, "STATE\t") == 0 && rest.back() == '\n')) {
        return Parsed::Pending;
    }
    why = "holds something after its end mark";
    return Parsed::Refused;
}

// Accepts the cursor file, or a slot number followed by one of the listed suffixes. Slots run from
// 0 to 79, plus 1000, without leading zeros: "7ge.dat" and "12_data400.txt" pass, "07ge.dat" and
// "80ge.dat" do not.
bool IsSlotFileName(const std::string& name)
{
    if (name == kSlotCursorFileName) return true;
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // The limit of four digits also keeps std::stoi below from throwing on an overlong number.
    if (digits == 0 || digits > 4 || (digits > 1 && name[0] == '0')) return false;
    const int slot = std::stoi(name.substr(0, digits));
    if (slot > 79 && slot != 1000) return false;
    const std::string suffix = name.substr(digits);
    return std::any_of(std::begin(kSlotSuffixes), std::end(kSlotSuffixes), [&](const char* s) { return suffix == s; });
}

bool IsStagedFileName(const std::string& name) { return IsTempFormName(name, ".tmp"); }

bool IsBackupFileName(const std::string& name) { return IsTempFormName(name, ".bak"); }

bool IsJournalFileName(const std::string& name) { return IsTempFormName(name, ".jnl"); }

// Replaces the last four characters whatever they are, so the path must end in a three-letter
// extension with its dot: "csv1A.tmp" with ".jnl" gives "csv1A.jnl". Staged file, backup and
// journal thus share one unique stem.
std::string WithSuffix(const std::string& stagedPath, const char* suffix)
{
    const size_t cut = stagedPath.size() >= 4 ? stagedPath.size() - 4 : 0;
    return stagedPath.substr(0, cut) + suffix;
}

namespace {
// Position of the last separator of a CP932 path, or npos.
size_t LastSeparator(const std::string& path)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // The second byte of a double-byte CP932 character can have the value of a backslash.
        // Skipping it keeps such a character from being taken for a separator and splitting the
        // name in half.
        if (win32::IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || c == '/') {
            last = i;
        }
    }
    return last;
}
} // namespace

std::string FolderOf(const std::string& path)
{
    const size_t cut = LastSeparator(path);
    if (cut == std::string::npos) return ".";
    // A separator in first position is kept, so "\0ge.dat" gives "\" and not an empty folder.
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

std::string NameOf(const std::string& path)
{
    const size_t cut = LastSeparator(path);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    const size_t cut = LastSeparator(folder);
    if (cut != std::string::npos && cut + 1 == folder.size()) return folder + name;
    return folder + "\\" + name;
}

// Settles one journal and reports what became of it. Besides the recovery, SettleEarlierJournals
// calls it before each new commit, which refuses to go on after Kept or Unreadable. Gone and Live
// carry no note, so they leave no trace in the log.
Result Resolve(const std::string& folder, const std::string& name)
{
    const std::string path = Join(folder, name);
    win32::File journal;
    if (!journal.Open(path, O_RDONLY)) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return Result{Outcome::Gone, false, std::string()};
        return Note(Outcome::Unreadable, false, name,
                    "cannot be opened (error " + std::to_string(GetLastError()) + "); left as it is");
    }
    // A running commit holds the lock on its journal, so a lock violation means that the save is
    // still in progress and its files must not be touched.
    if (!journal.Lock()) {
        if (GetLastError() == ERROR_LOCK_VIOLATION) return Result{Outcome::Live, false, std::string()};
        return Note(Outcome::Unreadable, false, name,
                    "cannot be locked (error " + std::to_string(GetLastError()) + "); left as it is");
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const long n = journal.Read(buffer, sizeof buffer);
        if (n < 0) {
            return Note(Outcome::Unreadable, false, name,
                        "cannot be read (error " + std::to_string(GetLastError()) + "); left as it is");
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kLongestJournal) break;
    }

    std::vector<Entry> entries;
    std::string why;
    Parsed parsed = Parsed::Refused;
    if (text.size() > kLongestJournal) why = "is longer than any journal";
    else parsed = Parse(text, entries, why);
    if (parsed == Parsed::NoEndMark) {
        // No move begins before the whole journal is on disk, so no backup can
        // exist; one that does means the journal was damaged.
        for (const Entry& e : entries) {
            // These entries were never checked by Parse, so the backup name is tested before it is
            // joined to the folder. A presence that cannot be determined counts as present, which
            // leads to setting the journal aside and not to deleting it.
            if (e.existed && IsBackupFileName(e.backup) && Presence(Join(folder, e.backup)) != 0) {
                parsed = Parsed::Refused;
                why = "is cut short while its backup " + e.backup + " exists";
                break;
            }
        }
    }

    switch (parsed) {
    case Parsed::NoEndMark:
        if (!DeleteFileA(path.c_str())) {
            return Note(Outcome::Kept, false, name, "was written only in part and cannot be removed");
        }
        return Note(Outcome::Discarded, true, name, "was written only in part (no file had moved); removed");
    case Parsed::Refused: {
        const std::string aside = path + ".bad";
        // A write-through move can report failure after the name has already changed; if the old
        // name is gone, the journal counts as set aside.
        if (MoveFileExA(path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH) || Presence(path) == 0) {
            return Note(Outcome::SetAside, true, name, why + "; set aside as " + name + ".bad");
        }
        return Note(Outcome::SetAside, false, name, why + "; not followed and left in place");
    }
    case Parsed::Committed:
        for (const Entry& e : entries) {
            for (const std::string* leftover : {&e.backup, &e.staged}) {
                // The new files already stand on their targets, so a failed deletion loses
                // nothing. Staged names are normally gone by now, having been moved onto the
                // targets.
                if (!leftover->empty()) DeleteFileA(Join(folder, *leftover).c_str());
            }
        }
        DeleteFileA(path.c_str());
        return Note(Outcome::Finished, true, name,
                    "a committed save of " + std::to_string(entries.size()) + " files finished");
    case Parsed::Pending: break;
    }

    bool changed = false;
    std::string failure;
    bool ok = Undo(folder, entries, changed, failure);
    // The undone moves must be on disk before the journal that would redo them goes.
    if (ok && !win32::SyncFolder(folder)) {
        ok = false;
        failure = "could not flush the folder";
    }
    if (!ok) {
        return Note(Outcome::Kept, changed, name,
                    failure + "; the journal and its backups are kept for the next start");
    }
    // Reached only after every entry was undone and the folder flushed; until then the staged
    // files stay, because Undo reads their absence as proof that a new file was installed.
    for (const Entry& e : entries) DeleteFileA(Join(folder, e.staged).c_str());
    DeleteFileA(path.c_str());
    return Note(Outcome::Undone, true, name,
                "an interrupted save of " + std::to_string(entries.size()) + " files undone");
}

// Tries at least once, then every 5 ms until the deadline, but waits only while another holder has
// the lock; any other error ends it at once. On failure errno tells the caller why, and on success
// the caller's File keeps the lock.
bool LockFolder(const std::string& folder, win32::File& lock)
{
    if (!lock.Open(folder, O_RDONLY | O_DIRECTORY)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFolderLockWaitMs);
    while (!lock.Lock()) {
        // Saved before the clock is read and the file closed, since either may change errno, from
        // which callers tell a busy folder from a broken one.
        const int error = errno;
        if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
            lock.Close();
            errno = error;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WriteTrailLine(const std::string& folder, const std::vector<std::string>& notes)
{
    std::string line = "Save recovery: " + folder + ": ";
    for (size_t i = 0; i < notes.size(); ++i) {
        if (i > 0) line += "; ";
        // Names come from files that anyone may have edited: the line stays one
        // line of readable length.
        std::string note = notes[i].substr(0, 400);
        for (char& c : note) {
            // Without the cast, CP932 bytes from 0x80 up would be negative where char is signed
            // and would all turn into question marks.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        line += note;
    }
    CExlorn log;
    log.WriteLog(line);
}

} // namespace savejournal

bool RecoverStagedSaves(const std::string& folder)
{
    using namespace savejournal;
    try {
        std::vector<std::string> notes;
        // The folder is worked on by one copy of the game at a time: a copy
        // that is saving finishes first.
        win32::File lock;
        if (!LockFolder(folder, lock)) {
            const int error = errno;
            if (error == ENOENT) return false; // no folder, nothing to mend
            notes.push_back(error == EWOULDBLOCK
                                ? std::string("another copy of the game held the folder; left as it is")
                                : "cannot lock the folder (" + SystemReason(folder, error) + "); left as it is");
            WriteTrailLine(folder, notes);
            return false;
        }
        // A folder that cannot be listed is left as it is: nothing in it is
        // known to be a leftover.
        bool listed = true;
        auto listNames = [&]() {
            std::vector<std::string> names;
            if (!win32::ListFolder(folder, names)) {
                const int error = errno;
                // The folder is listed twice, and testing listed keeps a second failure from being
                // noted again. A folder that vanished in between is no error worth a line, but it
                // still blocks the sweep.
                if (listed && error != ENOENT)
                    notes.push_back("cannot list the folder (" + SystemReason(folder, error) + ")");
                listed = false;
            }
            // Sorting makes the order of journals, and of the notes in the log, independent of the
            // order in which the system lists the folder.
            std::sort(names.begin(), names.end());
            return names;
        };

        bool changed = false;
        for (const std::string& name : listNames()) {
            if (!IsJournalFileName(name)) continue;
            const Result r = Resolve(folder, name);
            changed = changed || r.changed;
            if (!r.note.empty()) notes.push_back(r.note);
        }

        // Staged files and backups that no journal names are leftovers of
        // saves that ended before their journal or after it. While any journal
        // remains (held, kept or set aside) they are left alone.
        const std::vector<std::string> names = listNames();
        const bool journalRemains = std::any_of(names.begin(), names.end(), [](const std::string& n) {
            return IsJournalFileName(n) ||
                   (n.size() > 4 && n.ends_with(".bad") && IsJournalFileName(n.substr(0, n.size() - 4)));
        });
        // Example: "csv1A.jnl.bad" still blocks the sweep at every start until it is removed,
        // because the backups it names may be the only copies of the old files.
        if (listed && !journalRemains) {
            int removed = 0;
            for (const std::string& name : names) {
                if (!IsStagedFileName(name) && !IsBackupFileName(name)) continue;
                // A file that cannot be deleted is neither counted nor reported; it stays for a
                // later start to try again.
                if (DeleteFileA(Join(folder, name).c_str())) ++removed;
            }
            if (removed > 0) {
                changed = true;
                notes.push_back(std::to_string(removed) + (removed == 1 ? " leftover file" : " leftover files") +
                                " removed");
            }
        }
        if (!notes.empty()) WriteTrailLine(folder, notes);
        return changed;
    } catch (...) {
        CExlorn log;
        log.WriteLog("Save recovery: " + folder + ": stopped by an unexpected failure");
        return false;
    }
}

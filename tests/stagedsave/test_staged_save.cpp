// Staged saving: a group of files replaced whole or not at all, through a
// failed call, a failed rollback, or the process ending at any call.

#include "SavesFixture.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

namespace {

using namespace saves_test;
using win32::FileCall;
using win32::FileOp;

bool EndsWith(const std::string& s, const char* suffix) { return s.ends_with(suffix); }

// The 1-based number of the first call after `after` that matches, or 0.
unsigned Find(const std::vector<FileCall>& calls, const std::function<bool(const FileCall&)>& match, unsigned after = 0)
{
    for (unsigned i = after; i < calls.size(); ++i) {
        if (match(calls[i])) return i + 1;
    }
    return 0;
}

unsigned FindLast(const std::vector<FileCall>& calls, const std::function<bool(const FileCall&)>& match)
{
    for (unsigned i = static_cast<unsigned>(calls.size()); i > 0; --i) {
        if (match(calls[i - 1])) return i;
    }
    return 0;
}

const Files kFiveOld = {{"3eng.dat", "old eng"},
                        {"3ge.dat", "old ge"},
                        {"3itm.dat", "old itm"},
                        {"3other.dat", "old other"},
                        {"3pp2.dat", "old pp2"}};
const Files kFiveNew = {{"3eng.dat", "new eng"},
                        {"3ge.dat", "new ge"},
                        {"3itm.dat", "new itm"},
                        {"3other.dat", "new other"},
                        {"3pp2.dat", "new pp2"}};

class StagedSaveTest : public SavesFolder {
protected:
    // Arms the seam (a fresh log) and then any faults.
    static std::function<void()> Arm(std::function<void()> faults = {})
    {
        return [faults]() {
            win32::StartFileSeam();
            if (faults) faults();
        };
    }
};

TEST_F(StagedSaveTest, AFirstWriteMovesEveryStagedFileIntoPlaceWithoutBackups)
{
    const Files group = {{"0ge.dat", "ge"}, {"0pp2.dat", ""}, {"0_data400.txt", "1\n2\n"}};
    EXPECT_EQ(Save(group, Arm()), "");
    EXPECT_EQ(Snapshot(), group);
    const std::vector<FileCall> calls = win32::FileCalls();
    EXPECT_EQ(Find(calls, [](const FileCall& c) { return EndsWith(c.target, ".bak"); }), 0u) << "no backup";
}

TEST_F(StagedSaveTest, AnOverwriteReplacesTheGroupAndLeavesNothingElse)
{
    Put(kFiveOld);
    Put({{"savedat.dat", "page"}});
    EXPECT_EQ(Save(kFiveNew), "");
    EXPECT_EQ(Snapshot(), Over(Over(kFiveOld, {{"savedat.dat", "page"}}), kFiveNew));
}

TEST_F(StagedSaveTest, TheThirdOfFiveFailingToInstallPutsEveryOldFileBack)
{
    Put(kFiveOld);
    const std::string third = PathOf("3itm.dat"); // the third in the order added
    auto isThirdInstall = [&](const FileCall& c) {
        return c.op == FileOp::Move && c.target == third && EndsWith(c.path, ".tmp");
    };
    ASSERT_EQ(Save(kFiveNew, Arm()), "");
    const unsigned n = Find(win32::FileCalls(), isThirdInstall);
    ASSERT_NE(n, 0u);

    Restore(kFiveOld);
    EXPECT_EQ(Save(kFiveNew, Arm([n] { win32::FailFileCall(n); })), "Cannot install a staged save file");
    EXPECT_EQ(Snapshot(), kFiveOld) << "old contents back, no staged, backup or journal file left";

    // The rollback: the third's backup back first, then each installed target
    // deleted and its backup moved back, last entry first.
    std::vector<std::string> undo;
    const std::vector<FileCall> calls = win32::FileCalls();
    for (unsigned i = n; i < calls.size(); ++i) {
        const FileCall& c = calls[i];
        const std::string name = fs::path(c.op == FileOp::Move ? c.target : c.path).filename().string();
        if (c.op == FileOp::Move) undo.push_back("restore " + name);
        if (c.op == FileOp::Delete && name.starts_with("3")) undo.push_back("delete " + name);
    }
    const std::vector<std::string> expected = {"restore 3itm.dat", "delete 3ge.dat", "restore 3ge.dat",
                                               "delete 3eng.dat", "restore 3eng.dat"};
    EXPECT_EQ(undo, expected);
}

TEST_F(StagedSaveTest, ATargetWithoutAFolderPartIsStagedInTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    {
        StagedSave save;
        const std::string staged = save.AddFile("5ge.dat");
        EXPECT_EQ(staged.rfind(".\\csv", 0), 0u) << staged;
        EXPECT_TRUE(staged.ends_with(".tmp")) << staged;
        WriteHost(win32::HostPath(staged), "five");
        save.Commit();
        EXPECT_TRUE(save.Committed());
    }
    fs::current_path(before);
    EXPECT_EQ(Snapshot(), (Files{{"5ge.dat", "five"}}));
}

TEST_F(StagedSaveTest, EndingWithoutACommitLeavesTheTargetsAndRemovesTheStagedFiles)
{
    Put(kFiveOld);
    EXPECT_EQ(Save(Over(kFiveNew, {{"4ge.dat", "new"}}), {}, false), "not committed");
    EXPECT_EQ(Snapshot(), kFiveOld);
}

TEST_F(StagedSaveTest, AFolderAsATargetIsRefusedBeforeAnythingMoves)
{
    const Files before = {{"7ge.dat", "old"}, {"7pp2.dat", "<dir>"}};
    Put(before);
    EXPECT_EQ(Save({{"7ge.dat", "new"}, {"7pp2.dat", "new"}}, Arm()), "A save target is a directory");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Find(win32::FileCalls(), [](const FileCall& c) { return c.op == FileOp::Move; }), 0u);
}

// Before the first move every staged file, the journal and the folder are on
// disk; after the last install the folder is flushed before the journal is
// marked committed; only then do the backups and the journal go.
TEST_F(StagedSaveTest, TheCallsMakeEachStepDurableBeforeTheNext)
{
    Put({{"2ge.dat", "old"}, {"2pp2.dat", "old"}});
    EXPECT_EQ(Save({{"2ge.dat", "new"}, {"2pp2.dat", "new"}, {"2pp3.dat", "new"}}, Arm()), "");
    const std::vector<FileCall> calls = win32::FileCalls();
    auto is = [](FileOp op, const std::function<bool(const std::string&)>& path) {
        return [op, path](const FileCall& c) { return c.op == op && path(c.path); };
    };
    auto jnl = [](const std::string& p) { return p.ends_with(".jnl"); };
    const std::string dir = Dir();
    auto folder = [dir](const std::string& p) { return p == dir; };

    const unsigned firstMove = Find(calls, [](const FileCall& c) { return c.op == FileOp::Move; });
    ASSERT_NE(firstMove, 0u);
    std::vector<std::string> staged;
    for (const FileCall& c : calls) {
        if (c.op == FileOp::Move && c.path.ends_with(".tmp")) staged.push_back(c.path);
    }
    ASSERT_EQ(staged.size(), 3u);
    for (const std::string& s : staged) {
        const unsigned sync = Find(calls, is(FileOp::SyncFile, [&](const std::string& p) { return p == s; }));
        EXPECT_TRUE(sync != 0 && sync < firstMove) << s;
    }
    const unsigned lock = Find(calls, is(FileOp::Lock, jnl));
    const unsigned write = Find(calls, is(FileOp::Write, jnl));
    const unsigned syncJournal = Find(calls, is(FileOp::SyncFile, jnl));
    const unsigned syncFolder = Find(calls, is(FileOp::SyncFolder, folder), syncJournal);
    EXPECT_TRUE(lock != 0 && lock < write) << "locked before it says anything";
    EXPECT_TRUE(write != 0 && write < syncJournal);
    EXPECT_TRUE(syncFolder != 0 && syncFolder < firstMove);

    const unsigned lastInstall =
        FindLast(calls, [](const FileCall& c) { return c.op == FileOp::Move && c.path.ends_with(".tmp"); });
    const unsigned mark = Find(calls, is(FileOp::Write, jnl), lastInstall);
    const unsigned markSync = Find(calls, is(FileOp::SyncFile, jnl), mark);
    const unsigned folderAfterInstall = Find(calls, is(FileOp::SyncFolder, folder), lastInstall);
    EXPECT_TRUE(folderAfterInstall != 0 && folderAfterInstall < mark);
    EXPECT_NE(markSync, 0u);
    const unsigned firstBackupDelete =
        Find(calls, is(FileOp::Delete, [](const std::string& p) { return p.ends_with(".bak"); }));
    const unsigned journalDelete = Find(calls, is(FileOp::Delete, jnl));
    EXPECT_TRUE(firstBackupDelete > markSync && journalDelete > firstBackupDelete);
    // Every move write-through: the moved file and its folder flushed at once.
    for (unsigned i = 1; i <= calls.size(); ++i) {
        if (calls[i - 1].op != FileOp::Move) continue;
        ASSERT_LT(i + 1, calls.size());
        EXPECT_EQ(calls[i].op, FileOp::SyncFile);
        EXPECT_EQ(calls[i].path, calls[i - 1].target);
        EXPECT_EQ(calls[i + 1].op, FileOp::SyncFolder);
    }
}

// A restore that keeps failing: the rollback says so, the old file waits at
// its backup with the journal, and the next start puts it back.
TEST_F(StagedSaveTest, ARollbackWhoseRestoreFailsKeepsItsBackupForTheNextStart)
{
    const Files old = {{"9ge.dat", "old ge"}, {"9pp2.dat", "old pp2"}};
    const Files group = {{"9ge.dat", "new ge"}, {"9pp2.dat", "new pp2"}};
    Put(old);
    ASSERT_EQ(Save(group, Arm()), "");
    std::vector<FileCall> calls = win32::FileCalls();
    const std::string second = PathOf("9pp2.dat");
    const unsigned failInstall = Find(calls, [&](const FileCall& c) {
        return c.op == FileOp::Move && c.target == second && c.path.ends_with(".tmp");
    });
    ASSERT_NE(failInstall, 0u);

    // The failed install, then the first call of the rollback that restores
    // the first file, and every call after it, fail.
    Restore(old);
    ASSERT_EQ(Save(group, Arm([&] { win32::FailFileCall(failInstall); })), "Cannot install a staged save file");
    calls = win32::FileCalls();
    const std::string first = PathOf("9ge.dat");
    const unsigned restoreFirst = Find(
        calls, [&](const FileCall& c) { return c.op == FileOp::Move && c.target == first && c.path.ends_with(".bak"); },
        failInstall);
    ASSERT_NE(restoreFirst, 0u);

    Restore(old);
    EXPECT_EQ(Save(group, Arm([&] {
                       win32::FailFileCall(failInstall);
                       win32::FailFileCall(restoreFirst, EIO, true);
                   })),
              "Save rollback failed; original backup files were retained");
    win32::StopFileSeam();
    Files left = Snapshot();
    EXPECT_EQ(left.count("9ge.dat"), 0u) << "the new first file was removed, the old one not restored";
    EXPECT_EQ(left["9pp2.dat"], "old pp2");
    int backups = 0, journals = 0;
    for (const auto& [name, text] : left) {
        if (name.ends_with(".bak")) {
            ++backups;
            EXPECT_EQ(text, "old ge");
        }
        if (name.ends_with(".jnl")) ++journals;
    }
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(journals, 1);

    EXPECT_TRUE(RecoverStagedSaves(Dir()));
    EXPECT_EQ(Snapshot(), old);
    EXPECT_EQ(TrailLinesWith("Save recovery: " + Dir()).size(), 1u);
}

// A folder that cannot be listed may hold an earlier journal that would undo
// this save at the next start: the commit stops before anything moves, and
// says why.
TEST_F(StagedSaveTest, AFolderThatCannotBeListedStopsTheCommitBeforeAnythingMoves)
{
    Put(kFiveOld);
    ASSERT_EQ(Save(kFiveNew, Arm()), "");
    const unsigned list = Find(win32::FileCalls(), [](const FileCall& c) { return c.op == FileOp::List; });
    ASSERT_NE(list, 0u);
    Restore(kFiveOld);
    std::string reason;
    try {
        StagedSave save;
        for (const auto& [name, text] : kFiveNew) WriteHost(win32::HostPath(save.AddFile(Dir() + "\\" + name)), text);
        Arm([list] { win32::FailFileCall(list, EACCES); })();
        save.Commit();
        ADD_FAILURE() << "committed";
    } catch (const SaveError& e) {
        EXPECT_STREQ(e.what(), "Cannot inspect the existing save file");
        reason = e.Reason();
    }
    win32::StopFileSeam();
    EXPECT_NE(reason.find(std::generic_category().message(EACCES)), std::string::npos) << reason;
    EXPECT_EQ(Snapshot(), kFiveOld);
}

// A journal left by a failed rollback is settled before the next commit in
// its folder, so that it can never undo that later save.
TEST_F(StagedSaveTest, ALaterSaveSettlesAJournalThatARollbackLeft)
{
    const Files old = {{"9ge.dat", "old ge"}, {"9pp2.dat", "old pp2"}};
    const Files group = {{"9ge.dat", "new ge"}, {"9pp2.dat", "new pp2"}};
    Put(old);
    ASSERT_EQ(Save(group, Arm()), "");
    const unsigned markWrite = FindLast(
        win32::FileCalls(), [](const FileCall& c) { return c.op == FileOp::Write && c.path.ends_with(".jnl"); });

    // The commit mark fails, and so does everything after it: the journal
    // stays, pending, with both files new and their backups beside them.
    Restore(old);
    EXPECT_EQ(Save(group, Arm([&] { win32::FailFileCall(markWrite, EIO, true); })),
              "Save rollback failed; original backup files were retained");
    win32::StopFileSeam();

    const Files later = {{"9ge.dat", "later ge"}, {"9pp2.dat", "later pp2"}};
    EXPECT_EQ(Save(later), "");
    EXPECT_EQ(Snapshot(), later);
    EXPECT_FALSE(RecoverStagedSaves(Dir())) << "nothing left for the next start";
    EXPECT_EQ(Snapshot(), later);
}

// A folder with the numbers of its temporary names replaced by their rank,
// so that two crashes at calls that change nothing on disk compare equal.
Files Normalized(const Files& files)
{
    static const std::regex stem("csv([0-9A-F]{1,4})\\.");
    std::set<unsigned> numbers;
    auto collect = [&](const std::string& text) {
        for (std::sregex_iterator it(text.begin(), text.end(), stem), end; it != end; ++it) {
            numbers.insert(static_cast<unsigned>(std::stoul((*it)[1].str(), nullptr, 16)));
        }
    };
    for (const auto& [name, text] : files) {
        collect(name);
        collect(text);
    }
    auto rename = [&](const std::string& text) {
        std::string out;
        std::sregex_iterator it(text.begin(), text.end(), stem), end;
        size_t at = 0;
        for (; it != end; ++it) {
            out += text.substr(at, static_cast<size_t>(it->position()) - at);
            const unsigned n = static_cast<unsigned>(std::stoul((*it)[1].str(), nullptr, 16));
            out += "csv#" + std::to_string(std::distance(numbers.begin(), numbers.find(n))) + ".";
            at = static_cast<size_t>(it->position() + it->length());
        }
        return out + text.substr(at);
    };
    Files out;
    for (const auto& [name, text] : files) out[rename(name)] = rename(text);
    return out;
}

struct Scenario {
    const char* name;
    Files old;
    Files group;
};

const Scenario kScenarios[] = {
    {"first write", {{"savedat.dat", "cursor"}}, {{"1ge.dat", "new ge"}, {"1pp2.dat", "new pp2"}, {"1pp3.dat", ""}}},
    {"overwrite",
     {{"1ge.dat", "old ge"}, {"1pp2.dat", "old pp2"}, {"1pp3.dat", "old pp3"}},
     {{"1ge.dat", "new ge"}, {"1pp2.dat", "new pp2"}, {"1pp3.dat", "new pp3"}}},
    {"some new",
     {{"1ge.dat", "old ge"}, {"1pp3.dat", "old pp3"}},
     {{"1ge.dat", "new ge"}, {"1pp2.dat", "new pp2"}, {"1pp3.dat", "new pp3"}, {"1_data500.txt", "0\n"}}},
};

// Every call of a commit failed in turn: the commit raises one of its texts
// and the old files stand, or it had already committed and the new ones do;
// after the recovery of the next start nothing else is left.
TEST_F(StagedSaveTest, EachFailedCallLeavesTheOldGroupOrTheNewOne)
{
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        const Files after = Over(s.old, s.group);
        Restore(s.old);
        ASSERT_EQ(Save(s.group, Arm()), "");
        const unsigned count = win32::FileCallCount();
        ASSERT_GT(count, 20u);
        bool committedOnce = false;
        for (unsigned n = 1; n <= count; ++n) {
            Restore(s.old);
            const std::string raised = Save(s.group, Arm([n] { win32::FailFileCall(n); }));
            const FileOp op = win32::FileCalls()[n - 1].op;
            win32::StopFileSeam();
            RecoverStagedSaves(Dir());
            if (raised.empty()) {
                committedOnce = true;
                EXPECT_EQ(Snapshot(), after) << "call " << n << " " << win32::FileOpName(op);
            } else {
                EXPECT_TRUE(IsStagedSaveText(raised)) << raised;
                EXPECT_FALSE(committedOnce) << "call " << n << ": a failure after an earlier call committed";
                EXPECT_EQ(Snapshot(), s.old) << "call " << n << " " << win32::FileOpName(op) << ": " << raised;
            }
        }
        EXPECT_TRUE(committedOnce) << "failures after the commit mark still commit";
    }
}

// The process ended at every call of a commit, then the next start: every
// file old or every file new, never a mix, and nothing left over. For the last
// scenario the recovery itself is also ended at each of its calls (once for
// each different folder a crash left), and the start after that finds the same.
TEST_F(StagedSaveTest, ACrashAtAnyCallLeavesAWholeGroupAfterTheNextStart)
{
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        const Files after = Over(s.old, s.group);
        const bool nested = &s == &kScenarios[std::size(kScenarios) - 1];
        Restore(s.old);
        ASSERT_EQ(Save(s.group, Arm()), "");
        const unsigned count = win32::FileCallCount();
        win32::StopFileSeam();
        bool sawNew = false;
        std::set<Files> crashesSeen;
        for (unsigned n = 1; n <= count; ++n) {
            Restore(s.old);
            const int code = InChild([&] { Save(s.group, Arm([n] { win32::EndProcessAtFileCall(n); })); });
            ASSERT_EQ(code, win32::kFileSeamExitCode) << "call " << n;
            const Files crashed = Snapshot();
            RecoverStagedSaves(Dir());
            const Files recovered = Snapshot();
            const bool isNew = recovered == after;
            EXPECT_TRUE(isNew || recovered == s.old) << "call " << n << ": a mixed or untidy folder";
            EXPECT_FALSE(sawNew && !isNew) << "call " << n << ": old again after a crash that kept the new files";
            sawNew = sawNew || isNew;
            if (!nested || !crashesSeen.insert(Normalized(crashed)).second) continue;

            Restore(crashed);
            win32::StartFileSeam();
            RecoverStagedSaves(Dir());
            const unsigned recoveryCalls = win32::FileCallCount();
            win32::StopFileSeam();
            for (unsigned m = 1; m <= recoveryCalls; ++m) {
                // Every call from the mth on failing leaves the disk as the
                // process ending there would (no call from m on reaches the
                // system, and a closed file drops its lock), without a fork.
                Restore(crashed);
                win32::StartFileSeam();
                win32::FailFileCall(m, EIO, true);
                RecoverStagedSaves(Dir());
                win32::StopFileSeam();
                RecoverStagedSaves(Dir());
                EXPECT_EQ(Snapshot(), recovered) << "commit crash " << n << ", recovery crash " << m;
            }
        }
        EXPECT_TRUE(sawNew);
    }
}

} // namespace

namespace {

using namespace saves_test;

class TwoCopies : public SavesFolder {};

// Two copies of the game commit the same slot at once, round after round:
// the folder's lock makes them one after the other, so each round leaves
// the slot wholly one copy's files or the other's, both copies report
// success, and the recovery at the next start changes nothing.
TEST_F(TwoCopies, TwoCommitsOfOneSlotAtOnceLeaveItWhollyOneOrTheOther)
{
    const char* names[] = {"4ge.dat",  "4pp.dat", "4pp2.dat", "4pp3.dat",
                           "4pp4.dat", "4yu.dat", "4itm.dat", "4other.dat"};
    auto group = [&](const std::string& tag) {
        Files g;
        for (const char* n : names) g[n] = tag + " " + n;
        return g;
    };
    const Files a = group("A"), b = group("B");
    Put(group("old"));
    int endedA = 0, endedB = 0;
    for (int round = 0; round < 40; ++round) {
        std::fflush(nullptr);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) ::_exit(Save(i == 0 ? a : b).empty() ? 0 : 1);
        }
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": a copy's save failed";
        }
        const Files after = Snapshot();
        EXPECT_TRUE(after == a || after == b) << "round " << round << ": a mixed or untidy slot";
        RecoverStagedSaves(Dir());
        EXPECT_EQ(Snapshot(), after) << "round " << round << ": the recovery changed a finished slot";
        endedA += after == a ? 1 : 0;
        endedB += after == b ? 1 : 0;
    }
    EXPECT_EQ(endedA + endedB, 40);
}

// While a copy holds the folder (from its first staged file to the end of
// its save), another copy's recovery and commit wait for it.
TEST_F(TwoCopies, ARecoveryAndACommitWaitForTheCopyThatHoldsTheFolder)
{
    Put({{"5ge.dat", "old"}, {"csv9.tmp", "left over"}});
    win32::File held;
    ASSERT_TRUE(savejournal::LockFolder(Dir(), held));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        held.Close(); // the child's copy of the descriptor; the parent's still holds the lock
        RecoverStagedSaves(Dir());
        ::_exit(Save({{"5ge.dat", "new"}}).empty() ? 0 : 1);
    }
    ::usleep(300 * 1000);
    EXPECT_EQ(Snapshot(), (Files{{"5ge.dat", "old"}, {"csv9.tmp", "left over"}})) << "nothing moves while it is held";
    held.Close();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Snapshot(), (Files{{"5ge.dat", "new"}}));
}

} // namespace

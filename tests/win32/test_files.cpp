// The file layer: last errors, attributes, streams, locks, and the seam that
// watches, fails or ends at a call.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "win32/Files.h"
#include "win32/System.h"

namespace fs = std::filesystem;

namespace {

// Runs the Windows-style file calls and the win32 streams on real files in a folder per test, and
// compares results, last errors and contents. The later tests switch on the seam, which numbers
// and logs the layer's calls and can make a chosen one fail or end the process there. The seam
// outlives a single call, so the fixture stops it before cleaning up. ReadWhole and WriteWhole go
// through the same layer, so their own calls count too while the seam runs. An unreadable file
// comes back as a marker text, which makes a comparison fail visibly.
std::string ReadWhole(const std::string& path)
{
    std::string out;
    if (!win32::ReadWholeFile(path, out)) return "<unreadable>";
    return out;
}

// A failed assertion leaves this helper but not the calling test, which goes on to its own checks.
void WriteWhole(const std::string& path, const std::string& text)
{
    std::FILE* f = win32::OpenFile(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    // Buffered text may reach the file only at the close, so a write error can first show up here.
    ASSERT_EQ(std::fclose(f), 0);
}

// The calls as "Op path" lines, paths relative to the test folder.
std::vector<std::string> CallLines(const std::string& dir)
{
    std::vector<std::string> lines;
    for (const win32::FileCall& c : win32::FileCalls()) {
        // Strips the folder only when the path begins with it and a slash. The folder's own path
        // has no such slash and stays whole, which is why the expected log spells out the full
        // path after SyncFolder.
        auto rel = [&](const std::string& p) { return p.rfind(dir + "/", 0) == 0 ? p.substr(dir.size() + 1) : p; };
        std::string line = std::string(win32::FileOpName(c.op)) + " " + rel(c.path);
        if (!c.target.empty()) line += " -> " + rel(c.target);
        lines.push_back(line);
    }
    return lines;
}

class FileLayer : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the folders apart, and anything left by an earlier run is removed
        // before use.
        dir_ = std::string(TAVRIN_TEST_TMP) + "/files-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        win32::StopFileSeam();
        // Gives the owner its rights back first, as a folder without them could not be emptied.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(FileLayer, LastErrorsOfFailedFileCallsArePerThread)
{
    // Backslashes are deliberate here: the layer has to accept Windows separators as well as the
    // slashes used elsewhere.
    const std::string missing = dir_ + "\\missing.dat";
    const std::string noFolder = dir_ + "\\none\\missing.dat";
    const std::string file = dir_ + "\\file.dat";
    WriteWhole(file, "x");

    struct Case {
        const char* what;
        std::function<bool()> call;
        DWORD error;
    };
    // A missing last part gives "file not found", while a missing folder on the way gives "path
    // not found". The refused move names the same file as source and target, once with a backslash
    // and once with a slash, and must fail because MOVEFILE_REPLACE_EXISTING is not given.
    const Case cases[] = {
        {"attributes of a missing file", [&] { return GetFileAttributesA(missing.c_str()) != INVALID_FILE_ATTRIBUTES; },
         ERROR_FILE_NOT_FOUND},
        {"attributes in a missing folder",
         [&] { return GetFileAttributesA(noFolder.c_str()) != INVALID_FILE_ATTRIBUTES; }, ERROR_PATH_NOT_FOUND},
        {"delete a missing file", [&] { return DeleteFileA(missing.c_str()) != FALSE; }, ERROR_FILE_NOT_FOUND},
        {"delete a folder", [&] { return DeleteFileA(dir_.c_str()) != FALSE; }, ERROR_ACCESS_DENIED},
        {"move a missing file", [&] { return MoveFileExA(missing.c_str(), (dir_ + "/b").c_str(), 0) != FALSE; },
         ERROR_FILE_NOT_FOUND},
        {"move onto an existing file without replacing",
         [&] { return MoveFileExA(file.c_str(), (dir_ + "/file.dat").c_str(), MOVEFILE_WRITE_THROUGH) != FALSE; },
         ERROR_ALREADY_EXISTS},
        {"temp file in a missing folder",
         [&] {
             char name[MAX_PATH];
             return GetTempFileNameA((dir_ + "/none").c_str(), "csv", 0, name) != 0;
         },
         ERROR_PATH_NOT_FOUND},
        {"open a missing file", [&] { return win32::OpenFile(missing, "rb") != nullptr; }, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Cleared so that the code read afterwards comes from this call and not from the case
        // before.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(ReadWhole(file), "x") << "the refused move left the file";

    // An arbitrary marker. The new thread must start from success, and its own failure must leave
    // this thread's value untouched.
    SetLastError(12345);
    std::thread([] {
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        GetFileAttributesA("/nonexistent-folder-of-the-test/x");
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }).join();
    EXPECT_EQ(GetLastError(), 12345u);
}

TEST_F(FileLayer, ReadOnlyComesFromThePermissionBitsEvenForRoot)
{
    const std::string file = dir_ + "/ro.dat";
    WriteWhole(file, "x");
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    ::chmod(file.c_str(), 0444);
    // 0444 has no write bit. Asking the system whether the file is writable would say yes for
    // root, so the answer has to come from the mode itself.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_READONLY);
    ::chmod(file.c_str(), 0244);
    // 0244 lets the owner write but not read. The write bit alone decides, so the file counts as
    // normal.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(dir_.c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileLayer, StreamsReadSeekAppendAndRefuseExisting)
{
    const std::string file = dir_ + "/s.txt";
    WriteWhole(file, "hello");
    std::FILE* f = win32::OpenFile(file, "r+b");
    ASSERT_NE(f, nullptr);
    char buffer[8] = {};
    ASSERT_EQ(std::fread(buffer, 1, 2, f), 2u);
    EXPECT_EQ(std::string(buffer, 2), "he");
    // C requires a repositioning between reading and writing on an update stream. Offset 4 is the
    // "o" of "hello", so writing "O!" replaces one byte and adds one, giving "hellO!".
    ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
    EXPECT_EQ(std::ftell(f), 4);
    std::fputs("O!", f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(ReadWhole(file), "hellO!");

    f = win32::OpenFile(file, "a");
    ASSERT_NE(f, nullptr);
    std::fputs("+", f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(ReadWhole(file), "hellO!+");

    // "x" asks for exclusive creation, so an existing file is refused and must not be emptied on
    // the way.
    EXPECT_EQ(win32::OpenFile(file, "wx"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadWhole(file), "hellO!+");
}

TEST_F(FileLayer, LocksAreExclusiveUntilClosed)
{
    const std::string file = dir_ + "/lock";
    win32::File a;
    win32::File b;
    ASSERT_TRUE(a.Open(file, O_RDWR | O_CREAT));
    ASSERT_TRUE(b.Open(file, O_RDWR));
    EXPECT_TRUE(a.Lock());
    // Both objects belong to one process, so the lock has to be tied to the open file. Classic
    // per-process record locks would let the second one through.
    EXPECT_FALSE(b.Lock());
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(a.Close());
    // Succeeds because closing the first object gave up its lock, with no separate unlock call.
    EXPECT_TRUE(b.Lock());
}

TEST_F(FileLayer, TheSeamLogsEveryCallOfAWriteAndItsMove)
{
    const std::string staged = dir_ + "/new.tmp";
    const std::string target = dir_ + "/save.dat";
    // Written before the seam starts, so it does not appear in the log.
    WriteWhole(target, "old");
    win32::StartFileSeam();
    std::FILE* f = win32::OpenFile(staged, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    ASSERT_TRUE(win32::SyncFile(f));
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_TRUE(MoveFileExA(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_NE(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileA(target.c_str()));
    // The text stays in the stream's buffer until SyncFile, so Flush and Write are logged before
    // the sync itself, and Close has nothing left to write. The write-through move adds a sync of
    // the target and one of its folder, so that the rename itself reaches the disk.
    const std::vector<std::string> expected = {"Open new.tmp",      "Flush new.tmp",      "Write new.tmp",
                                               "SyncFile new.tmp",  "Close new.tmp",      "Move new.tmp -> save.dat",
                                               "SyncFile save.dat", "SyncFolder " + dir_, "Attributes save.dat",
                                               "Delete save.dat"};
    EXPECT_EQ(CallLines(dir_), expected);
    EXPECT_EQ(win32::FileCallCount(), expected.size());
    win32::StopFileSeam();
    GetFileAttributesA(target.c_str());
    EXPECT_EQ(win32::FileCallCount(), 0u) << "a stopped seam counts nothing";
}

// Each call of a settings-style write failed in turn: the write reports it,
// the error is the one asked for, and the old file is never lost.
TEST_F(FileLayer, EachFailedCallOfAReplacingWriteIsReportedAndKeepsTheOldFile)
{
    const std::string staged = dir_ + "/new.tmp";
    const std::string target = dir_ + "/save.dat";
    auto write = [&]() {
        std::FILE* f = win32::OpenFile(staged, "wb");
        if (f == nullptr) return false;
        bool ok = std::fputs("new", f) >= 0 && win32::SyncFile(f);
        // fclose stands on the left so that it runs even when the write or sync failed. With the
        // operands swapped, a failure would leak the stream.
        ok = std::fclose(f) == 0 && ok;
        // The move is skipped unless the staged file was written and closed without error, which
        // keeps the old file in place.
        return ok && MoveFileExA(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    };
    WriteWhole(target, "old");
    win32::StartFileSeam();
    ASSERT_TRUE(write());
    const unsigned calls = win32::FileCallCount();
    // Open, Flush, Write, SyncFile and Close are calls 1 to 5, the move is 6 and its two syncs are
    // 7 and 8. The bound of 6 further down depends on this numbering.
    ASSERT_EQ(calls, 8u);
    for (const int error : {ENOSPC, EIO}) {
        for (unsigned n = 1; n <= calls; ++n) {
            WriteWhole(target, "old");
            ::unlink(staged.c_str());
            // Started again in each round so that n counts from the Open inside write, not from
            // the preparation above.
            win32::StartFileSeam();
            // Fails a single call. If the failure lasted, reading the target back would fail as
            // well.
            win32::FailFileCall(n, error);
            EXPECT_FALSE(write()) << "call " << n;
            // The injected error has to survive the fclose that still runs after a failed write or
            // sync.
            EXPECT_EQ(errno, error) << "call " << n;
            EXPECT_EQ(GetLastError(), error == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT) << "call " << n;
            const std::string now = ReadWhole(target);
            // The move itself or its flushes failing after the rename: the new
            // file is in place but the write still reports the failure.
            EXPECT_TRUE(now == "old" || (now == "new" && n >= 6)) << "call " << n << ": " << now;
        }
    }
    // Every later call failing (a full disk) stops at the first.
    win32::StopFileSeam();
    WriteWhole(target, "old");
    win32::StartFileSeam();
    // Call 3 is the Write. The last argument makes every call after it fail too.
    win32::FailFileCall(3, ENOSPC, true);
    EXPECT_FALSE(write());
    // Stopped before the check, because the reading below would otherwise fail as well.
    win32::StopFileSeam();
    EXPECT_EQ(ReadWhole(target), "old");
}

TEST_F(FileLayer, TheSeamEndsTheProcessAtTheChosenCall)
{
    const std::string a = dir_ + "/a";
    const std::string b = dir_ + "/b";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The seam ends the whole process, so this runs in a forked child. Should the seam not act,
    // the child leaves with 0, and _exit keeps it from running on into the parent's remaining
    // tests.
    if (child == 0) {
        win32::StartFileSeam();
        // The first file takes three calls, so the fourth is the Open of the second file.
        win32::EndProcessAtFileCall(4);
        WriteWhole(a, "a"); // Open, Write, Close
        WriteWhole(b, "b"); // ends before its Open
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), win32::kFileSeamExitCode);
    EXPECT_EQ(ReadWhole(a), "a");
    // The process ends before the chosen call is carried out, so the file was not even created.
    EXPECT_FALSE(fs::exists(b));
}

} // namespace

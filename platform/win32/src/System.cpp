// Locale, local time, the command line, files and folders.
#include "win32/System.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "FileLayer.h"
#include "win32/Files.h"
#include "win32/Text.h"

namespace {
// Guards gCommandLine, which SetCommandLine writes and GetCommandLineA reads.
std::mutex gCommandLineMutex;
std::string gCommandLine;

// A locale name such as "ja", "ja_JP.UTF-8", "ja.SJIS" or "ja@x".
bool IsJapaneseLocale(const char* v)
{
    // The tests run left to right and stop at the first mismatch, so a short string is never read
    // past its terminator. The third character must end the language part: "ja_JP" passes, "jam"
    // does not.
    return v[0] == 'j' && v[1] == 'a' && (v[2] == '\0' || v[2] == '_' || v[2] == '.' || v[2] == '@');
}

using win32::FileOp;
using win32::detail::FailWith;
using win32::detail::PassFileCall;

// Copies a file through the file layer; the copy is durable when sync is set.
// A failed copy removes what it created.
bool CopyThrough(const std::string& fromHost, const std::string& toHost, int createFlags, bool sync)
{
    win32::File from;
    win32::File to;
    // createFlags decides what happens to an existing target: O_TRUNC empties it, O_EXCL makes the
    // open fail. That failure returns here, ahead of the cleanup below, so a file that was already
    // there is not unlinked.
    if (!from.OpenHostPath(fromHost, O_RDONLY) || !to.OpenHostPath(toHost, O_WRONLY | O_CREAT | createFlags))
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const long n = from.Read(buffer, sizeof buffer);
        if (n <= 0) {
            // Zero bytes means the end of the file and a complete copy; a negative count is a read
            // error.
            ok = n == 0;
            break;
        }
        if (!to.Write(buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok && sync) ok = to.Sync();
    // Close stands first so that it runs even after a failed copy, and its own failure counts too,
    // since a write error may only show up then.
    ok = to.Close() && ok;
    if (!ok) {
        // unlink may change errno, so both error values are kept across the cleanup and the caller
        // sees the cause of the failed copy.
        const int error = errno;
        const DWORD last = GetLastError();
        ::unlink(toHost.c_str());
        errno = error;
        SetLastError(last);
    }
    return ok;
}

// Moves a file across file systems: a copy beside the target, renamed over it
// (or onto a free name only), then the source removed.
bool CopyAcross(const std::string& from, const std::string& to, bool replace)
{
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return FailWith(errno, FileOp::Move, from);
    // Only regular files are copied across; a folder, for example, is refused with EACCES.
    if (!S_ISREG(st.st_mode)) return FailWith(EACCES, FileOp::Move, from);
    // The copy takes a name in the target's own folder, so the last step stays within one file
    // system. Moving to "/b/x.dat" first fills "/b/x.dat.moving". The data is flushed before the
    // file gets its final name, so that name never stands for a half-written copy.
    const std::string temp = to + ".moving";
    if (!CopyThrough(from, temp, O_TRUNC, true)) return false;
    if (!PassFileCall(FileOp::Move, temp, to)) {
        ::unlink(temp.c_str());
        return false;
    }
    bool placed;
    if (replace) {
        placed = ::rename(temp.c_str(), to.c_str()) == 0;
    } else {
        // link() fails when the target exists, so no file is ever overwritten.
        placed = ::link(temp.c_str(), to.c_str()) == 0;
    }
    // Saved before the unlink, which fails after a successful rename because the temporary name is
    // already gone. After link() the same unlink drops the second name and leaves the target in
    // place.
    const int error = errno;
    ::unlink(temp.c_str());
    if (!placed) return FailWith(error, FileOp::Move, to);
    // The source goes last, so a failure at any earlier step leaves it intact. If removing it
    // fails, the call reports failure although the target is already complete, and both files
    // exist.
    if (!PassFileCall(FileOp::Delete, from)) return false;
    return ::unlink(from.c_str()) == 0 || FailWith(errno, FileOp::Delete, from);
}

} // namespace

LCID GetUserDefaultLCID()
{
    // The first variable that is set and not empty decides alone, even when it is not Japanese:
    // LC_ALL=C with LANG=ja_JP.UTF-8 gives 1033.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && v[0] != '\0') return IsJapaneseLocale(v) ? 1041 : 1033;
    }
    return 1033;
}

namespace {
std::mutex gLocalTimeMutex;
bool gLocalTimeSet = false; // a test's time
SYSTEMTIME gLocalTime{};
std::once_flag gLocalTimeEnvOnce;
bool gLocalTimeEnvSet = false; // TAVRIN_LOCAL_TIME
SYSTEMTIME gLocalTimeEnv{};

// The set time, if any, into t.
bool SetTime(SYSTEMTIME* t)
{
    // The environment is read once per process, so later changes to the variable have no effect.
    // Text that does not parse leaves gLocalTimeEnvSet false, and the real clock is used.
    std::call_once(gLocalTimeEnvOnce, [] {
        const std::string text = win32::GetEnv("TAVRIN_LOCAL_TIME");
        if (!text.empty()) gLocalTimeEnvSet = win32::ParseLocalTime(text, gLocalTimeEnv);
    });
    std::lock_guard<std::mutex> lock(gLocalTimeMutex);
    // A test's time wins over the one from the environment.
    if (gLocalTimeSet) *t = gLocalTime;
    else if (gLocalTimeEnvSet) *t = gLocalTimeEnv;
    else return false;
    return true;
}
} // namespace

// Null withdraws the test's time; GetLocalTime then goes back to the environment's time, or to the
// clock if there is none.
void win32::SetLocalTimeForTests(const SYSTEMTIME* time)
{
    std::lock_guard<std::mutex> lock(gLocalTimeMutex);
    gLocalTimeSet = time != nullptr;
    if (time != nullptr) gLocalTime = *time;
}

// Reads year, month, day, hour and minute joined by dashes, as in "2024-02-29-18-30". On failure
// out is left untouched; on success its seconds and milliseconds are zero.
bool win32::ParseLocalTime(const std::string& text, SYSTEMTIME& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d-%2d-%2d%n", &y, &mo, &d, &h, &mi, &used) != 5) return false;
    // %n stores how many characters were read, so trailing text is refused. The fixed length also
    // turns away short fields: "2024-1-02-03-04" has 15 characters.
    if (static_cast<std::size_t>(used) != text.size() || text.size() != 16) return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    // timegm carries days that do not exist into the next month: 30 February 2023 becomes 2 March,
    // so the day read back is 2 and not 30. Working in UTC keeps the host's time zone out of both
    // the check and the weekday.
    const time_t noon = timegm(&tm);
    std::tm check{};
    gmtime_r(&noon, &check);
    if (check.tm_mday != d) return false; // 31 April and the like
    out = SYSTEMTIME{};
    out.wYear = static_cast<WORD>(y);
    out.wMonth = static_cast<WORD>(mo);
    out.wDay = static_cast<WORD>(d);
    out.wDayOfWeek = static_cast<WORD>(check.tm_wday);
    out.wHour = static_cast<WORD>(h);
    out.wMinute = static_cast<WORD>(mi);
    return true;
}

void GetLocalTime(SYSTEMTIME* t)
{
    if (t == nullptr) return;
    if (SetTime(t)) return;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &tm);
    t->wYear = static_cast<WORD>(tm.tm_year + 1900);
    t->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    t->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    t->wDay = static_cast<WORD>(tm.tm_mday);
    t->wHour = static_cast<WORD>(tm.tm_hour);
    t->wMinute = static_cast<WORD>(tm.tm_min);
    t->wSecond = static_cast<WORD>(tm.tm_sec);
    t->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Unsigned
    // subtraction still gives the right span across one wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms.
    // The steady clock does not jump when the system time is set.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

LPCSTR GetCommandLineA()
{
    std::lock_guard<std::mutex> lock(gCommandLineMutex);
    return gCommandLine.c_str();
}

BOOL MakeSureDirectoryPathExists(LPCSTR path)
{
    if (path == nullptr) return FALSE;
    std::string host = win32::HostPath(path);
    // Only the part before the last separator is created: "save\a.dat" makes "save", while
    // "save\sub\" makes "save/sub".
    size_t cut = host.rfind('/');
    if (cut == std::string::npos) return TRUE; // no folder part
    std::string folder = host.substr(0, cut);
    if (folder.empty()) return TRUE;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The result rests on whether the folder is there now, not on who created it, so an existing
    // folder counts as success.
    return std::filesystem::is_directory(folder, ec) ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR path, void*)
{
    if (path == nullptr) return FALSE;
    std::string host = win32::HostPath(path);
    // Makes one level only: a missing parent or an existing name gives FALSE.
    return ::mkdir(host.c_str(), 0777) == 0 ? TRUE : FALSE;
}

// With unique set, the name is only composed and no file is made. With unique 0, numbers are tried
// until one gives a new, empty file, which stays behind to reserve the name. "C:\T", prefix "csv"
// and number 0x1F give "C:\T\csv1F.tmp".
UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (pathName == nullptr || tempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir = pathName;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += "\\";
    std::string pre = prefix != nullptr ? std::string(prefix).substr(0, 3) : std::string();
    static std::mutex m;
    // Starting from the process id makes it less likely that two processes try the same names: id
    // 70000 gives 4464, so the first number tried is 4465, "1171" in hex.
    static UINT counter = static_cast<UINT>(::getpid()) & 0xFFFF;
    std::lock_guard<std::mutex> lock(m);
    for (int attempt = 0; attempt < 65535; ++attempt) {
        // Only the low 16 bits of a number are used, as Win32 does.
        UINT n = (unique != 0 ? unique : ++counter) & 0xFFFF;
        // 0 is the failure result, so the counter skips it when its low 16 bits wrap.
        if (n == 0 && unique == 0) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", n);
        std::string name = dir + pre + hex + ".tmp";
        // Leaves room for the terminator in a caller's buffer of MAX_PATH bytes.
        if (name.size() >= static_cast<size_t>(MAX_PATH)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        if (unique != 0) {
            std::memcpy(tempFileName, name.c_str(), name.size() + 1);
            return n;
        }
        const std::string host = win32::HostPath(name);
        if (!PassFileCall(FileOp::TempFile, host)) return 0;
        // O_EXCL tests for the name and creates it in one step, so no other process can take it in
        // between. EEXIST moves on to the next number; any other error ends the search.
        int fd = ::open(host.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(tempFileName, name.c_str(), name.size() + 1);
            return n;
        }
        if (errno != EEXIST) {
            FailWith(errno, FileOp::TempFile, host);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags)
{
    if (existing == nullptr || target == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = win32::HostPath(existing);
    const std::string to = win32::HostPath(target);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (!PassFileCall(FileOp::Move, from, to)) return FALSE;
    int r;
    if (replace) {
        r = ::rename(from.c_str(), to.c_str());
    } else {
        // Refuses an existing target in the same step as the move.
        r = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        // The file system or the kernel may not support RENAME_NOREPLACE. The fallback looks with
        // lstat, so a dangling link also counts as an existing target.
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0) return FailWith(EEXIST, FileOp::Move, to);
            r = ::rename(from.c_str(), to.c_str());
        }
    }
    if (r != 0) {
        const int error = errno;
        // EXDEV means the two paths lie on different file systems, where rename cannot work; the
        // copy is made only if the caller allowed it.
        if (error != EXDEV || (flags & MOVEFILE_COPY_ALLOWED) == 0) {
            // A missing source is reported on the source, anything else on the target.
            return FailWith(error, FileOp::Move, error == ENOENT && ::access(from.c_str(), F_OK) != 0 ? from : to);
        }
        if (!CopyAcross(from, to, replace)) return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The name has moved; a failed flush still fails the call, since the
        // move may not survive a power loss.
        if (!win32::detail::SyncHostFile(to)) return FALSE;
        const std::string toFolder = win32::HostFolderOf(to);
        // A rename changes folder entries, so the folders are flushed as well as the file; when
        // both paths share one folder it is flushed once.
        if (!win32::detail::SyncHostFolder(toFolder)) return FALSE;
        const std::string fromFolder = win32::HostFolderOf(from);
        if (fromFolder != toFolder && !win32::detail::SyncHostFolder(fromFolder)) return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string host = win32::HostPath(path);
    if (!PassFileCall(FileOp::Delete, host)) return FALSE;
    return ::unlink(host.c_str()) == 0 || FailWith(errno, FileOp::Delete, host) ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists)
{
    if (existing == nullptr || target == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The copy is not flushed to disk, unlike the one CopyAcross makes.
    return CopyThrough(win32::HostPath(existing), win32::HostPath(target), failIfExists ? O_EXCL : O_TRUNC, false)
               ? TRUE
               : FALSE;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    const std::string host = win32::HostPath(path);
    if (!PassFileCall(FileOp::Attributes, host)) return INVALID_FILE_ATTRIBUTES;
    if (::stat(host.c_str(), &st) != 0) {
        FailWith(errno, FileOp::Attributes, host);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Tested first, so a write-protected folder is still reported as a folder.
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // The permission bits, not access(): root may write anything.
    return (st.st_mode & S_IWUSR) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

namespace win32 {

void SetCommandLine(int argc, char** argv)
{
    // The host hands arguments over in UTF-8; the game reads CP932.
    std::string line;
    // Starts at 1 to leave out the program name. Arguments are joined by single spaces without
    // quotes, so "-a" and "b c" become "-a b c".
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += Utf8ToCp932(argv[i] != nullptr ? argv[i] : "");
    }
    SetCommandLine(line);
}

void SetCommandLine(const std::string& commandLine)
{
    std::lock_guard<std::mutex> lock(gCommandLineMutex);
    gCommandLine = commandLine;
}

bool FileExists(const std::string& cp932Path)
{
    struct stat st {};
    // True for folders too. Any failure of stat counts as absent, including a folder that may not
    // be searched.
    return ::stat(HostPath(cp932Path).c_str(), &st) == 0;
}

// An unset variable and an empty one both give an empty string.
std::string GetEnv(const char* name)
{
    const char* v = name != nullptr ? std::getenv(name) : nullptr;
    return v != nullptr ? std::string(v) : std::string();
}

} // namespace win32

#include "win32/System.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <fcntl.h>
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

#include "win32/Text.h"

namespace {
std::mutex gCommandLineMutex;
std::string gCommandLine;

// The folder part of a host path ("." for a bare name, "/" for a file in the root).
std::string FolderOf(const std::string& hostPath)
{
    const size_t cut = hostPath.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : hostPath.substr(0, cut);
}

void SyncPath(const std::string& hostPath, int flags)
{
    int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A locale name such as "ja", "ja_JP.UTF-8", "ja.SJIS" or "ja@x".
bool IsJapaneseLocale(const char* v)
{
    return v[0] == 'j' && v[1] == 'a' && (v[2] == '\0' || v[2] == '_' || v[2] == '.' || v[2] == '@');
}

// Moves a file across file systems: a copy beside the target, renamed over it
// (or onto a free name only), then the source removed.
bool CopyAcross(const std::string& from, const std::string& to, bool replace)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec)) return false;
    const std::string temp = to + ".moving";
    if (!std::filesystem::copy_file(from, temp, std::filesystem::copy_options::overwrite_existing, ec)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    SyncPath(temp, O_RDONLY);
    bool placed;
    if (replace) {
        placed = ::rename(temp.c_str(), to.c_str()) == 0;
    } else {
        // link() fails when the target exists, so no file is ever overwritten.
        placed = ::link(temp.c_str(), to.c_str()) == 0;
        ::unlink(temp.c_str());
    }
    if (!placed) {
        ::unlink(temp.c_str());
        return false;
    }
    ::unlink(from.c_str());
    return true;
}
} // namespace

LCID GetUserDefaultLCID()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && v[0] != '\0') return IsJapaneseLocale(v) ? 1041 : 1033;
    }
    return 1033;
}

void GetLocalTime(SYSTEMTIME* t)
{
    if (t == nullptr) return;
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
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

LPCSTR GetCommandLineA()
{
    std::lock_guard<std::mutex> lock(gCommandLineMutex);
    return gCommandLine.c_str();
}

BOOL MakeSureDirectoryPathExists(LPCSTR path)
{
    if (path == nullptr) return FALSE;
    std::string host = win32::HostPath(path);
    size_t cut = host.rfind('/');
    if (cut == std::string::npos) return TRUE; // no folder part
    std::string folder = host.substr(0, cut);
    if (folder.empty()) return TRUE;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec) ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR path, void*)
{
    if (path == nullptr) return FALSE;
    std::string host = win32::HostPath(path);
    return ::mkdir(host.c_str(), 0777) == 0 ? TRUE : FALSE;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (pathName == nullptr || tempFileName == nullptr) return 0;
    std::string dir = pathName;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += "\\";
    std::string pre = prefix != nullptr ? std::string(prefix).substr(0, 3) : std::string();
    static std::mutex m;
    static UINT counter = static_cast<UINT>(::getpid()) & 0xFFFF;
    std::lock_guard<std::mutex> lock(m);
    for (int attempt = 0; attempt < 65535; ++attempt) {
        // Only the low 16 bits of a number are used, as Win32 does.
        UINT n = (unique != 0 ? unique : ++counter) & 0xFFFF;
        if (n == 0 && unique == 0) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", n);
        std::string name = dir + pre + hex + ".tmp";
        if (name.size() >= static_cast<size_t>(MAX_PATH)) return 0;
        if (unique != 0) {
            std::memcpy(tempFileName, name.c_str(), name.size() + 1);
            return n;
        }
        int fd = ::open(win32::HostPath(name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(tempFileName, name.c_str(), name.size() + 1);
            return n;
        }
        if (errno != EEXIST) return 0;
    }
    return 0;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags)
{
    if (existing == nullptr || target == nullptr) return FALSE;
    std::string from = win32::HostPath(existing);
    std::string to = win32::HostPath(target);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    int r;
    if (replace) {
        r = ::rename(from.c_str(), to.c_str());
    } else {
        // Refuses an existing target in the same step as the move.
        r = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st{};
            if (::lstat(to.c_str(), &st) == 0) return FALSE;
            r = ::rename(from.c_str(), to.c_str());
        }
    }
    if (r != 0) {
        if (errno != EXDEV || (flags & MOVEFILE_COPY_ALLOWED) == 0) return FALSE;
        if (!CopyAcross(from, to, replace)) return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        SyncPath(to, O_RDONLY);
        SyncPath(FolderOf(to), O_RDONLY | O_DIRECTORY);
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    if (path == nullptr) return FALSE;
    return ::unlink(win32::HostPath(path).c_str()) == 0 ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists)
{
    if (existing == nullptr || target == nullptr) return FALSE;
    std::error_code ec;
    auto opt = failIfExists ? std::filesystem::copy_options::none
                            : std::filesystem::copy_options::overwrite_existing;
    return std::filesystem::copy_file(win32::HostPath(existing), win32::HostPath(target), opt, ec) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    if (path == nullptr) return INVALID_FILE_ATTRIBUTES;
    struct stat st{};
    std::string host = win32::HostPath(path);
    if (::stat(host.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    DWORD a = 0;
    if (::access(host.c_str(), W_OK) != 0) a |= FILE_ATTRIBUTE_READONLY;
    return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

namespace win32 {

void SetCommandLine(int argc, char** argv)
{
    // The host hands arguments over in UTF-8; the game reads CP932.
    std::string line;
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

std::FILE* OpenFile(const std::string& cp932Path, const char* mode)
{
    if (mode == nullptr) return nullptr;
    std::string m;
    for (const char* p = mode; *p; ++p) {
        if (*p != 't') m.push_back(*p);
    }
    return std::fopen(HostPath(cp932Path).c_str(), m.c_str());
}

bool FileExists(const std::string& cp932Path)
{
    struct stat st{};
    return ::stat(HostPath(cp932Path).c_str(), &st) == 0;
}

bool ReadWholeFile(const std::string& cp932Path, std::string& out)
{
    out.clear();
    std::FILE* f = OpenFile(cp932Path, "rb");
    if (f == nullptr) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

std::string GetEnv(const char* name)
{
    const char* v = name != nullptr ? std::getenv(name) : nullptr;
    return v != nullptr ? std::string(v) : std::string();
}

} // namespace win32

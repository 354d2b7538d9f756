// The file layer: every file operation of the stand-in, with the seams tests use to watch or fail them.
#include "win32/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FileLayer.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace {

// One value per thread, as on Windows, so a failure in one thread does not overwrite the error
// another is about to read.
thread_local DWORD tLastError = 0;

// What a test asked of the layer.
struct Fault {
    // Position of the call to fail, counted from 1 since StartFileSeam.
    unsigned at;
    // An errno value, or 0 to let UsualFault pick one that suits the operation.
    int error;
    bool andLater;
};

struct Seam {
    unsigned count = 0;
    std::vector<Fault> faults;
    unsigned endAt = 0;
    std::vector<win32::FileCall> calls;
};

// Lets PassFileCall return without taking the mutex while no test watches; the rest of the seam's
// state is guarded by gSeamMutex.
std::atomic<bool> gSeamOn{false};
std::mutex gSeamMutex;
Seam gSeam;

int UsualFault(win32::FileOp op)
{
    using win32::FileOp;
    switch (op) {
    case FileOp::TempFile:
    case FileOp::Attributes:
    case FileOp::Open:
    case FileOp::Move:
    case FileOp::Delete:
    case FileOp::List: return EACCES;
    case FileOp::Lock: return EWOULDBLOCK;
    default: return EIO;
    }
}

// Looks at the folder that holds hostPath, not at hostPath itself: for "/a/b" it tests "/a".
bool FolderExists(const std::string& hostPath)
{
    struct stat st {};
    const std::string folder = win32::HostFolderOf(hostPath);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- streams of OpenFile ----

struct StreamCookie {
    win32::File file;
    std::FILE* stream = nullptr;
};

// Finds the File behind a stream, because fileno gives no descriptor for a stream made by
// fopencookie. OpenFile adds the entry and StreamClose removes it.
std::mutex gStreamMutex;
std::unordered_map<std::FILE*, StreamCookie*> gStreams;

// The cookie is used after the lock is released, so the caller must not let another thread close
// the stream meanwhile.
StreamCookie* CookieOf(std::FILE* stream)
{
    std::lock_guard<std::mutex> lock(gStreamMutex);
    auto it = gStreams.find(stream);
    return it != gStreams.end() ? it->second : nullptr;
}

ssize_t StreamRead(void* c, char* buffer, size_t size)
{
    return static_cast<StreamCookie*>(c)->file.Read(buffer, size);
}

// stdio takes 0 for a failed write.
ssize_t StreamWrite(void* c, const char* data, size_t size)
{
    return static_cast<StreamCookie*>(c)->file.Write(data, size) ? static_cast<ssize_t>(size) : 0;
}

int StreamSeek(void* c, off64_t* position, int whence)
{
    // The position is both input and output: stdio passes the offset and expects the resulting
    // absolute position back.
    const long long at = static_cast<StreamCookie*>(c)->file.Seek(*position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

int StreamClose(void* c)
{
    auto* cookie = static_cast<StreamCookie*>(c);
    {
        // The entry goes while fclose is still running. Once the stream is freed, a later stream
        // may get the same address and must not meet an old cookie.
        std::lock_guard<std::mutex> lock(gStreamMutex);
        gStreams.erase(cookie->stream);
    }
    const bool closed = cookie->file.Close();
    // Deleting the cookie may change errno, and the caller of fclose needs the one that Close set.
    const int saved = errno;
    delete cookie;
    errno = saved;
    return closed ? 0 : -1;
}

} // namespace

DWORD GetLastError() { return tLastError; }

void SetLastError(DWORD error) { tLastError = error; }

namespace win32 {

const char* FileOpName(FileOp op)
{
    switch (op) {
    case FileOp::TempFile: return "TempFile";
    case FileOp::Attributes: return "Attributes";
    case FileOp::Open: return "Open";
    case FileOp::Read: return "Read";
    case FileOp::Write: return "Write";
    case FileOp::Flush: return "Flush";
    case FileOp::SyncFile: return "SyncFile";
    case FileOp::SyncFolder: return "SyncFolder";
    case FileOp::Close: return "Close";
    case FileOp::Move: return "Move";
    case FileOp::Delete: return "Delete";
    case FileOp::Lock: return "Lock";
    case FileOp::List: return "List";
    }
    return "?";
}

std::string HostFolderOf(const std::string& hostPath)
{
    // Cuts at the last slash: "a/b" gives "a", "/x" gives "/", and "x" gives "." because a bare
    // name lies in the current folder.
    const size_t cut = hostPath.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : hostPath.substr(0, cut);
}

namespace detail {

bool PassFileCall(FileOp op, const std::string& hostPath, const std::string& hostTarget)
{
    if (!gSeamOn.load(std::memory_order_acquire)) return true;
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(gSeamMutex);
        // StopFileSeam may have run between the first look and taking the lock; without this
        // second look the call would be recorded in a state already cleared.
        if (!gSeamOn.load(std::memory_order_relaxed)) return true;
        const unsigned n = ++gSeam.count;
        gSeam.calls.push_back(FileCall{op, hostPath, hostTarget});
        // The call is already counted but its operation is not carried out. _exit runs no exit
        // handlers and flushes no stdio buffers, so unwritten data is lost as in a sudden end.
        if (gSeam.endAt != 0 && n == gSeam.endAt) ::_exit(kFileSeamExitCode);
        for (const Fault& f : gSeam.faults) {
            // The last matching fault wins. With a fault at 3 and andLater set, calls 1 and 2 pass
            // and 3, 4 and later ones fail; without andLater, call 4 passes again.
            if (n == f.at || (f.andLater && n > f.at)) error = f.error != 0 ? f.error : UsualFault(op);
        }
    }
    if (error == 0) return true;
    return FailWith(error, op, hostPath);
}

DWORD Win32ErrorOf(int error, FileOp op, const std::string& hostPath)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    // POSIX has one error where Win32 has two: if the parent folder exists, the file itself is
    // missing, otherwise the path is.
    case ENOENT: return FolderExists(hostPath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST:
    // The same errno depends on the operation: a move onto an existing name and a creation of one
    // have different Win32 codes.
    case ENOTEMPTY: return op == FileOp::Move ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EIO: return op == FileOp::Read ? ERROR_READ_FAULT : ERROR_WRITE_FAULT;
    case EWOULDBLOCK: return ERROR_LOCK_VIOLATION;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

bool FailWith(int error, FileOp op, const std::string& hostPath)
{
    // The mapping may call stat, which can change errno, so errno is set after it. The constant
    // false lets callers write "ok || FailWith(...)".
    SetLastError(Win32ErrorOf(error, op, hostPath));
    errno = error;
    return false;
}

bool SyncHostFile(const std::string& hostPath)
{
    if (!PassFileCall(FileOp::SyncFile, hostPath)) return false;
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FailWith(errno, FileOp::SyncFile, hostPath);
    const bool ok = ::fsync(fd) == 0;
    // Kept before the close below, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return ok || FailWith(error, FileOp::SyncFile, hostPath);
}

// Syncing a folder makes its entries durable, such as a file just created or renamed in it;
// syncing the file alone does not promise that. O_DIRECTORY makes a path to a plain file fail with
// ENOTDIR.
bool SyncHostFolder(const std::string& hostFolder)
{
    if (!PassFileCall(FileOp::SyncFolder, hostFolder)) return false;
    const int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FailWith(errno, FileOp::SyncFolder, hostFolder);
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return ok || FailWith(error, FileOp::SyncFolder, hostFolder);
}

} // namespace detail

using detail::FailWith;
using detail::PassFileCall;

// ---- File ----

File::~File()
{
    if (IsOpen()) Close();
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept
{
    // Without this test, assigning a file to itself would close its own descriptor.
    if (this != &other) {
        if (IsOpen()) Close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool File::Open(const std::string& cp932Path, int flags, unsigned mode)
{
    return OpenHostPath(HostPath(cp932Path), flags, mode);
}

bool File::OpenHostPath(const std::string& hostPath, int flags, unsigned mode)
{
    if (IsOpen()) Close();
    // Set before the gate so that a refused open, too, is logged and mapped under the new path.
    path_ = hostPath;
    if (!PassFileCall(FileOp::Open, path_)) return false;
    fd_ = ::open(path_.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd_ >= 0 || FailWith(errno, FileOp::Open, path_);
}

// May return fewer bytes than asked, and 0 at the end of the file. The gate is passed once, so
// retries after a signal do not shift a test's call numbers.
long File::Read(void* buffer, std::size_t size)
{
    if (!PassFileCall(FileOp::Read, path_)) return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) {
            FailWith(errno, FileOp::Read, path_);
            return -1;
        }
    }
}

bool File::Write(const void* data, std::size_t size)
{
    if (!PassFileCall(FileOp::Write, path_)) return false;
    const char* p = static_cast<const char*>(data);
    // The system may take part of the data: if 4 of 10 bytes are written, the next round starts at
    // byte 4 with 6 left. After a failure, earlier parts may already be in the file.
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailWith(errno, FileOp::Write, path_);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (!PassFileCall(FileOp::Write, path_)) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite leaves the file position alone, so offset has to be advanced by hand for the next
        // round.
        const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailWith(errno, FileOp::Write, path_);
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Does not pass the gate, so seeks are neither counted nor failed by a test; an error sets errno
// but not the last error.
long long File::Seek(long long offset, int whence)
{
    return static_cast<long long>(::lseek(fd_, static_cast<off_t>(offset), whence));
}

bool File::Sync()
{
    if (!PassFileCall(FileOp::SyncFile, path_)) return false;
    return ::fsync(fd_) == 0 || FailWith(errno, FileOp::SyncFile, path_);
}

bool File::Lock()
{
    if (!PassFileCall(FileOp::Lock, path_)) return false;
    // Does not wait: if another open of the file holds the lock, this fails at once with
    // EWOULDBLOCK, which becomes ERROR_LOCK_VIOLATION. The lock goes with the open file, so
    // closing it releases it.
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || FailWith(errno, FileOp::Lock, path_);
}

bool File::Close()
{
    if (!IsOpen()) return FailWith(EBADF, FileOp::Close, path_);
    // Given up before anything can fail, so a second Close, or the destructor, cannot close a
    // number the system may have given to another file.
    const int fd = std::exchange(fd_, -1);
    // The descriptor is released even when the close reports an error.
    const bool passed = PassFileCall(FileOp::Close, path_);
    // Means something when the gate refused the call; it is saved because the real close below may
    // change errno.
    const int injected = errno;
    const bool closed = ::close(fd) == 0;
    if (!passed) return FailWith(injected, FileOp::Close, path_);
    return closed || FailWith(errno, FileOp::Close, path_);
}

bool SyncFolder(const std::string& cp932Folder) { return detail::SyncHostFolder(HostPath(cp932Folder)); }

bool ListFolder(const std::string& cp932Folder, std::vector<std::string>& names)
{
    names.clear();
    const std::string host = HostPath(cp932Folder);
    if (!detail::PassFileCall(FileOp::List, host)) return false;
    DIR* dir = ::opendir(host.c_str());
    if (dir == nullptr) return detail::FailWith(errno, FileOp::List, host);
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; errno tells them apart if it was
        // cleared first.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(Utf8ToCp932(name));
    }
    ::closedir(dir);
    if (error == 0) return true;
    // A listing that broke off midway is not handed out as if it were complete.
    names.clear();
    return detail::FailWith(error, FileOp::List, host);
}

// ---- streams ----

std::FILE* OpenFile(const std::string& cp932Path, const char* mode)
{
    if (mode == nullptr || mode[0] == '\0') return nullptr;
    int flags;
    std::string streamMode;
    switch (mode[0]) {
    case 'r':
        // The access mode is added once the whole mode string is read, since "+" may come before
        // or after "b". For example "wb+" ends as O_CREAT, O_TRUNC and O_RDWR with the stream mode
        // "w+".
        flags = 0;
        streamMode = "r";
        break;
    case 'w':
        flags = O_CREAT | O_TRUNC;
        streamMode = "w";
        break;
    case 'a':
        flags = O_CREAT | O_APPEND;
        streamMode = "a";
        break;
    default: errno = EINVAL; return nullptr;
    }
    bool update = false;
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == '+') update = true;
        else if (*p == 'x') flags |= O_EXCL;
        // "b" and "t" change nothing: the caller writes its own line ends.
    }
    if (update) {
        flags |= O_RDWR;
        streamMode += "+";
    } else {
        flags |= mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    }

    // Owned here until fopencookie succeeds; from then on the stream owns it and StreamClose
    // deletes it.
    auto* cookie = new StreamCookie;
    if (!cookie->file.Open(cp932Path, flags)) {
        const int error = errno;
        delete cookie;
        errno = error;
        return nullptr;
    }
    cookie_io_functions_t io{};
    io.read = StreamRead;
    io.write = StreamWrite;
    io.seek = StreamSeek;
    io.close = StreamClose;
    std::FILE* stream = ::fopencookie(cookie, streamMode.c_str(), io);
    if (stream == nullptr) {
        delete cookie;
        return nullptr;
    }
    cookie->stream = stream;
    std::lock_guard<std::mutex> lock(gStreamMutex);
    gStreams[stream] = cookie;
    return stream;
}

// Passes the gate itself, and the buffered bytes then go through StreamWrite and File::Write,
// which pass it again. A flush with pending data therefore counts as a Flush call followed by at
// least one Write call.
bool FlushFile(std::FILE* stream)
{
    if (stream == nullptr) return FailWith(EBADF, FileOp::Flush, std::string());
    StreamCookie* cookie = CookieOf(stream);
    if (!PassFileCall(FileOp::Flush, cookie != nullptr ? cookie->file.Path() : std::string())) return false;
    if (std::fflush(stream) == 0) return true;
    // An errno of 0 would map to ERROR_SUCCESS, so a failure without a reason is reported as EIO.
    return FailWith(errno != 0 ? errno : EIO, FileOp::Flush, cookie != nullptr ? cookie->file.Path() : std::string());
}

bool SyncFile(std::FILE* stream)
{
    // fsync covers what has reached the system, so bytes still in the stdio buffer must be pushed
    // out first.
    if (!FlushFile(stream)) return false;
    StreamCookie* cookie = CookieOf(stream);
    if (cookie != nullptr) return cookie->file.Sync();
    // A stream that the layer did not open.
    const int fd = ::fileno(stream);
    if (!PassFileCall(FileOp::SyncFile, std::string())) return false;
    return (fd >= 0 && ::fsync(fd) == 0) || FailWith(fd >= 0 ? errno : EBADF, FileOp::SyncFile, std::string());
}

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

} // namespace

// The new content is written, synced and closed under a temporary name before the move, so a
// failure up to then leaves the old file as it was. False does not always mean the old content is
// still there: the move may have happened and a later step failed.
bool ReplaceFileWhole(const std::string& cp932Path, std::string_view bytes, std::string* failure)
{
    const std::string temp = cp932Path + ".tmp";
    std::string what;
    int error = 0;
    // A temporary file left by a run that ended during a save is overwritten.
    std::FILE* f = OpenFile(temp, "wb");
    if (f == nullptr) {
        error = errno;
        what = "cannot create " + temp;
    } else {
        // Empty content is valid: 0 bytes written equals 0 asked, and the sync still runs.
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && SyncFile(f);
        if (!written) {
            error = errno;
            what = "cannot write " + temp;
        }
        // The stream is closed in either case, but a close error is noted only after a good write,
        // so the first cause is what gets reported.
        if (std::fclose(f) != 0 && written) {
            error = errno;
            what = "cannot close " + temp;
        }
    }
    if (what.empty() &&
        MoveFileExA(temp.c_str(), cp932Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
        error = errno;
        // A temporary file that still exists means the move did not take place; if it is gone, the
        // new content already stands under the final name.
        what = FileExists(temp) ? "cannot move " + temp + " over it" : "replaced, but it may not have reached the disk";
    }
    if (what.empty()) return true;
    if (FileExists(temp)) DeleteFileA(temp.c_str());
    if (failure != nullptr) *failure = what + " (" + Reason(error) + ")";
    // Set last, because the cleanup and the building of the message may change errno.
    errno = error;
    return false;
}

// On a read or close error, out may hold the part read so far, so callers must check the result
// before using it.
bool ReadWholeFile(const std::string& cp932Path, std::string& out)
{
    out.clear();
    File file;
    if (!file.Open(cp932Path, O_RDONLY)) return false;
    char buffer[65536];
    for (;;) {
        const long n = file.Read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return file.Close();
}

// ---- the test side ----

void StartFileSeam()
{
    std::lock_guard<std::mutex> lock(gSeamMutex);
    // Clears old faults and calls before the flag goes up, so numbering restarts at 1. Faults must
    // be set after this call, or they are wiped.
    gSeam = Seam{};
    gSeamOn.store(true, std::memory_order_release);
}

void StopFileSeam()
{
    std::lock_guard<std::mutex> lock(gSeamMutex);
    gSeamOn.store(false, std::memory_order_release);
    // The log and the count go too, so a test has to fetch them before stopping.
    gSeam = Seam{};
}

void FailFileCall(unsigned n, int error, bool andLater)
{
    std::lock_guard<std::mutex> lock(gSeamMutex);
    // Calls are numbered from 1, so 0 stands for no fault.
    if (n != 0) gSeam.faults.push_back(Fault{n, error, andLater});
}

void EndProcessAtFileCall(unsigned n)
{
    std::lock_guard<std::mutex> lock(gSeamMutex);
    // 0 turns the ending off again, and a later value replaces an earlier one.
    gSeam.endAt = n;
}

std::vector<FileCall> FileCalls()
{
    std::lock_guard<std::mutex> lock(gSeamMutex);
    // A copy made under the lock, so the caller can walk it while other threads go on adding
    // calls.
    return gSeam.calls;
}

unsigned FileCallCount()
{
    std::lock_guard<std::mutex> lock(gSeamMutex);
    return gSeam.count;
}

} // namespace win32

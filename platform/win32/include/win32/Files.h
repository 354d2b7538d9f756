// The file layer under every file function of the stand-in: one place through
// which each operation on the system passes, so that a test can watch the
// calls, make one fail as the system would, or end the process at one.
//
// Without a test it is the real system: each call costs one atomic load more.
// A failing call leaves errno and the Win32 last error (GetLastError) set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The operations that pass the layer. A stream's buffer reaches the system
// as Write; FlushFile is the Flush call itself.
enum class FileOp {
    TempFile,   // creating a new empty file under a unique name
    Attributes, // inspecting a path
    Open,
    Read,
    Write,
    Flush,
    SyncFile,   // fsync of a file
    SyncFolder, // fsync of a folder
    Close,
    Move,
    Delete,
    Lock,
    List, // reading the names of a folder
};

const char* FileOpName(FileOp op);

// An open file of the layer (a descriptor and its path). Move-only; the
// destructor closes a file still open, through the layer.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // open(2) flags (O_RDONLY, O_WRONLY | O_CREAT | O_EXCL, ...) on a CP932 path.
    bool Open(const std::string& cp932Path, int flags, unsigned mode = 0666);
    // The same on a host path (UTF-8, "/").
    bool OpenHostPath(const std::string& hostPath, int flags, unsigned mode = 0666);
    bool IsOpen() const { return fd_ >= 0; }
    // The host path it was opened with.
    const std::string& Path() const { return path_; }

    // Bytes read (0 at the end), or -1.
    long Read(void* buffer, std::size_t size);
    // Writes all of the bytes at the current position, or at offset.
    bool Write(const void* data, std::size_t size);
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Moves the position as lseek(2) does (no call of the layer); -1 on failure.
    long long Seek(long long offset, int whence);
    bool Sync();
    // An exclusive lock without waiting, held until the file is closed; fails
    // with ERROR_LOCK_VIOLATION while another open file holds it.
    bool Lock();
    // Closes; false when the system reports an error (the file is closed anyway).
    bool Close();

private:
    int fd_ = -1;
    std::string path_;
};

// fsync of a folder (CP932 path), so that names created, moved or removed in
// it are on disk.
bool SyncFolder(const std::string& cp932Folder);
// The folder part of a host path: "." for a bare name, "/" for the root.
std::string HostFolderOf(const std::string& hostPath);
// The names in a folder (CP932 path and names; "." and ".." left out), in no
// particular order. False when the folder cannot be listed whole: `names` is
// then empty, and errno and the last error say why.
bool ListFolder(const std::string& cp932Folder, std::vector<std::string>& names);

// Streams of OpenFile: the buffered bytes reach the system by FlushFile (or
// when the buffer fills, or at fclose), SyncFile also makes them durable.
// Both give false on failure, the error left in errno and the last error.
bool FlushFile(std::FILE* stream);
bool SyncFile(std::FILE* stream);

// Replaces a file whole (CP932 path), so that a failure or a crash at any
// point leaves the old file or the new one, never neither: the bytes are
// written to "<path>.tmp" beside it, which is flushed, synced and closed, then
// moved over the file write-through. On failure the temporary file is removed
// and `failure` (when given) names the step that failed and the system's
// reason. The old file is then whole, unless only the flush after the move
// failed: the new file is in place but may not survive a power loss.
bool ReplaceFileWhole(const std::string& cp932Path, std::string_view bytes, std::string* failure = nullptr);

// ---- the test side ----

struct FileCall {
    FileOp op;
    std::string path;   // host path
    std::string target; // host path of a move's destination, else empty
};

// The process exit code of EndProcessAtFileCall.
constexpr int kFileSeamExitCode = 86;

// Starts counting and logging calls from 1 and clears any fault; StopFileSeam
// returns to the plain system.
void StartFileSeam();
void StopFileSeam();
// The Nth call (counted from StartFileSeam) fails without reaching the system,
// with error (an errno value; 0 for the operation's usual fault: EACCES for
// TempFile, Attributes, Open, Move and Delete, EWOULDBLOCK for Lock, EIO for
// the rest). With andLater every later call fails too. Each call adds a fault.
void FailFileCall(unsigned n, int error = 0, bool andLater = false);
// The process ends (_exit, kFileSeamExitCode) at the Nth call, before it is
// made: for a forked child.
void EndProcessAtFileCall(unsigned n);
// The calls since StartFileSeam, in order.
std::vector<FileCall> FileCalls();
unsigned FileCallCount();

} // namespace win32

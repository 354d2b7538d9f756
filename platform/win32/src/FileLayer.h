// Inside the stand-in: the gate every file operation passes, and the mapping
// of system errors to Win32 last errors.
#pragma once

#include <string>

#include "win32/Files.h"
#include "win32/Types.h"

namespace win32::detail {

// Logs the call when a test watches and applies its fault: false when the
// call must fail (errno and the last error are then set); never returns when
// the test ends the process here.
bool PassFileCall(FileOp op, const std::string& hostPath, const std::string& hostTarget = std::string());

// The Win32 error for errno after op on hostPath.
DWORD Win32ErrorOf(int error, FileOp op, const std::string& hostPath);
// Sets the last error for errno (kept in errno too) and gives false.
bool FailWith(int error, FileOp op, const std::string& hostPath);

// fsync of a file by host path (opened for reading only).
bool SyncHostFile(const std::string& hostPath);
bool SyncHostFolder(const std::string& hostFolder);

} // namespace win32::detail

// Data libraries: PE files (32- or 64-bit) opened as data, never executed.
// Their resource directory is read with every offset checked; a library that
// does not load is a null handle and every lookup in it fails.
#pragma once

#include <cstdint>

#include "win32/Types.h"

// An integer resource name, as Win32 writes it: the low 16 bits of the id.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)

// Opens name (a CP932 file name, relative to the working directory) as a data
// library. Null when the file is missing or not a valid PE file; the last
// error then says which: ERROR_MOD_NOT_FOUND for a missing file,
// ERROR_BAD_EXE_FORMAT for one that is empty or no PE file, or what opening
// it gave (ERROR_ACCESS_DENIED, ...).
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);

namespace win32 {
// False when the library's file ends before the section data that its headers
// place in it: a copy cut short, whose resources past the cut are missing.
bool IsLibraryWhole(HMODULE module);
} // namespace win32

// name: an integer resource name (MAKEINTRESOURCE) or a text; type: a text
// such as "PNG", "X", "TGA", "WAV", "SND", "TEXT" (compared without regard to
// ASCII case, as Win32 does). The first language found is taken.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
BOOL FreeResource(HGLOBAL data);

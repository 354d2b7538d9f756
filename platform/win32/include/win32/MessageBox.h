// Message boxes. With a display: a real SDL message box. Without one, and
// always in tests, a box never blocks: it is printed to standard error as one
// line "[messagebox] CAPTION: TEXT" (UTF-8) and answered from the environment
// variable TAVRIN_MESSAGEBOX ("yes" or "no"; yes when unset), or by a hook.
#pragma once

#include <functional>
#include <string>

#include "win32/Types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// text and caption are CP932. Returns IDOK for MB_OK, IDYES or IDNO for MB_YESNO.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace win32 {

// A hook that answers every box instead of the screen or the environment.
// Receives CP932 text and caption. Pass an empty function to remove it.
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);

// Never show real boxes, even where a display exists (tests, headless runs).
// Also forced by the environment variable TAVRIN_HEADLESS=1.
void SetMessageBoxHeadless(bool headless);

} // namespace win32

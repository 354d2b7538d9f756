// Message boxes: an SDL box with a display, a printed line answered from the environment without one.
#include "win32/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "win32/System.h"
#include "win32/Text.h"

namespace {

std::mutex gHookMutex;
win32::MessageBoxHook gHook;
std::atomic<bool> gHeadless{false};

// One box on the screen at a time, and one line on standard error at a time.
std::mutex gShowMutex;

bool LowerEquals(const std::string& value, const char* expected)
{
    std::string lower;
    for (char c : value) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return lower == expected;
}

bool Headless() { return gHeadless.load() || win32::GetEnv("TAVRIN_HEADLESS") == "1"; }

// Whether a person can see a box: a display server is named and SDL is not
// told to use a driver without a screen.
bool DisplayAvailable()
{
    if (win32::GetEnv("DISPLAY").empty() && win32::GetEnv("WAYLAND_DISPLAY").empty()) return false;
    const std::string driver = win32::GetEnv("SDL_VIDEODRIVER");
    return !LowerEquals(driver, "offscreen") && !LowerEquals(driver, "dummy");
}

// The box as one line of UTF-8: line breaks of the text are written as "\n".
void PrintLine(const std::string& text, const std::string& caption)
{
    std::string line = "[messagebox] " + win32::Cp932ToUtf8(caption) + ": ";
    const std::string body = win32::Cp932ToUtf8(text);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (body[i] == '\r' || body[i] == '\n') line += "\\n";
        else line.push_back(body[i]);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

int EnvironmentAnswer(UINT type)
{
    if ((type & 0xF) != MB_YESNO) return IDOK;
    return LowerEquals(win32::GetEnv("TAVRIN_MESSAGEBOX"), "no") ? IDNO : IDYES;
}

// A real box. Returns 0 when SDL cannot show one.
int ShowSdlBox(const std::string& text, const std::string& caption, UINT type)
{
    const std::string utf8Text = win32::Cp932ToUtf8(text);
    const std::string utf8Caption = win32::Cp932ToUtf8(caption);
    Uint32 flags = 0;
    switch (type & 0xF0) {
    case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: flags = SDL_MESSAGEBOX_WARNING; break;
    case MB_ICONINFORMATION: flags = SDL_MESSAGEBOX_INFORMATION; break;
    default: break;
    }
    const bool yesNo = (type & 0xF) == MB_YESNO;
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
    const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                                                     {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButton;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    // Closing the box without a button counts as the escape button.
    if (pressed != IDOK && pressed != IDYES && pressed != IDNO) pressed = yesNo ? IDNO : IDOK;
    return pressed;
}

} // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "Error";

    win32::MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }

    std::unique_lock<std::mutex> lock(gShowMutex);
    if (hook || Headless() || !DisplayAvailable()) {
        PrintLine(body, title);
        lock.unlock(); // a hook may show a box itself
        if (hook) return hook(body, title, type);
        return EnvironmentAnswer(type);
    }
    const int answer = ShowSdlBox(body, title, type);
    if (answer != 0) return answer;
    PrintLine(body, title);
    return EnvironmentAnswer(type);
}

namespace win32 {

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}

void SetMessageBoxHeadless(bool headless) { gHeadless.store(headless); }

} // namespace win32

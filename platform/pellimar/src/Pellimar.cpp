// The folder that holds the error trail.
#include "Pellimar.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/Text.h"

// Builds the path in UTF-8 and converts it last; the buffer is emptied first, so later early
// returns leave the empty text.
void CPellimar::GetDataFolder(char* buffer)
{
    if (buffer == nullptr) return;
    buffer[0] = '\0';

    std::string base;
    // A relative or empty XDG_DATA_HOME falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        return;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = win32::Utf8ToCp932(base + "/tavrin-morvade/");
    // The NUL needs a byte too, so 259 bytes still fit; a longer path is dropped, not cut.
    if (folder.empty() || folder.size() >= kFolderBufferSize) return;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
}

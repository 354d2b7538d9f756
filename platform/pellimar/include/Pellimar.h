// The maker's utility library, as far as this game uses it: the folder that
// holds the error trail.
#pragma once

#include <cstddef>

class CPellimar {
public:
    static constexpr std::size_t kFolderBufferSize = 260;

    CPellimar() = default;
    ~CPellimar() = default;

    // Fills buffer (kFolderBufferSize bytes) with the NUL-terminated data folder
    // as a CP932 path that ends with a separator, or with an empty text (the
    // working directory) when no folder can be named. The folder is
    // $XDG_DATA_HOME/tavrin-morvade/, else ~/.local/share/tavrin-morvade/.
    void GetDataFolder(char* buffer);
};

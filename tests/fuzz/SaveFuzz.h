// Shared pieces of the save-file fuzz targets: a private data folder whose
// "savedata" receives each input, and the split of one input into the files
// of a slot (parts separated by zero bytes, which no save file holds).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win32/MessageBox.h"

#include "core/Globals.h"

namespace savefuzz {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, made the data folder;
// boxes are answered without showing.
inline const fs::path& Folder()
{
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("tavrin-save-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(f / "savedata");
        gDataFolder = f.string() + "/";
        win32::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return IDOK; });
        std::atexit([] {
            std::error_code e;
            fs::remove_all(fs::temp_directory_path() / ("tavrin-save-fuzz-" + std::to_string(::getpid())), e);
        });
        return f;
    }();
    return folder;
}

// Writes bytes as the file name of "savedata"; an empty part removes it.
inline void Put(const std::string& name, const std::string& bytes, bool keepEmpty = false)
{
    const fs::path path = Folder() / "savedata" / name;
    std::error_code e;
    if (bytes.empty() && !keepEmpty) {
        fs::remove(path, e);
        return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The parts of an input between zero bytes.
inline std::vector<std::string> Split(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) parts.emplace_back();
        else parts.back().push_back(static_cast<char>(data[i]));
    }
    return parts;
}

} // namespace savefuzz

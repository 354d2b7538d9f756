// Shared pieces of the title tests: a private working folder per test, small
// file helpers and a reset of the program-wide state these tests touch.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "ScratchFolder.h"
#include "core/Input.h"

namespace titletest {

namespace fs = std::filesystem;

using testsupport::ScratchFolder;

inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The error trail (XDG_DATA_HOME/tavrin-morvade/error/error.txt): the test's own
// inside a ScratchFolder.
inline std::string ReadTrail()
{
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home == nullptr) return {};
    return ReadFile(fs::path(home) / "tavrin-morvade" / "error" / "error.txt");
}

} // namespace titletest

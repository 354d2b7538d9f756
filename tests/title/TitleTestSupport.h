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
#include "core/Input.h"

namespace titletest {

namespace fs = std::filesystem;

// Makes a fresh folder below the build's scratch folder, makes it the working
// directory (the game's files are read from there) and the data folder, and
// puts everything back afterwards. Files named in `fromRun` are copied from
// the runtime folder (the built scripts).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::vector<std::string>& fromRun = {})
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "title";
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::path(TAVRIN_TEST_TMP) / ("title-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const std::string& f : fromRun) fs::copy_file(fs::path(TAVRIN_RUN_DIR) / f, dir_ / f);
        previous_ = fs::current_path();
        fs::current_path(dir_);
        previousDataFolder_ = gDataFolder;
        gDataFolder = ".\\";
        // The error trail of this test goes to a folder of its own.
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) previousXdg_ = xdg;
        ::setenv("XDG_DATA_HOME", (dir_ / "data-home").c_str(), 1);
    }
    ~ScratchFolder()
    {
        gDataFolder = previousDataFolder_;
        if (previousXdg_.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", previousXdg_.c_str(), 1);
        std::error_code ec;
        fs::current_path(previous_, ec);
        fs::remove_all(dir_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Path() const { return dir_; }

private:
    fs::path dir_;
    fs::path previous_;
    std::string previousDataFolder_;
    std::string previousXdg_;
};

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

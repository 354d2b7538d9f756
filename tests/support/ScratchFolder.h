// A fresh folder per test below the build's scratch folder: the working
// directory (the game reads its files from there) and the data folder, with an
// error trail of its own; everything is put back and the folder removed
// afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "core/Globals.h"

namespace testsupport {

namespace fs = std::filesystem;

// The running test's "Suite.Name", fit for a file name.
inline std::string TestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

// Writes `text` to `path`, making its folders.
inline void WriteFile(const fs::path& path, const std::string& text)
{
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The whole of `path` (empty when it cannot be read).
inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The messages of the error trail below `dataHome` (XDG_DATA_HOME), without
// their time stamps.
inline std::vector<std::string> TrailMessages(const fs::path& dataHome)
{
    std::ifstream in(dataHome / "tavrin-morvade" / "error" / "error.txt", std::ios::binary);
    std::vector<std::string> messages;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        messages.push_back(line.size() >= 25 ? line.substr(25) : line); // stamp and two blanks
    }
    return messages;
}

class ScratchFolder {
public:
    // Files named in `fromRun` are copied from the runtime folder (the built
    // scripts).
    explicit ScratchFolder(const std::vector<std::string>& fromRun = {})
    {
        dir_ = fs::path(TAVRIN_TEST_TMP) / ("scratch-" + TestName() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const std::string& f : fromRun) fs::copy_file(fs::path(TAVRIN_RUN_DIR) / f, dir_ / f);
        previous_ = fs::current_path();
        fs::current_path(dir_);
        previousDataFolder_ = gDataFolder;
        gDataFolder = ".\\";
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) previousXdg_ = xdg;
        ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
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
    // Where this test's error trail goes (XDG_DATA_HOME).
    fs::path DataHome() const { return dir_ / "data-home"; }
    std::vector<std::string> Trail() const { return TrailMessages(DataHome()); }

private:
    fs::path dir_;
    fs::path previous_;
    std::string previousDataFolder_;
    std::string previousXdg_;
};

} // namespace testsupport

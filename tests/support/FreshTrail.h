// A private error trail for one test: XDG_DATA_HOME points at a fresh folder
// named after the running test until the end of the scope, and ReadTrail
// gives what the game wrote to its trail ("error.txt") there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gametest {

// "Suite.Test" of the running test, fit for a file name ("outside" outside
// any test).
inline std::string RunningTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "outside";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

// A test whose steps repeat one failure many times gives each step a trail
// of its own (`part`): the trail writes a line repeated within a run only its
// first few times.
class FreshTrail {
public:
    explicit FreshTrail(const std::string& part = "")
    {
        dir_ = std::filesystem::path(TAVRIN_TEST_TMP) / "trail" / RunningTestName();
        if (!part.empty()) dir_ /= part;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (const char* xdg = std::getenv("XDG_DATA_HOME")) previous_ = xdg;
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    }
    ~FreshTrail()
    {
        if (previous_.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    }
    FreshTrail(const FreshTrail&) = delete;
    FreshTrail& operator=(const FreshTrail&) = delete;

private:
    std::filesystem::path dir_;
    std::string previous_;
};

// The trail the game has written under the current XDG_DATA_HOME.
inline std::string ReadTrail()
{
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home == nullptr) return {};
    std::ifstream in(std::filesystem::path(home) / "tavrin-morvade" / "error" / "error.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace gametest

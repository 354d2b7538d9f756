// A fresh folder per test, its files as a map, and staged saves of chosen files.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "stagedsave/SaveJournal.h"
#include "stagedsave/StagedSave.h"
#include "win32/Files.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace saves_test {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>; // name -> contents ("<dir>" for a folder)

inline std::string ReadHost(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteHost(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The trail lines that mention a text.
inline std::vector<std::string> TrailLinesWith(const std::string& text)
{
    const char* home = std::getenv("XDG_DATA_HOME");
    std::vector<std::string> lines;
    if (home == nullptr) return lines;
    std::istringstream in(ReadHost(fs::path(home) / "tavrin-morvade" / "error" / "error.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back(); // lines end CR LF
        if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// New files laid over old ones: what a whole commit leaves.
inline Files Over(Files old, const Files& group)
{
    for (const auto& [name, text] : group) old[name] = text;
    return old;
}

// What a staged save may raise.
inline bool IsStagedSaveText(const std::string& text)
{
    for (const char* t :
         {"Cannot create a staged save file", "A save target is a directory", "Cannot back up an existing save file",
          "Cannot inspect the existing save file", "Cannot install a staged save file",
          "Save rollback failed; original backup files were retained"}) {
        if (text == t) return true;
    }
    return false;
}

class SavesFolder : public testing::Test {
protected:
    // Folders on a memory file system where there is one: the sweeps fork and
    // flush hundreds of times, and what they check does not depend on the disk.
    static fs::path ScratchRoot()
    {
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
        return TAVRIN_TEST_TMP;
    }

    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        base_ = ScratchRoot() / ("tavrin-saves-" + std::to_string(::getpid()) + "-" + info->name());
        dir_ = base_ / "savedata";
        fs::remove_all(base_);
        fs::create_directories(dir_);
        // The trail of this test alone (each test runs in a process of its own).
        ::setenv("XDG_DATA_HOME", (base_ / "home").c_str(), 1);
    }

    void TearDown() override
    {
        win32::StopFileSeam();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // The folder as the game names it (host path: ASCII, so also CP932).
    std::string Dir() const { return dir_.string(); }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    void Put(const Files& files) const
    {
        for (const auto& [name, text] : files) {
            if (text == "<dir>") fs::create_directories(dir_ / name);
            else WriteHost(dir_ / name, text);
        }
    }

    Files Snapshot() const
    {
        Files files;
        for (const auto& item : fs::directory_iterator(dir_)) {
            const std::string name = item.path().filename().string();
            files[name] = item.is_directory() ? "<dir>" : ReadHost(item.path());
        }
        return files;
    }

    // Replaces the folder's contents with files.
    void Restore(const Files& files) const
    {
        for (const auto& item : fs::directory_iterator(dir_)) fs::remove_all(item.path());
        Put(files);
    }

    // A staged save of every file of group, as the save sequence makes it:
    // each staged file written whole and closed, then beforeCommit (which arms
    // the seam) and the commit, unless commit is false. The raised text, or
    // empty on success.
    std::string Save(const Files& group, const std::function<void()>& beforeCommit = {}, bool commit = true) const
    {
        try {
            StagedSave save;
            for (const auto& [name, text] : group) {
                const std::string staged = save.AddFile(Dir() + "\\" + name);
                std::FILE* f = win32::OpenFile(staged, "wb");
                if (f == nullptr) throw std::runtime_error("test: cannot open " + staged);
                std::fwrite(text.data(), 1, text.size(), f);
                if (std::fclose(f) != 0) throw std::runtime_error("test: cannot write " + staged);
            }
            if (beforeCommit) beforeCommit();
            if (!commit) return "not committed";
            save.Commit();
        } catch (const std::exception& e) {
            return e.what();
        }
        return std::string();
    }

    fs::path base_;
    fs::path dir_;
};

// Runs body in a forked child and gives its exit code (-1 when it died otherwise).
template <class Body>
int InChild(Body body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace saves_test

// Shared pieces of the start-up tests: a private working folder per test, the
// runtime folder copied into it, message boxes caught, the error trail read,
// and the program run as a child process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "core/Globals.h"
#include "win32/MessageBox.h"

extern char** environ;

namespace startuptest {

namespace fs = std::filesystem;

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Copies the runtime folder into dir: the big read-only files (libraries,
// fonts, the program) as hard links where the file system allows, the rest
// as copies, so that nothing the program writes can reach the original.
inline void CopyRuntimeFolder(const fs::path& dir)
{
    const fs::path run = TAVRIN_RUN_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(run)) {
        const fs::path relative = fs::relative(entry.path(), run);
        const fs::path target = dir / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        const std::string ext = entry.path().extension().string();
        const bool readOnly = ext == ".dll" || ext == ".data" || ext == ".so" || relative == "tavringame";
        std::error_code ec;
        if (readOnly) fs::create_hard_link(entry.path(), target, ec);
        if (!readOnly || ec) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

using testsupport::ReadFile;
using testsupport::ScratchFolder;
using testsupport::TestName;
using testsupport::TrailMessages;
using testsupport::WriteFile;

// Every message box answered with `answer` and remembered as "CAPTION: TEXT" (CP932).
class BoxCatcher {
public:
    explicit BoxCatcher(int answer = IDOK)
    {
        win32::SetMessageBoxHook([this, answer](const std::string& text, const std::string& caption, UINT type) {
            boxes_.push_back(caption + ": " + text);
            return type == MB_YESNO ? (answer == IDOK ? IDYES : answer) : IDOK;
        });
    }
    ~BoxCatcher() { win32::SetMessageBoxHook({}); }
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;

    const std::vector<std::string>& Boxes() const { return boxes_; }

private:
    std::vector<std::string> boxes_;
};

struct ProgramRun {
    int exitCode = -1000;
    std::string output;        // standard output and error together
    int msFromQuitToExit = -1; // with a quit request: from the signal to the end
};

// A quit request from outside (the kit's TAVRIN_KIT_QUIT_SIGNAL: SIGUSR1 is
// taken as closing the window) once the file exists and `afterMs` more have
// passed. A run that has not ended 20 s after it is killed.
struct QuitRequest {
    fs::path whenExists;
    int afterMs = 0;
};

// The value in RunProgram's `env` that removes a variable from the run's environment.
inline const std::string kUnset = "\x01unset";

// Runs the program in dir with the test environment plus `env` (a value of
// kUnset removes the variable), its output captured. The error trail goes to
// dir/data-home.
inline ProgramRun RunProgram(const fs::path& dir, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {}, const QuitRequest* quit = nullptr)
{
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    vars["SDL_VIDEODRIVER"] = "offscreen";
    vars["SDL_AUDIODRIVER"] = "dummy";
    vars["TAVRIN_HEADLESS"] = "1";
    vars["TAVRIN_KIT_CLOCK"] = "step";
    vars["XDG_DATA_HOME"] = (dir / "data-home").string();
    for (const auto& [name, value] : env) {
        if (value == kUnset) vars.erase(name);
        else vars[name] = value;
    }
    if (quit != nullptr) vars["TAVRIN_KIT_QUIT_SIGNAL"] = "1";

    std::vector<std::string> envText;
    envText.reserve(vars.size());
    for (const auto& [name, value] : vars) envText.push_back(std::string(name).append("=").append(value));
    std::vector<char*> envp;
    envp.reserve(envText.size() + 1);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string program = (dir / "tavringame").string();
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argText.size() + 1);
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    const fs::path outputPath = dir / "program-output.txt";
    ProgramRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && quit == nullptr && ::waitpid(pid, &status, 0) == pid) {
        run.exitCode = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
    } else if (pid > 0) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Clock::time_point seen{}, signalled{};
        bool sent = false;
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            const Clock::time_point now = Clock::now();
            if (done == pid) {
                run.exitCode =
                    WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
                if (sent)
                    run.msFromQuitToExit = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(now - signalled).count());
                break;
            }
            if (seen == Clock::time_point{} && fs::exists(dir / quit->whenExists)) seen = now;
            if (!sent && seen != Clock::time_point{} && now - seen >= std::chrono::milliseconds(quit->afterMs)) {
                ::kill(pid, SIGUSR1);
                signalled = now;
                sent = true;
            }
            if (now - (sent ? signalled : start) > std::chrono::seconds(sent ? 20 : 60)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                run.exitCode = -2000; // hung
                break;
            }
            ::usleep(5000);
        }
    }
    run.output = ReadFile(outputPath);
    return run;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace startuptest

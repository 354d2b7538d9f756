// A small program for checks from outside the process: a staged save of
// chosen files, or the recovery that start-up runs, on a folder.
//
//   stagedsave_probe commit DIR NAME=SOURCE...   exit 0, or 1 with the raised text on stderr
//                                                (its own failures to read or write begin "stagedsave_probe:")
//   stagedsave_probe recover DIR                 exit 0
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "stagedsave/StagedSave.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace {

int Usage()
{
    std::fputs("usage: stagedsave_probe commit DIR NAME=SOURCE... | recover DIR\n", stderr);
    return 2;
}

// Writes bytes to a staged path through the stand-in, as the save sequence does.
void WriteStaged(const std::string& path, const std::string& bytes)
{
    std::FILE* f = win32::OpenFile(path, "wb");
    if (f == nullptr) throw std::runtime_error("stagedsave_probe: cannot open " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) throw std::runtime_error("stagedsave_probe: cannot write " + path);
}

int Commit(const std::string& folder, int count, char** pairs)
{
    try {
        StagedSave save;
        for (int i = 0; i < count; ++i) {
            const char* eq = std::strchr(pairs[i], '=');
            if (eq == nullptr) return Usage();
            const std::string name = win32::Utf8ToCp932(std::string(pairs[i], static_cast<size_t>(eq - pairs[i])));
            std::string bytes;
            if (!win32::ReadWholeFile(win32::Utf8ToCp932(eq + 1), bytes)) {
                throw std::runtime_error(std::string("stagedsave_probe: cannot read ") + (eq + 1));
            }
            WriteStaged(save.AddFile(std::string(folder).append("\\").append(name)), bytes);
        }
        save.Commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string folder = win32::Utf8ToCp932(argv[2]);
    if (command == "commit") return Commit(folder, argc - 3, argv + 3);
    if (command == "recover" && argc == 3) {
        RecoverStagedSaves(folder);
        return 0;
    }
    return Usage();
}

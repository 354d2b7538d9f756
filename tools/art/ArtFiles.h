// Writing the art: PNG, TGA and text files, and the resource lists of the libraries.
#pragma once

#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <string>

#include "Canvas.h"

namespace art {

namespace fs = std::filesystem;

void WritePng(const fs::path& path, const Picture& p);
// Uncompressed 32-bit true-colour TGA, top row first.
void WriteTga(const fs::path& path, const Picture& p);
void WriteText(const fs::path& path, const std::string& text);

// The resource lists, one per library.
class Lists {
public:
    void Add(const std::string& library, const char* type, int id, const std::string& relativePath)
    {
        lists_[library] << type << ' ' << id << ' ' << relativePath << '\n';
    }
    void Write(const fs::path& out)
    {
        for (const char* library : {"data1", "data2", "data3"}) {
            WriteText(out / (std::string(library) + ".txt"), "# Placeholder art of " + std::string(library) +
                                                                 ".dll, written by tavrin_artgen.\n" +
                                                                 lists_[library].str());
        }
    }

private:
    std::map<std::string, std::ostringstream> lists_;
};

struct Context {
    Font& font;
    fs::path out;
    Lists lists;
};

// PNG encoding is most of the work: pictures are drawn in order on this
// thread and encoded on a few others (the bytes do not depend on the order).
class PngWriter {
public:
    ~PngWriter() { Finish(); }
    void Write(fs::path path, Picture picture)
    {
        while (pending_.size() >= kMaxPending) {
            pending_.front().get();
            pending_.pop_front();
        }
        pending_.push_back(std::async(
            std::launch::async, [path = std::move(path), picture = std::move(picture)] { WritePng(path, picture); }));
    }
    void Finish()
    {
        for (auto& job : pending_) job.get();
        pending_.clear();
    }

private:
    static constexpr std::size_t kMaxPending = 8;
    std::deque<std::future<void>> pending_;
};

extern PngWriter gPngWriter;

// A picture of a library under its id, listed.
void SavePng(Context& c, const std::string& library, int id, Picture p);

} // namespace art

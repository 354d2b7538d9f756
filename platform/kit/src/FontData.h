// The data of the kit's fonts: faces, mapped files, fonts and their atlases.
// Also the table of handles and the default font's settings.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Internal.h"

namespace kit::detail {

struct FaceEntry {
    std::string hostPath;
    int index = 0;
    std::vector<std::string> names; // CP932 family names
    std::string registeredAs;       // the CP932 path it was registered under (private fonts)
};

struct AtlasPage {
    std::vector<std::uint8_t> rgba;
    int penX = 1, penY = 1, rowH = 0;
    GLuint texture = 0;
    bool dirty = false;
};

struct Glyph {
    int advance = 0;
    // Body and edge bitmaps in the atlas: offset from the pen (left, top below
    // the line's top), size, page and position.
    int left = 0, top = 0, w = 0, h = 0, page = -1, ax = 0, ay = 0;
    int eleft = 0, etop = 0, ew = 0, eh = 0, epage = -1, eax = 0, eay = 0;
};

// A font file mapped read-only: FreeType reads glyphs from it as they are
// needed, and every face and size of the file shares it.
struct FontBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    explicit FontBytes(const std::string& hostPath)
    {
        const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* view = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (view != MAP_FAILED) {
                data = static_cast<const std::uint8_t*>(view);
                size = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~FontBytes()
    {
        if (data != nullptr) ::munmap(const_cast<std::uint8_t*>(data), size);
    }
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
};

struct Font {
    FT_Face face = nullptr;
    std::shared_ptr<const FontBytes> data;
    int size = 16, thick = 6, type = DX_FONTTYPE_NORMAL, edge = 0;
    bool italic = false;
    int ascender = 0;
    int space = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<AtlasPage> pages;

    ~Font()
    {
        for (AtlasPage& p : pages)
            if (p.texture) QueueTextureDelete(p.texture);
        if (face) FT_Done_Face(face);
    }
};

struct DefaultSettings {
    std::string name; // empty: the fallback face
    int size = 16, thick = 6, type = DX_FONTTYPE_NORMAL, space = 0;

    auto Key() const { return std::tie(name, size, thick, type, space); }
    bool operator<(const DefaultSettings& other) const { return Key() < other.Key(); }
};

// A default font made for one set of settings, kept when the settings change
// so that going back to them costs nothing (scripts switch the default size
// several times a frame). Its handle is valid only while it is the default.
struct CachedDefault {
    std::shared_ptr<Font> font;
    int handle = -1;
    std::uint64_t lastUse = 0;
};

constexpr std::size_t kCachedDefaults = 16;

struct Fonts {
    std::recursive_mutex mutex;
    FT_Library library = nullptr;
    std::vector<FaceEntry> registered;
    std::vector<FaceEntry> installed;
    bool scanned = false;
    std::map<int, std::shared_ptr<Font>> handles;
    int nextHandle = 1;
    DefaultSettings defaults;
    int defaultHandle = -1;
    // Font files by host path, each mapped once.
    std::map<std::string, std::shared_ptr<const FontBytes>> files;
    std::map<DefaultSettings, CachedDefault> defaultCache;
    std::uint64_t useClock = 0;
};

// Font files opened by the kit since it started (a test seam).
extern std::atomic<int> gFontFileOpens;

// ---- finding faces (FontFaces.cpp) ----

// Starts FreeType once; false when it cannot.
bool EnsureLibrary(Fonts& f);
// Reads every face of a font file. Empty when it is not a font.
std::vector<FaceEntry> ReadFaces(Fonts& f, const std::string& hostPath);
// The installed fonts, read once.
void ScanInstalled(Fonts& f);
// A registered face, else an installed one, answering to the name; null when none does.
const FaceEntry* Resolve(Fonts& f, const std::string& name);
// The face used when the asked one is unknown: IPA Gothic, else any installed font.
std::optional<FaceEntry> Fallback(Fonts& f);
// The bytes of a font file, mapped on first need and kept; null when it
// cannot be opened.
std::shared_ptr<const FontBytes> FontFile(Fonts& f, const std::string& hostPath);

} // namespace kit::detail

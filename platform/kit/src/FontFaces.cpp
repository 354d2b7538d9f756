// Finding the face a font name asks for, and mapping font files once.
// A name is looked up among the registered faces, then the installed ones by
// family name; an unknown name gets the fallback face.
#include "FontData.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "win32/System.h"
#include "win32/Text.h"

namespace kit::detail {

namespace {

// Turns a font name into a file path and face index, and hands out mapped font files. ReadFaces
// opens a file through FreeType just long enough to copy out its family names, and ScanInstalled
// runs it over the font directories. Resolve matches a name against those entries and starts the
// scan only when the registered faces have no match. FontFile is a separate step, keyed by path
// alone. These functions change the lists and maps in Fonts without locking its mutex, so calls
// that share one Fonts must be serialised by the caller.
constexpr const char* kFallbackFontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The family names a face answers to, in CP932.
std::vector<std::string> FamilyNames(FT_Face face)
{
    std::vector<std::string> names;
    auto add = [&](const std::string& cp932) {
        if (!cp932.empty() && std::find(names.begin(), names.end(), cp932) == names.end()) names.push_back(cp932);
    };
    if (face->family_name) add(win32::Utf8ToCp932(face->family_name));
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0) continue;
        if (n.name_id != TT_NAME_ID_FONT_FAMILY && n.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY) continue;
        // Microsoft records hold big-endian UTF-16 and are converted, while Macintosh Roman bytes
        // are added as they stand. The strings are not null-terminated, hence the explicit
        // lengths.
        if (n.platform_id == TT_PLATFORM_MICROSOFT &&
            (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_SYMBOL_CS))
            add(win32::Utf8ToCp932(
                win32::Utf16BeToUtf8(std::string_view(reinterpret_cast<const char*>(n.string), n.string_len))));
        else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN)
            add(std::string(reinterpret_cast<const char*>(n.string), n.string_len));
    }
    return names;
}

// Ignores case for ASCII bytes only: "Arial" equals "ARIAL", but bytes from 0x80 up must be
// identical.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x == y) continue;
        if (x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y)) continue;
        return false;
    }
    return true;
}

// The result points into the list, so it dangles once that vector grows or is cleared.
const FaceEntry* FindIn(const std::vector<FaceEntry>& list, const std::string& name)
{
    for (const FaceEntry& e : list)
        for (const std::string& n : e.names)
            if (SameName(n, name)) return &e;
    return nullptr;
}

} // namespace

std::atomic<int> gFontFileOpens{0};

bool EnsureLibrary(Fonts& f)
{
    if (f.library) return true;
    return FT_Init_FreeType(&f.library) == 0;
}

std::vector<FaceEntry> ReadFaces(Fonts& f, const std::string& hostPath)
{
    std::vector<FaceEntry> out;
    if (!EnsureLibrary(f)) return out;
    FT_Face probe = nullptr;
    ++gFontFileOpens;
    // Face index -1 only asks FreeType how many faces the file holds; a collection can have
    // several.
    if (FT_New_Face(f.library, hostPath.c_str(), -1, &probe) != 0) return out;
    FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long i = 0; i < faces && i < 64; ++i) {
        FT_Face face = nullptr;
        ++gFontFileOpens;
        if (FT_New_Face(f.library, hostPath.c_str(), i, &face) != 0) continue;
        FaceEntry e;
        e.hostPath = hostPath;
        e.index = static_cast<int>(i);
        e.names = FamilyNames(face);
        FT_Done_Face(face);
        // A face without names could never be matched, so it is dropped.
        if (!e.names.empty()) out.push_back(std::move(e));
    }
    return out;
}

void ScanInstalled(Fonts& f)
{
    if (f.scanned) return;
    // Set before the walk, so a scan that finds nothing is not repeated either.
    f.scanned = true;
    std::vector<std::string> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    std::string home = win32::GetEnv("HOME");
    std::string xdg = win32::GetEnv("XDG_DATA_HOME");
    if (!xdg.empty()) dirs.push_back(xdg + "/fonts");
    if (!home.empty()) {
        dirs.push_back(home + "/.local/share/fonts");
        dirs.push_back(home + "/.fonts");
    }
    std::error_code ec;
    for (const std::string& dir : dirs) {
        if (!std::filesystem::is_directory(dir, ec)) continue;
        // The error_code overloads keep an unreadable directory from throwing; the walk of that
        // directory just ends.
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (ext != ".ttf" && ext != ".otf" && ext != ".ttc" && ext != ".otc") continue;
            for (FaceEntry& e : ReadFaces(f, it->path().string())) f.installed.push_back(std::move(e));
        }
    }
}

const FaceEntry* Resolve(Fonts& f, const std::string& name)
{
    if (name.empty()) return nullptr;
    if (const FaceEntry* e = FindIn(f.registered, name)) return e;
    ScanInstalled(f);
    return FindIn(f.installed, name);
}

// The static keeps only a success, for the whole process; after a failure the next call tries the
// fallback path again.
std::optional<FaceEntry> Fallback(Fonts& f)
{
    static std::optional<FaceEntry> cached;
    if (cached) return cached;
    auto faces = ReadFaces(f, kFallbackFontPath);
    if (!faces.empty()) return cached = faces.front();
    ScanInstalled(f);
    if (!f.installed.empty()) return cached = f.installed.front();
    return std::nullopt;
}

std::shared_ptr<const FontBytes> FontFile(Fonts& f, const std::string& hostPath)
{
    auto it = f.files.find(hostPath);
    if (it != f.files.end()) return it->second;
    ++gFontFileOpens;
    auto bytes = std::make_shared<const FontBytes>(hostPath);
    // A failed mapping is not stored, so a later call tries again. A stored one stays mapped while
    // the map holds it, even with no font using it.
    if (bytes->data == nullptr) return nullptr;
    f.files.emplace(hostPath, bytes);
    return bytes;
}

} // namespace kit::detail

// Data libraries read as data. The file is mapped into memory read-only (as
// a loaded library is: nothing is copied, and only the pages of the resources
// in use are ever read) and its resource directory is walked once, when the
// library is loaded, into an index that is never changed afterwards: lookups
// only read, so a library can be used from several threads at once.
//
// Every value taken from the file (offsets, sizes, counts, RVAs) is checked
// against the file before it is used. A file whose headers are broken does not
// load; a broken part of the resource directory leaves out the resources below
// it, so their lookups fail.

#include "win32/Resource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "FileLayer.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace win32 {

// One resource: where its bytes lie in the file image.
struct ResourceRef {
    const Module* owner = nullptr;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

namespace {

// A key of the resource directory: an integer id or a name, held as UTF-32
// with ASCII letters upper-cased (names are compared without regard to ASCII
// case, as Win32 does).
using Key = std::variant<WORD, std::u32string>;

char32_t UpperAscii(char32_t c) { return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c; }

// The key a caller means: MAKEINTRESOURCE(id) or a CP932 text.
std::optional<Key> CallerKey(LPCSTR p)
{
    if (p == nullptr) return std::nullopt;
    if (IS_INTRESOURCE(p))
        return std::optional<Key>(std::in_place, static_cast<WORD>(reinterpret_cast<std::uintptr_t>(p)));
    std::u32string name;
    const std::size_t length = std::strlen(p);
    bool ascii = true;
    for (std::size_t i = 0; i < length; ++i) ascii = ascii && static_cast<unsigned char>(p[i]) < 0x80;
    if (ascii) name.assign(p, p + length); // the usual "PNG", "TEXT": no conversion needed
    else name = Cp932ToUtf32(p);
    for (char32_t& c : name) c = UpperAscii(c);
    return std::optional<Key>(std::in_place, std::move(name));
}

// A file mapped read-only; empty when it cannot be opened, is empty, or is
// not a regular file.
class MappedFile {
public:
    explicit MappedFile(const std::string& hostPath)
    {
        if (!detail::PassFileCall(FileOp::Open, hostPath)) return;
        const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            detail::FailWith(errno, FileOp::Open, hostPath);
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* view = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (view != MAP_FAILED) {
                data_ = static_cast<const BYTE*>(view);
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (data_ != nullptr) ::munmap(const_cast<BYTE*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const BYTE* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    const BYTE* data_ = nullptr;
    std::size_t size_ = 0;
};

// Bounds-checked little-endian reads of the file image.
class Image {
public:
    explicit Image(const MappedFile& file) : data_(file.Data()), size_(file.Size()) {}

    std::size_t Size() const { return size_; }
    const BYTE* At(std::size_t offset) const { return data_ + offset; }

    bool Has(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    std::optional<WORD> U16(std::uint64_t offset) const
    {
        if (!Has(offset, 2)) return std::nullopt;
        return static_cast<WORD>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::optional<DWORD> U32(std::uint64_t offset) const
    {
        if (!Has(offset, 4)) return std::nullopt;
        return static_cast<DWORD>(data_[offset]) | (static_cast<DWORD>(data_[offset + 1]) << 8) |
               (static_cast<DWORD>(data_[offset + 2]) << 16) | (static_cast<DWORD>(data_[offset + 3]) << 24);
    }

private:
    const BYTE* data_;
    std::size_t size_;
};

struct Section {
    DWORD virtualAddress;
    DWORD extent; // bytes of the section that are backed by the file
    DWORD rawOffset;
};

constexpr WORD kMagicPe32 = 0x10B;
constexpr WORD kMagicPe32Plus = 0x20B;
constexpr DWORD kResourceDirectoryIndex = 2;
constexpr DWORD kHighBit = 0x80000000u;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr std::size_t kSectionHeaderSize = 40;

} // namespace

struct Module {
    explicit Module(const std::string& hostPath) : file(hostPath) {}
    MappedFile file;       // the whole file
    bool cutShort = false; // the file ends before section data its headers place in it
    // type -> name -> resource (first language)
    std::map<Key, std::map<Key, ResourceRef*>> index;
    std::vector<std::unique_ptr<ResourceRef>> resources;
};

namespace {

class Parser {
public:
    explicit Parser(Module& module) : module_(module), image_(module.file) {}

    // False when the file is not a PE file this reader can use.
    bool Parse()
    {
        if (!ReadHeaders()) return false;
        if (resourceRva_ != 0) IndexResources();
        return true;
    }

private:
    bool ReadHeaders()
    {
        if (!image_.Has(0, 64) || image_.At(0)[0] != 'M' || image_.At(0)[1] != 'Z') return false;
        std::optional<DWORD> peOffset = image_.U32(0x3C);
        if (!peOffset || !image_.Has(*peOffset, 4 + 20)) return false;
        if (std::memcmp(image_.At(*peOffset), "PE\0\0", 4) != 0) return false;

        const std::uint64_t coff = std::uint64_t(*peOffset) + 4;
        const WORD sectionCount = *image_.U16(coff + 2);
        const WORD optionalSize = *image_.U16(coff + 16);
        const std::uint64_t optional = coff + 20;
        if (!image_.Has(optional, optionalSize)) return false;

        std::optional<WORD> magic = image_.U16(optional);
        if (!magic || optionalSize < 2) return false;
        std::uint64_t countAt;
        std::uint64_t directoriesAt;
        if (*magic == kMagicPe32) {
            countAt = 92;
            directoriesAt = 96;
        } else if (*magic == kMagicPe32Plus) {
            countAt = 108;
            directoriesAt = 112;
        } else {
            return false;
        }
        if (countAt + 4 > optionalSize) return false;
        const DWORD directoryCount = *image_.U32(optional + countAt);
        const std::uint64_t resourceEntry = directoriesAt + kResourceDirectoryIndex * 8;
        if (directoryCount > kResourceDirectoryIndex && resourceEntry + 8 <= optionalSize) {
            resourceRva_ = *image_.U32(optional + resourceEntry);
        }

        const std::uint64_t table = optional + optionalSize;
        if (!image_.Has(table, std::uint64_t(sectionCount) * kSectionHeaderSize)) return false;
        for (WORD i = 0; i < sectionCount; ++i) {
            const std::uint64_t h = table + std::uint64_t(i) * kSectionHeaderSize;
            const DWORD virtualSize = *image_.U32(h + 8);
            const DWORD virtualAddress = *image_.U32(h + 12);
            const DWORD rawSize = *image_.U32(h + 16);
            const DWORD rawOffset = *image_.U32(h + 20);
            // Only the bytes that lie in the file can be read; the rest of a
            // section is zero-filled memory that a data file does not have.
            DWORD extent = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
            if (rawSize != 0 && std::uint64_t(rawOffset) + rawSize > image_.Size()) module_.cutShort = true;
            if (rawOffset >= image_.Size()) extent = 0;
            else if (extent > image_.Size() - rawOffset) extent = static_cast<DWORD>(image_.Size() - rawOffset);
            sections_.push_back({virtualAddress, extent, rawOffset});
        }
        return true;
    }

    // The file offset of rva, and how many bytes from there belong to the same
    // section and the file.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Locate(DWORD rva) const
    {
        for (const Section& s : sections_) {
            if (rva >= s.virtualAddress && std::uint64_t(rva) - s.virtualAddress < s.extent) {
                const std::uint64_t into = std::uint64_t(rva) - s.virtualAddress;
                return std::make_pair(std::uint64_t(s.rawOffset) + into, std::uint64_t(s.extent) - into);
            }
        }
        return std::nullopt;
    }

    void IndexResources()
    {
        auto where = Locate(resourceRva_);
        if (!where) return;
        base_ = where->first;
        limit_ = where->second; // offsets inside the directory are relative to base_

        // Fixed depth: type, name, language. Every directory is read once at
        // most and the entries read in all are bounded by the room the directory
        // has, so a directory that points to itself or shares its children costs
        // no more than a sound one: what it repeats is left out.
        budget_ = limit_ / kEntrySize + 1;
        for (const auto& [typeKey, typeOffset] : Entries(0, true)) {
            if (!typeOffset) continue;
            auto& names = module_.index[typeKey];
            for (const auto& [nameKey, nameOffset] : Entries(*typeOffset, true)) {
                if (!nameOffset || names.count(nameKey) != 0) continue;
                if (ResourceRef* ref = FirstLanguage(*nameOffset)) names[nameKey] = ref;
            }
        }
    }

    // The entries of the directory at offset. An entry's value is the offset
    // of a subdirectory when wantDirectories, else of a data entry; an entry of
    // the other kind has no value.
    std::vector<std::pair<Key, std::optional<DWORD>>> Entries(DWORD offset, bool wantDirectories)
    {
        std::vector<std::pair<Key, std::optional<DWORD>>> out;
        if (!InDirectory(offset, kDirectoryHeaderSize) || !visited_.insert(offset).second) return out;
        const std::uint64_t at = base_ + offset;
        const std::uint64_t count = std::uint64_t(*image_.U16(at + 12)) + *image_.U16(at + 14);
        if (!InDirectory(std::uint64_t(offset) + kDirectoryHeaderSize, count * kEntrySize)) return out;
        if (count > budget_) return out;
        budget_ -= count;
        out.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t e = at + kDirectoryHeaderSize + i * kEntrySize;
            const DWORD name = *image_.U32(e);
            const DWORD value = *image_.U32(e + 4);
            std::optional<Key> key = EntryKey(name);
            if (!key) continue;
            const bool isDirectory = (value & kHighBit) != 0;
            std::optional<DWORD> target;
            if (isDirectory == wantDirectories) target = value & ~kHighBit;
            out.emplace_back(std::move(*key), target);
        }
        return out;
    }

    std::optional<Key> EntryKey(DWORD name) const
    {
        if ((name & kHighBit) == 0) return std::optional<Key>(std::in_place, static_cast<WORD>(name & 0xFFFF));
        const DWORD offset = name & ~kHighBit;
        if (!InDirectory(offset, 2)) return std::nullopt;
        const WORD length = *image_.U16(base_ + offset);
        if (!InDirectory(std::uint64_t(offset) + 2, std::uint64_t(length) * 2)) return std::nullopt;
        std::u32string text;
        text.reserve(length);
        const std::uint64_t chars = base_ + offset + 2;
        for (WORD i = 0; i < length; ++i) {
            char32_t c = *image_.U16(chars + 2u * i);
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
                const char32_t low = *image_.U16(chars + 2u * (i + 1));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            text.push_back(UpperAscii(c));
        }
        return std::optional<Key>(std::in_place, std::move(text));
    }

    ResourceRef* FirstLanguage(DWORD offset)
    {
        for (const auto& [languageKey, dataOffset] : Entries(offset, false)) {
            if (!dataOffset || !InDirectory(*dataOffset, kDataEntrySize)) continue;
            const DWORD rva = *image_.U32(base_ + *dataOffset);
            const DWORD size = *image_.U32(base_ + *dataOffset + 4);
            auto where = Locate(rva);
            if (size != 0 && (!where || where->second < size)) continue;
            auto ref = std::make_unique<ResourceRef>();
            ref->owner = &module_;
            ref->size = size;
            // An empty resource still needs an address to hand out.
            ref->data = where ? image_.At(where->first) : module_.file.Data();
            module_.resources.push_back(std::move(ref));
            return module_.resources.back().get();
        }
        return nullptr;
    }

    bool InDirectory(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= limit_ && length <= limit_ - offset;
    }

    Module& module_;
    Image image_;
    std::vector<Section> sections_;
    DWORD resourceRva_ = 0;
    std::uint64_t base_ = 0;
    std::uint64_t limit_ = 0;
    std::uint64_t budget_ = 0;
    std::set<DWORD> visited_;
};

// Handles handed out and not yet freed, so that freeing a handle twice or
// freeing a stranger is refused instead of corrupting memory.
std::mutex gModulesMutex;
std::set<const Module*> gModules;

} // namespace
} // namespace win32

HMODULE LoadLibraryA(LPCSTR name)
{
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    auto module = std::make_unique<win32::Module>(win32::HostPath(name));
    if (module->file.Data() == nullptr) {
        // Opening failed (its error is set), or the file is empty or no
        // regular file.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) SetLastError(ERROR_MOD_NOT_FOUND);
        else if (error == ERROR_SUCCESS) SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    if (!win32::Parser(*module).Parse()) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(win32::gModulesMutex);
    win32::gModules.insert(module.get());
    return module.release();
}

bool win32::IsLibraryWhole(HMODULE module) { return module != nullptr && !module->cutShort; }

BOOL FreeLibrary(HMODULE module)
{
    if (module == nullptr) return FALSE;
    {
        std::lock_guard<std::mutex> lock(win32::gModulesMutex);
        if (win32::gModules.erase(module) == 0) return FALSE;
    }
    delete module;
    return TRUE;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (module == nullptr) return nullptr;
    std::optional<win32::Key> typeKey = win32::CallerKey(type);
    std::optional<win32::Key> nameKey = win32::CallerKey(name);
    if (!typeKey || !nameKey) return nullptr;
    auto names = module->index.find(*typeKey);
    if (names == module->index.end()) return nullptr;
    auto found = names->second.find(*nameKey);
    return found == names->second.end() ? nullptr : found->second;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    if (module == nullptr || resource == nullptr || resource->owner != module) return 0;
    return resource->size;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    if (module == nullptr || resource == nullptr || resource->owner != module) return nullptr;
    return const_cast<BYTE*>(resource->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

BOOL FreeResource(HGLOBAL)
{
    // Resources live as long as their library; there is nothing to free.
    return FALSE;
}

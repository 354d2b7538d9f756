// The data-library reader on libraries made by windres and ld, on broken
// copies of them, and on the libraries the build ships.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "win32/Resource.h"
#include "win32/Sjis.h"
#include "win32/System.h"

namespace {

// Looks up resources in small sample libraries and compares the bytes with the table kSample. The
// damage tests read a sample into memory, change or cut a copy, write it out, load it and run the
// same lookups. They accept a library that does not load or a resource that is not found, and the
// truncated copies must not yield wrong bytes. Resource does one complete lookup and is shared by
// them all, and Survivors wraps the cycle of writing, loading, counting and freeing for the
// targeted cases. The samples are opened by bare name, so the tests must run in the fixture
// folder.
std::string ReadFile(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(win32::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // A new file each time: rewriting one in place makes some file systems
    // flush it on close, which slows the thousands of copies down a lot.
    std::filesystem::remove(path);
    std::FILE* f = win32::OpenFile(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The bytes of a resource, or nullopt-like "<missing>" when it is not found.
std::string Resource(HMODULE module, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) return "<missing>";
    const DWORD size = SizeofResource(module, found);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // Kept apart from "<missing>" so that a resource that is found but cannot be read shows as an
    // error. The sample's empty resource must therefore give a non-null pointer with size 0, not
    // null.
    if (data == nullptr) return "<unloadable>";
    return std::string(data, size); // reads every byte: out-of-bounds reads show under ASan
}

// What the sample library holds (fixtures/sample.rc).
struct Expected {
    const char* what;
    // Either a string or a small integer packed into the pointer by MAKEINTRESOURCE. An integer
    // one must not be read as text.
    LPCSTR name;
    LPCSTR type;
    // "<missing>" marks a lookup that has to fail. It is the text Resource returns, so both kinds
    // of row are compared the same way.
    const char* bytes;
};
// Nine rows are found and six are not, and the counts in the damage tests rest on that.
// MAKEINTRESOURCE keeps 16 bits, so 70001 becomes 70001 - 65536 = 4465, and the second and third
// rows reach the same resource. The CP932 name in the last row has a backslash as its second byte,
// which must be treated as part of the character.
const Expected kSample[] = {
    {"first language of two", MAKEINTRESOURCE(300), "TEXT", "Hello in English"},
    {"id above 65535 by its low 16 bits", MAKEINTRESOURCE(70001), "PNG", "PNG resource 70001"},
    {"the same id as 4465", MAKEINTRESOURCE(4465), "PNG", "PNG resource 70001"},
    {"neighbour id", MAKEINTRESOURCE(4466), "PNG", "PNG resource 4466"},
    {"type in lower case", MAKEINTRESOURCE(4466), "png", "PNG resource 4466"},
    {"named resource", "GREETING", "TEXT", "A named resource"},
    {"name in mixed case", "Greeting", "text", "A named resource"},
    {"integer type (RT_RCDATA)", MAKEINTRESOURCE(8), MAKEINTRESOURCE(10), "Raw data"},
    {"empty resource", MAKEINTRESOURCE(7), "TGA", ""},
    {"missing id", MAKEINTRESOURCE(301), "TEXT", "<missing>"},
    {"missing type", MAKEINTRESOURCE(300), "WAV", "<missing>"},
    {"id of another type", MAKEINTRESOURCE(7), "PNG", "<missing>"},
    {"missing name", "GREETINGS", "TEXT", "<missing>"},
    {"type name used as a name", "TEXT", "TEXT", "<missing>"},
    {"name in CP932", "表"_sj, "TEXT", "<missing>"},
};

// The parameter is the library's file name, so each test runs once per sample format.
class DataLibrarySample : public testing::TestWithParam<const char*> {};

TEST_P(DataLibrarySample, FindsEveryResourceByIdNameAndType)
{
    // Opened by a name relative to the working directory (the fixture folder).
    HMODULE module = LoadLibraryA(GetParam());
    ASSERT_NE(module, nullptr);
    for (const Expected& e : kSample) EXPECT_EQ(Resource(module, e.name, e.type), e.bytes) << e.what;
    // A null name or type has to give null, not stand for "any".
    EXPECT_EQ(FindResourceA(module, nullptr, "TEXT"), nullptr);
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCE(300), nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_P(DataLibrarySample, ResourceOfOneLibraryIsNotReadThroughAnother)
{
    HMODULE a = LoadLibraryA(GetParam());
    // The same file is loaded a second time and must count as a module of its own.
    HMODULE b = LoadLibraryA(GetParam());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HRSRC found = FindResourceA(a, MAKEINTRESOURCE(300), "TEXT");
    ASSERT_NE(found, nullptr);
    // The handle came from the first module. Measuring it against the second has to give 0,
    // although the contents are identical.
    EXPECT_EQ(SizeofResource(b, found), 0u);
    EXPECT_EQ(LoadResource(b, found), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
}

TEST_P(DataLibrarySample, ManyThreadsReadOneLibrary)
{
    HMODULE module = LoadLibraryA(GetParam());
    ASSERT_NE(module, nullptr);
    // The threads only count mismatches, and the single check is made after they have joined. Four
    // threads, 200 rounds and 15 rows give 12,000 lookups on one module.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                for (const Expected& e : kSample) {
                    if (Resource(module, e.name, e.type) != e.bytes) ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Freed after the join, since the threads use the module until then.
    FreeLibrary(module);
}

// Every prefix of the file: the library either does not load or every
// resource it finds is the original one (the prefix holds all its bytes).
TEST_P(DataLibrarySample, TruncatedCopiesFailCleanly)
{
    const std::string original = ReadFile(GetParam());
    ASSERT_GT(original.size(), 1024u);
    const std::string path = std::string(TAVRIN_TEST_TMP) + "/win32-truncated-" + GetParam();
    int loaded = 0;
    // Starts with an empty file and stops one byte short of the full one, so each copy is truly
    // cut.
    for (std::size_t length = 0; length < original.size(); ++length) {
        WriteFile(path, original.substr(0, length));
        HMODULE module = LoadLibraryA(path.c_str());
        if (module == nullptr) continue;
        ++loaded;
        for (const Expected& e : kSample) {
            const std::string got = Resource(module, e.name, e.type);
            // A lost resource is accepted, a changed one is not. Rows that expect "<missing>" are
            // checked too: if a cut copy suddenly found one, the comparison would fail.
            if (got != "<missing>") {
                EXPECT_EQ(got, e.bytes) << e.what << " at length " << length;
            }
        }
        FreeLibrary(module);
    }
    EXPECT_GT(loaded, 0); // the headers alone make a library without resources
    std::filesystem::remove(path);
}

// Random byte changes anywhere: whatever loads must answer lookups without
// reading outside the file (ASan builds check that) and without hanging.
TEST_P(DataLibrarySample, RandomlyCorruptedCopiesFailCleanly)
{
    const std::string original = ReadFile(GetParam());
    const std::string path = std::string(TAVRIN_TEST_TMP) + "/win32-random-" + GetParam();
    // A fixed seed gives the same sequence of changes in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Most changes go to the headers and the resource directory, where they matter.
    const std::size_t hot = 0x800 + 0x200 < original.size() ? 0x800 + 0x200 : original.size();
    for (int round = 0; round < 1500; ++round) {
        std::string copy = original;
        // One to six changes per copy.
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int c = 0; c < changes; ++c) {
            // Every third round picks from the whole file, the other two from the front part.
            const std::size_t at = random() % (round % 3 == 0 ? copy.size() : hot);
            // About one change in three writes 0xFF, which tends to produce huge counts and
            // offsets. The others write a random byte.
            copy[at] = static_cast<char>(random() % 3 == 0 ? 0xFF : random());
        }
        WriteFile(path, copy);
        HMODULE module = LoadLibraryA(path.c_str());
        if (module == nullptr) continue;
        // The result is dropped because the damage may lie in the resource's own bytes. What
        // counts is that the lookup returns.
        for (const Expected& e : kSample) Resource(module, e.name, e.type);
        FreeLibrary(module);
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, DataLibrarySample, testing::Values("sample64.dll", "sample32.dll"),
                         [](const testing::TestParamInfo<const char*>& testInfo) {
                             // Googletest allows only letters, digits and underscores in these
                             // names, so the file name with its dot cannot be used directly.
                             return std::string(testInfo.param).find("64") != std::string::npos ? "PE32plus" : "PE32";
                         });

// Targeted damage: the offsets of the sample's structures, found the way the
// reader finds them, then one value changed at a time.
class DataLibraryDamaged : public testing::Test {
protected:
    // Walks from the DOS header to the resource directory and keeps each file offset for the
    // tests. The position of the directory table is that of the 64-bit format, so this works for
    // sample64.dll and not for the 32-bit sample.
    void SetUp() override
    {
        original_ = ReadFile("sample64.dll");
        ASSERT_GT(original_.size(), 1024u);
        // Offset 0x3C of the DOS header holds the position of the PE header.
        pe_ = U32(0x3C);
        // Skips the 4-byte signature and the 20-byte file header.
        optional_ = pe_ + 24;
        const std::uint32_t optionalSize = U16(pe_ + 20);
        table_ = optional_ + optionalSize;
        const std::uint32_t sections = U16(pe_ + 6);
        // In the 64-bit optional header the data directories start at 112. Each takes 8 bytes, and
        // number 2 is the resource directory.
        resourceEntry_ = optional_ + 112 + 2 * 8;
        const std::uint32_t rva = U32(resourceEntry_);
        for (std::uint32_t i = 0; i < sections; ++i) {
            const std::uint32_t h = table_ + 40 * i;
            // A section header has its virtual address at 12, the size of its data in the file at
            // 16 and that data's file offset at 20. The section whose range holds the address is
            // the one wanted.
            if (rva >= U32(h + 12) && rva < U32(h + 12) + U32(h + 16)) {
                resourceSection_ = h;
                // Turns a virtual address into a file offset. For instance, address 0x4010 in a
                // section at 0x4000 whose data starts at 0x800 is found at 0x810.
                rsrc_ = U32(h + 20) + (rva - U32(h + 12));
            }
        }
        // Offset 0 is the start of the file and cannot be the directory, so 0 means that no
        // section matched.
        ASSERT_NE(rsrc_, 0u);
        path_ = std::string(TAVRIN_TEST_TMP) + "/win32-damaged-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".dll";
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // Reads little-endian from the undamaged bytes. The casts keep bytes above 0x7F from being
    // sign-extended. There is no range check, so both bytes must lie inside the file.
    std::uint32_t U16(std::size_t at) const
    {
        return static_cast<unsigned char>(original_[at]) | (static_cast<unsigned char>(original_[at + 1]) << 8);
    }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }

    // Works on the caller's copy, so original_ stays whole for the next case.
    static void Put16(std::string& bytes, std::size_t at, std::uint32_t v)
    {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    static void Put32(std::string& bytes, std::size_t at, std::uint32_t v)
    {
        Put16(bytes, at, v & 0xFFFF);
        Put16(bytes, at + 2, v >> 16);
    }

    // Loads the damaged copy; counts the sample's resources still found intact.
    // -1 when it does not load.
    int Survivors(const std::string& bytes)
    {
        WriteFile(path_, bytes);
        HMODULE module = LoadLibraryA(path_.c_str());
        if (module == nullptr) return -1;
        int intact = 0;
        for (const Expected& e : kSample) {
            // The first condition is needed because the six rows that expect "<missing>" would
            // otherwise count as intact, even with every resource gone. The highest possible
            // result is therefore 9.
            const std::string got = Resource(module, e.name, e.type);
            if (got != "<missing>" && got == e.bytes) ++intact;
        }
        FreeLibrary(module);
        return intact;
    }

    // The file offset of entry `index` of the directory at `directory`
    // (relative to the resource directory), and that entry's value.
    std::size_t EntryAt(std::uint32_t directory, int index) const { return rsrc_ + directory + 16 + 8 * index; }
    // The second half of an entry. Its top bit marks a subdirectory and has to be masked off
    // before the rest is used as an offset. Without that bit the value leads to a data entry.
    std::uint32_t Value(std::uint32_t directory, int index) const { return U32(EntryAt(directory, index) + 4); }

    std::string original_;
    std::string path_;
    // Positions in the file, counted from its first byte. The offsets stored inside the resource
    // directory count from rsrc_ instead.
    std::uint32_t pe_ = 0, optional_ = 0, table_ = 0, resourceEntry_ = 0, resourceSection_ = 0, rsrc_ = 0;
};

TEST_F(DataLibraryDamaged, BrokenHeadersDoNotLoad)
{
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        // True writes four bytes at the offset, false writes two.
        bool wide;
    };
    // The wrapping case uses 0xFFFFFFFF, where adding the 24 header bytes in 32 bits would give
    // 23, a position that looks valid. The signature case flips one bit of the letter P. The magic
    // 0x0107 is neither that of the 32-bit nor that of the 64-bit format.
    const Case cases[] = {
        {"no MZ", 0, 0x5A5A, false},
        {"PE header beyond the file", 0x3C, 0x7FFFFFF0, true},
        {"PE header offset wraps", 0x3C, 0xFFFFFFFF, true},
        {"no PE signature", pe_, 0x00004550 ^ 0x1, true},
        {"optional header larger than the file", pe_ + 20, 0xFFFF, false},
        {"unknown optional-header magic", optional_, 0x0107, false},
        {"section table beyond the file", pe_ + 6, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        std::string bytes = original_;
        if (c.wide) Put32(bytes, c.at, c.value);
        else Put16(bytes, c.at, c.value);
        // -1 means the load was refused. A library that loaded but found nothing would give 0.
        EXPECT_EQ(Survivors(bytes), -1) << c.what;
    }
}

TEST_F(DataLibraryDamaged, BrokenResourceDirectoryLosesOnlyResources)
{
    // The sample's root lists PNG, TEXT, TGA and type 10; four of the found
    // resources of kSample are PNG ones, two of them PNG 4466.
    const int all = Survivors(original_);
    // Fatal, because the expected counts below are worked out from this number.
    ASSERT_EQ(all, 9);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int survivors;
    };
    // The root's first entry is PNG. Masking the subdirectory bit leaves the offset of its list of
    // ids.
    const std::uint32_t pngNames = Value(0, 0) & 0x7FFFFFFF;
    // Losing the PNG type costs four rows and leaves 5. Each of its two ids is asked for by two
    // rows, so losing one leaves 7. The write at offset 12 of the root fills both 16-bit entry
    // counts at once. Entries that point back at a directory must neither hang the lookup nor be
    // taken for data. A section size running past the file costs nothing, as the data itself is
    // still there.
    const Case cases[] = {
        {"resource RVA outside every section", resourceEntry_, 0x7FFF0000, 0},
        {"resource section's file offset beyond the file", resourceSection_ + 20, 0x7FFFFF00, 0},
        {"resource section's raw size beyond the file", resourceSection_ + 16, 0xFFFFFFF0, all},
        {"huge entry counts in the root", rsrc_ + 12, 0xFFFFFFFF, 0},
        {"type entry pointing at the root itself", EntryAt(0, 0) + 4, 0x80000000, all - 4},
        {"name entry pointing at its own directory", EntryAt(pngNames, 0) + 4, 0x80000000 | pngNames, all - 2},
        {"name entry pointing back at the root", EntryAt(pngNames, 0) + 4, 0x80000000, all - 2},
        {"type name offset outside the directory", EntryAt(0, 0), 0xFFFFFFF0, all - 4},
        {"type entry leading to a data entry instead of a directory", EntryAt(0, 0) + 4, 0x00000010, all - 4},
        {"subdirectory offset outside the directory", EntryAt(0, 0) + 4, 0xFFFFFFF0, all - 4},
    };
    for (const Case& c : cases) {
        std::string bytes = original_;
        Put32(bytes, c.at, c.value);
        EXPECT_EQ(Survivors(bytes), c.survivors) << c.what;
    }
}

TEST_F(DataLibraryDamaged, BrokenDataEntriesLoseOnlyTheirResource)
{
    // TEXT is the root's second type; 300 the second name (after GREETING);
    // English its first language.
    const std::uint32_t names = Value(0, 1) & 0x7FFFFFFF;
    const std::uint32_t languages = Value(names, 1) & 0x7FFFFFFF;
    // At the language level the value leads to a data entry, so there is no top bit to mask.
    const std::size_t entry = rsrc_ + Value(languages, 0);
    // A data entry begins with a virtual address, which is converted with the resource section's
    // own address and file offset.
    const std::size_t data = U32(resourceSection_ + 20) + (U32(entry) - U32(resourceSection_ + 12));
    // Proves that the walk reached the intended entry before anything is damaged. The text is 16
    // bytes long.
    ASSERT_EQ(original_.compare(data, 16, "Hello in English"), 0);

    const int all = Survivors(original_);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // The address is at offset 0 of the data entry and the size at 4. With a size of 0xFFFFFFFF,
    // start plus size in 32 bits ends just below the start, so a plain comparison of the end would
    // pass.
    const Case cases[] = {
        {"data RVA outside every section", entry, 0x7FFF0000},
        {"data size beyond the section", entry + 4, 0x7FFFFFFF},
        {"data size wraps", entry + 4, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        std::string bytes = original_;
        Put32(bytes, c.at, c.value);
        // One row of kSample reads this entry, so the count falls from 9 to 8 and the other
        // resources stay reachable.
        EXPECT_EQ(Survivors(bytes), all - 1) << c.what;
    }
}

TEST(DataLibrary, MissingOrForeignFilesDoNotLoad)
{
    EXPECT_EQ(LoadLibraryA("no-such-library.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    const std::string text = std::string(TAVRIN_TEST_TMP) + "/win32-not-a-library.dll";
    // These 61 bytes begin like a library but end inside the 4-byte field at 0x3C, so the position
    // of a PE header cannot be read from them.
    WriteFile(text, "MZ this is not a library, only two letters that look like one");
    EXPECT_EQ(LoadLibraryA(text.c_str()), nullptr);
    std::filesystem::remove(text);
}

TEST(DataLibrary, NullModuleFailsEveryLookup)
{
    // Each step takes the null a failed earlier step would hand it and fails in turn, so a caller
    // may chain the calls and test only the last result.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(300), "TEXT"), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DataLibrary, FreeingTwiceIsRefused)
{
    HMODULE module = LoadLibraryA("sample64.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    // The handle is stale by now and has to be recognised as such, not released a second time.
    EXPECT_FALSE(FreeLibrary(module));
}

// The five libraries of the runtime folder, as the build made them.
TEST(DataLibraryShipped, HoldTheVersionTexts)
{
    struct Case {
        const char* library;
        // Cut to 16 bits by MAKEINTRESOURCE: 999998 becomes 16958, 99998 becomes 34462 and
        // 1286608618 becomes 5866.
        unsigned id;
        const char* version; // nullptr: no version text
    };
    const Case cases[] = {
        {"data1.dll", 999998, "1.1"}, {"data2.dll", 99998, "1.27t"}, {"data3.dll", 1286608618u, "1.27"},
        {"data1_2.dll", 0, nullptr},  {"data1_3.dll", 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(TAVRIN_RUN_DIR) + "/" + c.library;
        HMODULE module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr) << c.library;
        // Libraries without a version text are still loaded and freed, which shows that the reader
        // accepts them.
        if (c.version != nullptr) {
            EXPECT_EQ(Resource(module, MAKEINTRESOURCE(c.id), "TEXT"), c.version) << c.library;
        }
        FreeLibrary(module);
    }
}

} // namespace

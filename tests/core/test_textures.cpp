// The texture-name table and the check on names read from disk.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win32/Sjis.h"

#include "core/ImgManager.h"

TEST(TextureNames, ExactCaseSensitiveLookupWithTheAlphaTwin)
{
    EXPECT_EQ(GetTextureResourceId("plain.tga"), 133001);
    EXPECT_EQ(GetTextureResourceId("plain_a.tga"), 133001);
    EXPECT_EQ(GetTextureResourceId("森.tga"_sj), 133002);
    EXPECT_EQ(GetTextureResourceId("森_a.tga"_sj), 133002);
    // "表" ends in 0x5C, the byte of a backslash: still one name.
    EXPECT_EQ(GetTextureResourceId("表札.tga"_sj), 133330);
    EXPECT_EQ(GetTextureResourceId("表札_a.tga"_sj), 133330);

    for (const char* miss : {"Plain.tga", "PLAIN.TGA", "plain.TGA", "plain", "plain.tga ", " plain.tga", "plain_A.tga",
                             "./plain.tga", "", "plain_a_a.tga"}) {
        // The match covers the whole name byte by byte: case, stray spaces, a folder prefix, a
        // missing extension or a doubled "_a" each make it fail.
        EXPECT_EQ(GetTextureResourceId(miss), -1) << miss;
    }
    // The UTF-8 spelling of a Shift-JIS name is another name.
    EXPECT_EQ(GetTextureResourceId(reinterpret_cast<const char*>(u8"森.tga")), -1);
}

TEST(TextureNames, TableRowsHaveTheirForm)
{
    std::size_t count = 0;
    const TextureNameEntry* table = GetTextureNameTable(&count);
    // An empty table would pass the loop below without checking anything.
    ASSERT_GT(count, 0u);
    std::set<int> ids;
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = table[i].name;
        // Stops the test before size() - 4 could wrap around on a shorter name.
        ASSERT_GT(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 4), ".tga") << name;
        EXPECT_EQ(std::string(table[i].alphaName), name.substr(0, name.size() - 4) + "_a.tga");
        EXPECT_GE(table[i].id, 132995);
        EXPECT_LE(table[i].id, 133362);
        // insert reports false in second when the value is already there, so a repeated id fails
        // here and a repeated name on the next line.
        EXPECT_TRUE(ids.insert(table[i].id).second) << table[i].id;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(GetTextureResourceId(name), table[i].id);
    }
}

TEST(TextureNames, FilesOutsideTheGameFolderAreRefused)
{
    struct Case {
        std::string name;
        bool safe;
    };
    // ".." is refused only as a whole path part between separators, so "a..b.tga" and "..." pass
    // while "tex\\.." does not. A leading slash or backslash, a colon anywhere and an empty name
    // are refused as well.
    const Case cases[] = {
        {"grass.tga", true},
        {"tex/grass.tga", true},
        {"tex\\grass.tga", true},
        {"表札.tga"_sj, true},       // 0x5C as a trail byte is no separator
        {"表\\..\\x.tga"_sj, false}, // ... but a real one after it is
        {"a..b.tga", true},
        {"..tga", true},
        {"...", true},
        {"..", false},
        {"../grass.tga", false},
        {"..\\grass.tga", false},
        {"tex/../../grass.tga", false},
        {"tex\\..", false},
        {"/etc/passwd", false},
        {"\\windows\\x.tga", false},
        {"C:\\x.tga", false},
        {"c:x.tga", false},
        {"grass.tga:stream", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeTextureFileName(c.name.c_str()), c.safe) << c.name;
    // Checked apart from the table, because its std::string names cannot hold a null pointer.
    EXPECT_FALSE(IsSafeTextureFileName(nullptr));
}

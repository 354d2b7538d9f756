// Text lists: splitting into lines, lookups, and the lists of data2.dll.
#include "TextTestSupport.h"

#include <vector>

#include "core/TextFunctions.h"

namespace {

using texttest::TextTest;
using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string text;
    Lines lines;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class TextDataSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextDataSplit, KeepsNonEmptyLinesWithoutTheirLineEnds)
{
    EXPECT_EQ(TextData::FromText(GetParam().text).Lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextDataSplit,
                         ::testing::Values(
                             // Three lines, an empty CR LF line between the second and third, no end after the third.
                             SplitCase{"crlf", "one\r\ntwo\r\n\r\nthree", {"one", "two", "three"}},
                             SplitCase{"endsWithLineEnd", "one\r\ntwo\r\n", {"one", "two"}},
                             SplitCase{"lineFeedsOnly", "one\ntwo\n\nthree\n", {"one", "two", "three"}},
                             // The last line has no line end: it keeps every byte, a CR too.
                             SplitCase{"lastLineKept", "one\r\ntwo\r", {"one", "two\r"}},
                             SplitCase{"emptyText", "", {}}, SplitCase{"onlyLineEnds", "\r\n\n\r\n", {}},
                             SplitCase{"doubleByte", "\x95\x5C\r\n\x83\x5C", {"\x95\x5C", "\x83\x5C"}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TextDataFind, FirstEqualLineOrMinusOne)
{
    TextData list = TextData::FromText("a\r\nb\r\na\r\nab");
    EXPECT_EQ(list.FindLine("a"), 0);
    EXPECT_EQ(list.FindLine("b"), 1);
    EXPECT_EQ(list.FindLine("ab"), 3);
    EXPECT_EQ(list.FindLine("A"), -1);
    EXPECT_EQ(list.FindLine(""), -1);
}

TEST_F(TextTest, ListsOfData2AreReadByIdAndSplit)
{
    ASSERT_NE(LoadData2(), nullptr) << "data2.dll of the runtime folder";
    gData2Module = data2_;

    TextData japanese(10100);
    EXPECT_EQ(japanese.FindLine("戦闘アニメ"_sj), 0);
    EXPECT_EQ(japanese.FindLine("FPS"), 10);
    EXPECT_EQ(japanese.Text().find('\0'), std::string::npos);

    // The English lists hold the same Japanese lines, and lines with a context.
    TextData english(12102);
    TextData japaneseCommands(10102);
    for (std::size_t i = 0; i < japaneseCommands.Lines().size(); ++i) {
        EXPECT_EQ(english.FindLine(japaneseCommands.Lines()[i]), static_cast<int>(i));
    }
    EXPECT_GE(english.FindLine("攻撃#stat"_sj), 0);

    // An id is looked up by its low 16 bits; a missing one is an empty list.
    TextData wrapped(10100 + 65536);
    EXPECT_EQ(wrapped.Lines(), japanese.Lines());
    TextData missing(4242);
    EXPECT_TRUE(missing.Text().empty());
    EXPECT_TRUE(missing.Lines().empty());

    gData2Module = nullptr;
    TextData noLibrary(10100);
    EXPECT_TRUE(noLibrary.Lines().empty());
}

TEST_F(TextTest, ResourceTextsUnscrambleWithTheirKeyByte)
{
    ASSERT_NE(LoadData2(), nullptr);
    std::string plain = GetTextDataFromResource(data2_, 10100);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain, TextData::FromText(plain).Text());

    // Scrambling is its own inverse: a scrambled copy unscrambles to the text.
    std::string scrambled = plain;
    for (char& c : scrambled) c = static_cast<char>(c ^ 0x5A);
    EXPECT_EQ(DescrambleText(scrambled.data(), 0x5A, static_cast<int>(scrambled.size())), plain);

    // The text ends at its first zero byte, and never past the given length.
    char buffer[6] = {'a', 'b', 0, 'c', 'd', 'e'};
    EXPECT_EQ(DescrambleText(buffer, 0, 6), "ab");
    char noZero[3] = {'x', 'y', 'z'};
    EXPECT_EQ(DescrambleText(noZero, 0, 2), "xy");
    EXPECT_EQ(DescrambleText(noZero, 0, 0), "");
    EXPECT_EQ(GetTextDataFromResource(nullptr, 10100), "");
    EXPECT_EQ(GetTextDataFromResource(data2_, 4242, 7), "");
}

} // namespace

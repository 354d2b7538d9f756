// The text utilities: the Shift-JIS safe cut, the word wrap in both
// languages, the cursor counters, weapon-level letters, line lookups and the
// small helpers.
#include "TextTestSupport.h"

#include <iterator>
#include <random>
#include <vector>

#include "core/TextFunctions.h"
#include "win32/Text.h"

namespace {

using texttest::TextTest;
using Lines = std::vector<std::string>;
using Counts = std::vector<int>;

TEST(CutSjisString, NeverSplitsADoubleByteCharacter)
{
    const std::string kana = "あいう"_sj; // 6 bytes
    const std::string mixed = std::string("a") + "あ"_sj + "b";
    const std::string hyou = std::string("表"_sj) + "a"; // trail byte 0x5C
    const std::string loneLead = "a\x82";
    // The text is held by reference, so the strings above must outlive the table.
    struct Case {
        const std::string& text;
        int n;
        int expected;
    } cases[] = {
        {kana, 1, 0},  {kana, 2, 2},  {kana, 3, 2},  {kana, 0, 0}, {kana, -5, 0}, {kana, 6, 6},     {kana, 100, 6},
        {mixed, 1, 1}, {mixed, 2, 1}, {mixed, 3, 3}, {hyou, 1, 0}, {hyou, 2, 2},  {loneLead, 1, 1}, {loneLead, 2, 2},
    };
    // A cut that lands inside a character moves back to its start: "a" + "あ" + "b" cut at 2 gives
    // 1, and at 3 gives 3. Negative limits give 0 and limits past the end give the text's size. A
    // lead byte with no trail byte after it counts as one byte, so the lone lead cut at 2 stays 2.
    for (const Case& c : cases) {
        EXPECT_EQ(CutSjisString(c.text, c.n), c.expected) << "n=" << c.n << " of " << c.text.size() << " bytes";
    }
}

// Runs the wrap and checks that both outputs pair up index by index: lines[i] is the drawn text,
// consumed[i] the bytes it used up. The ASSERT leaves only this helper, so the calling test goes
// on after a mismatch.
void Wrap(const std::string& text, int size, int width, int font, Lines& lines, Counts& consumed)
{
    WrapText(text, size, width, font, lines, consumed);
    ASSERT_EQ(lines.size(), consumed.size());
}

TEST_F(TextTest, JapaneseWrapCountsBytes)
{
    Lines lines;
    Counts consumed;
    std::string text;
    for (int i = 0; i < 25; ++i) text += "あ"_sj;
    // Width 520 at size 25: 38 bytes, 19 double-byte characters a line.
    Wrap(text, 25, 520, -1, lines, consumed);
    // The limits in this test fit 2 * (width / size - 1) with whole-number division: 520 / 25 is
    // 20, giving 38; 50 / 25 gives 2; 75 / 25 gives 4. The 50 bytes here split into 38 and 12.
    EXPECT_EQ(consumed, (Counts{38, 12}));
    EXPECT_EQ(lines[0].size(), 38u);

    // Width 50 at size 25: 2 bytes, one double-byte character a line.
    Wrap("あいう"_sj, 25, 50, -1, lines, consumed);
    EXPECT_EQ(lines, (Lines{"あ"_sj, "い"_sj, "う"_sj}));

    // A character that would pass the limit starts the next line (limit 4 here).
    Wrap(std::string("a") + "あい"_sj, 25, 75, -1, lines, consumed);
    // "a" and "あ" take 3 bytes; the next character would make 5, over the limit of 4, so the line
    // ends one byte short.
    EXPECT_EQ(lines, (Lines{std::string("a") + "あ"_sj, "い"_sj}));
    EXPECT_EQ(consumed, (Counts{3, 2}));

    // Spaces and line breaks are plain bytes.
    Wrap("ab \ncd", 25, 50, -1, lines, consumed);
    EXPECT_EQ(lines, (Lines{"ab", " \n", "cd"}));

    // Empty text: one empty line. A size or width of 0 or below: the smallest limit.
    Wrap("", 25, 520, -1, lines, consumed);
    EXPECT_EQ(lines, (Lines{""}));
    EXPECT_EQ(consumed, (Counts{0}));
    for (int size : {0, -3}) {
        Wrap("abc", size, 520, -1, lines, consumed);
        EXPECT_EQ(lines, (Lines{"ab", "c"})) << "size " << size;
    }
    Wrap("abc", 25, 0, -1, lines, consumed);
    EXPECT_EQ(lines, (Lines{"ab", "c"}));
}

TEST_F(TextTest, EnglishWrapBreaksAtSpacesInPixels)
{
    gLanguage = 1;
    int font = texttest::MakeMainFont(20);
    ASSERT_GT(font, 0);
    int cw = GetDrawStringWidthToHandle("a", 1, font);
    ASSERT_GT(cw, 0);
    // The widths below are multiples of cw, so they hold only if every character of these samples
    // is equally wide.
    ASSERT_EQ(GetDrawStringWidthToHandle("aaa bbb", 7, font), 7 * cw) << "a fixed-width face";
    Lines lines;
    Counts consumed;

    Wrap("aaa bbb ccc", 20, 7 * cw, font, lines, consumed);
    EXPECT_EQ(lines, (Lines{"aaa bbb", "ccc"}));
    // The first line draws 7 bytes and also uses up the space after it, hence 8; 8 + 3 is the
    // whole text of 11 bytes.
    EXPECT_EQ(consumed, (Counts{8, 3}));

    // The line is the longest piece ending before a space that fits, its own
    // spaces included; the spaces after it are consumed, not drawn.
    Wrap("aaa   bbb", 20, 4 * cw, font, lines, consumed);
    // Pieces may end before any of the three spaces or at the end of the text. "aaa " is 4 wide
    // and fits, "aaa" plus two spaces is 5 and does not, so one space is drawn and two are
    // skipped: 6 bytes consumed.
    EXPECT_EQ(lines, (Lines{"aaa ", "bbb"}));
    EXPECT_EQ(consumed, (Counts{6, 3}));
    Wrap("aaa   bbb", 20, 3 * cw, font, lines, consumed);
    EXPECT_EQ(lines, (Lines{"aaa", "bbb"}));
    EXPECT_EQ(consumed, (Counts{6, 3}));
    // ... so the widest line the text-metrics report gives counts them too.
    int spaced = -1;
    // At 5 characters wide the first line is "aaa" plus two spaces, which is wider than "bbb" and
    // so sets the reported width.
    EXPECT_EQ(GetWrappedTextSize(5 * cw, 20, "aaa   bbb", font, &spaced), 2);
    EXPECT_EQ(spaced, 5 * cw);

    // A word wider than the line breaks between characters.
    Wrap("abcdefgh ij", 20, 3 * cw, font, lines, consumed);
    // "gh" stands alone because "gh ij" would be 5 characters wide; the rest of a broken word is
    // wrapped like any other text.
    EXPECT_EQ(lines, (Lines{"abc", "def", "gh", "ij"}));

    // ... and never inside a double-byte character.
    int fw = GetDrawStringWidthToHandle("あ"_sj, 2, font);
    Wrap("あいう"_sj, 20, 2 * fw, font, lines, consumed);
    EXPECT_EQ(lines, (Lines{"あい"_sj, "う"_sj}));

    // A width of 0 still takes one character a line, and ends.
    Wrap("abc", 20, 0, font, lines, consumed);
    EXPECT_EQ(lines, (Lines{"a", "b", "c"}));

    Wrap("", 20, 100, font, lines, consumed);
    EXPECT_EQ(lines, (Lines{""}));
    EXPECT_EQ(consumed, (Counts{0}));

    // The widest line and the count of lines, as the text-metrics report reads them.
    int widest = -1;
    EXPECT_EQ(GetWrappedTextSize(7 * cw, 20, "aaa bbb ccc", font, &widest), 2);
    EXPECT_EQ(widest, 7 * cw);
    // The line count is the return value, and the widest line is optional: null leaves it out.
    EXPECT_EQ(GetWrappedTextSize(7 * cw, 20, "aaa bbb ccc", font, nullptr), 2);
    DeleteFontToHandle(font);
}

// The wrap as a piece-by-piece search: every piece measured whole by the kit.
// The wrap itself sums widths measured once per character; both must break
// every text the same way, malformed Shift-JIS (a lead byte before a space or
// at the end) included.
void WrapByWholePieces(const std::string& text, int width, int font, Lines& lines, Counts& consumed)
{
    lines.clear();
    consumed.clear();
    // Byte length of the character at i. A lead byte in the last position counts as 1, so a step
    // never passes the end of the text.
    auto length = [&](std::size_t i) {
        return win32::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2u : 1u;
    };
    auto fits = [&](std::size_t a, std::size_t b) {
        const int w = b > a ? GetDrawStringWidthToHandle(text.c_str() + a, static_cast<int>(b - a), font) : 0;
        return w <= width;
    };
    if (text.empty()) {
        lines.emplace_back();
        consumed.push_back(0);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t best = start;
        // Tries each end that lies before a space, and the end of the text itself, which is why
        // the loop includes text.size(). The test looks at single bytes, so a space right after a
        // stray lead byte is a possible break too.
        for (std::size_t end = start + 1; end <= text.size(); ++end) {
            if (end < text.size() && text[end] != ' ') continue;
            // A longer piece is taken to be at least as wide, so the first one that fails ends the
            // search.
            if (!fits(start, end)) break;
            best = end;
        }
        // No piece ending at a space fits, so the line is filled character by character. The first
        // character is taken without measuring; without that, a width of 0 would leave start where
        // it is and loop forever.
        if (best == start) {
            best = start + length(start);
            while (best < text.size() && fits(start, best + length(best))) best += length(best);
        }
        // Spaces after the line are used up but not drawn, so no line after the first starts with
        // a space, while leading spaces of the text itself are kept.
        std::size_t after = best;
        while (after < text.size() && text[after] == ' ') ++after;
        lines.push_back(text.substr(start, best - start));
        consumed.push_back(static_cast<int>(after - start));
        start = after;
    }
}

TEST_F(TextTest, EnglishWrapBreaksAsMeasuringEveryPieceWhole)
{
    gLanguage = 1;
    const std::string sub = (texttest::RunDir() / "reading.data").string();
    // The font must be registered with the process before the next call can find it by its face
    // name. The return value is the number of fonts added, 0 on failure.
    ASSERT_GT(AddFontResourceExA(sub.c_str(), FR_PRIVATE, nullptr), 0);
    const int font = CreateFontToHandle("YOzFontM97", 20, 4); // proportional
    ASSERT_GT(font, 0);
    const std::string parts[] = {"a", "Wide", "ill", "MMMM", " ", "  ", "あ"_sj, "表"_sj, ".", "\x82 ", "\x82"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. The lone lead
    // byte among the parts lands next to whichever part is drawn after it, forming malformed
    // pairs.
    std::mt19937 rng(22);
    std::vector<std::string> texts = {"The quick brown fox jumps over the lazy dog.",
                                      "   leading",
                                      "trailing   ",
                                      std::string(300, 'm'),
                                      "a\x82",
                                      "\x82 \x82 \x82"};
    for (int i = 0; i < 200; ++i) {
        std::string t;
        const int pieces = 1 + static_cast<int>(rng() % 40);
        for (int k = 0; k < pieces; ++k) t += parts[rng() % std::size(parts)];
        texts.push_back(t);
    }
    Lines lines, expectedLines;
    Counts consumed, expectedConsumed;
    for (const std::string& text : texts)
        for (int width : {0, 7, 40, 120, 520}) {
            // Shows the byte count instead of the text, which may hold malformed Shift-JIS.
            SCOPED_TRACE(testing::Message() << "width " << width << ", text of " << text.size() << " bytes");
            WrapByWholePieces(text, width, font, expectedLines, expectedConsumed);
            Wrap(text, 20, width, font, lines, consumed);
            ASSERT_EQ(lines, expectedLines);
            ASSERT_EQ(consumed, expectedConsumed);
        }
    DeleteFontToHandle(font);
}

TEST_F(TextTest, CursorCountersStepWrapAndPlayOnlyOnAChange)
{
    struct Case {
        unsigned int value;
        unsigned int count;
        bool down;
        bool wrap;
        unsigned int expected;
    } cases[] = {
        {2, 3, true, false, 2},
        {2, 3, true, true, 0},
        {0, 3, true, true, 1},
        {0, 3, false, true, 2},
        {0, 3, false, false, 0},
        {2, 3, false, true, 1},
        {0, 1, true, true, 0},
        {0, 1, false, true, 0},
        // An empty list has no row to move to.
        {0, 0, true, true, 0},
        {0, 0, false, true, 0},
    };
    // Each row runs through both the unsigned and the signed overload. With 3 rows, down from 2
    // wraps to 0 or stays at 2, and up from 0 wraps to 2 or stays at 0.
    for (const Case& c : cases) {
        unsigned int u = c.value;
        int i = static_cast<int>(c.value);
        if (c.down) {
            DownNum(u, c.count, c.wrap, true);
            DownNum(i, static_cast<int>(c.count), c.wrap, true);
        } else {
            UpNum(u, c.count, c.wrap, true);
            UpNum(i, static_cast<int>(c.count), c.wrap, true);
        }
        EXPECT_EQ(u, c.expected) << (c.down ? "down " : "up ") << c.value << " of " << c.count;
        EXPECT_EQ(i, static_cast<int>(c.expected)) << (c.down ? "down " : "up ") << c.value << " of " << c.count;
    }
}

TEST_F(TextTest, CursorCountersPlayTheCursorSound)
{
    HMODULE data3 = LoadLibraryA((texttest::RunDir() / "data3.dll").string().c_str());
    HMODULE sounds = LoadLibraryA((texttest::RunDir() / "data1_3.dll").string().c_str());
    if (sounds == nullptr) sounds = LoadLibraryA((texttest::RunDir() / "data1_2.dll").string().c_str());
    ASSERT_NE(sounds, nullptr);
    gData3Module = data3;
    gSoundModule = sounds;
    {
        // The inner scope destroys the bank before the module globals are cleared and the
        // libraries are freed.
        Sounds bank(50);
        gSounds = &bank;
        Sound* cursor = bank.At(70001);
        ASSERT_NE(cursor, nullptr);
        ASSERT_GT(cursor->Handle(), 0) << "the cursor sound of the sound library";

        unsigned int value = 2;
        // The steps that must stay silent come first, since a sound once started could still be
        // playing at a later check. Here the value is held at the last row, so nothing plays
        // although sound is asked for; the next call moves from 2 to 0 with sound off.
        DownNum(value, 3, false, true);
        EXPECT_EQ(value, 2u);
        EXPECT_FALSE(cursor->IsPlaying());
        DownNum(value, 3, true, false);
        EXPECT_EQ(value, 0u);
        EXPECT_FALSE(cursor->IsPlaying());
        DownNum(value, 3, true, true);
        EXPECT_EQ(value, 1u);
        EXPECT_TRUE(cursor->IsPlaying());
        // Cleared while the bank still exists, so the global never points to a destroyed object.
        gSounds = nullptr;
    }
    gData3Module = nullptr;
    gSoundModule = nullptr;
    FreeLibrary(sounds);
    if (data3 != nullptr) FreeLibrary(data3);
}

TEST(WeaponLevels, LettersAndLevels)
{
    struct Case {
        const char* letter;
        int level;
    } letters[] = {{"F", 0}, {"E", 1}, {"D", 2}, {"C", 3}, {"B", 4}, {"A", 5}, {"S", 0}, {"", 0}, {"AA", 0}, {"a", 0}};
    // Only the exact single capitals E to A give 1 to 5; other text, "a" and "AA" included, gives
    // 0 just as "F" does.
    for (const Case& c : letters) EXPECT_EQ(ConvertForBukiLevel(c.letter), c.level) << c.letter;

    const char* half[] = {"-", "E", "D", "C", "B", "A"};
    const char* full[] = {"－"_sj, "Ｅ"_sj, "Ｄ"_sj, "Ｃ"_sj, "Ｂ"_sj, "Ａ"_sj};
    for (unsigned int level = 0; level <= 5; ++level) {
        EXPECT_STREQ(ConvertForBukiLevelToString(level), half[level]);
        EXPECT_STREQ(ConvertForBukiLevelToString(level, true), full[level]);
    }
    EXPECT_STREQ(ConvertForBukiLevelToString(6), "-");
    // Past level 5 the result is the half-width dash even when the full-width form is asked for.
    EXPECT_STREQ(ConvertForBukiLevelToString(6, true), "-");
    EXPECT_STREQ(ConvertForBukiLevelToString(0xFFFFFFFFu), "-");
}

TEST(SmallHelpers, ColoursAndBits)
{
    EXPECT_EQ(GetRGB(1, 2, 3), 0x030201);
    // Each component keeps its low 8 bits: 0x1FF becomes 0xFF, 0x100 becomes 0 and 0xFFFFFFFF
    // becomes 0xFF. Red sits in the lowest byte.
    EXPECT_EQ(GetRGB(0x1FF, 0x100, 0xFFFFFFFF), 0xFF00FF);
    EXPECT_EQ(band(0xF0F0u, 0xFF00u), 0xF000u);
    EXPECT_EQ(bor(0xF0F0u, 0x0F00u), 0xFFF0u);
}

TEST_F(TextTest, LineNumbersKeysAndCounts)
{
    TextData first = TextData::FromText("x\r\ny\r\nz");
    TextData second = TextData::FromText("p\r\nq\r\nr\r\nz");
    EXPECT_EQ(GetSerihuLineNum("r"), -1); // no lists yet
    std::vector<TextData*> lists = {&first, &second};
    gTextDataList = &lists;
    EXPECT_EQ(GetSerihuLineNum("r"), 10002);
    EXPECT_EQ(GetSerihuLineNum("y"), 1);
    EXPECT_EQ(GetSerihuLineNum("z"), 2); // the first list that holds it
    EXPECT_EQ(GetSerihuLineNum("w"), -1);

    TextData labels = TextData::FromText(std::string("攻撃"_sj) + "\r\n" + "攻撃"_sj + "#stat");
    gTextData3 = &labels;
    const std::string attack = "攻撃"_sj;
    EXPECT_EQ(MakeContextKey(attack, "stat"), attack); // Japanese: the key alone
    EXPECT_EQ(GetMessageStep(), 2);
    EXPECT_EQ(GetTextCharCount(attack), 4);

    // The rows hold key, English text, width and an optional context. The same key appears twice,
    // so the checks below can tell the plain width of 50 from the "stat" width of 30.
    WriteUiEn(attack + "\tAttack\t50\r\n" + attack + "\tAtk\t30\tstat\r\n");
    InitLocalization(1, nullptr);
    gLanguage = 1;
    EXPECT_EQ(MakeContextKey(attack, "stat"), attack + "#stat");
    // No entry exists for the "other" context, so the key falls back to the bare one.
    EXPECT_EQ(MakeContextKey(attack, "other"), attack);
    EXPECT_EQ(MakeContextKey(attack, ""), attack);
    EXPECT_EQ(GetTextWidthCtx(attack, "stat"), 30);
    EXPECT_EQ(GetTextWidth(attack), 50);
    EXPECT_EQ(GetMessageStep(), 1);
    EXPECT_EQ(GetTextCharCount(attack), 4); // 2 x 50 / 25
}

} // namespace

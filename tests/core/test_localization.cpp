// The English localisation layer: the translation and portrait tables, the
// lookups, widths, formats, the report of missing texts and its threads.
#include "TextTestSupport.h"

#include <set>
#include <thread>
#include <vector>

namespace {

using texttest::ReadBytes;
using texttest::TextTest;
using texttest::WriteBytes;

class Localization : public TextTest {};

TEST_F(Localization, TranslationTableLines)
{
    std::string table = std::string("# comment\tnot\tused\r\n") + "\r\n" + std::string("決定"_sj) + "\tConfirm\r\n" +
                        // width 0 and the context "dev": the key alone, width unknown
                        std::string("戦闘アニメ"_sj) + "\tBattle Anim\t0\tdev\r\n" +
                        // an English text of blanks is no translation
                        std::string("音量"_sj) + "\t \t \r\n" +
                        // escapes in key and text; an unknown escape stays
                        "a\\tb\\\\c\tline\\none\\q\r\n" +
                        // a later line wins
                        std::string("普通"_sj) + "\tFirst\r\n" + std::string("普通"_sj) + "\tNormal\t 42 \r\n" +
                        // a context of its own
                        std::string("攻撃"_sj) + "\tAttack\r\n" + std::string("攻撃"_sj) + "\tAtk\t\tstat\r\n" +
                        // a fifth field is ignored
                        std::string("速い"_sj) + "\tFast\t\t\textra\tfields\r\n" +
                        // no line end on the last line
                        std::string("超速"_sj) + "\tFastest";
    WriteUiEn(table);
    InitLocalization(1, nullptr);

    EXPECT_EQ(Translate("決定"_sj), "Confirm");
    EXPECT_EQ(Translate("戦闘アニメ"_sj), "Battle Anim");
    EXPECT_FALSE(HasTranslation("戦闘アニメ"_sj, "dev"));
    EXPECT_EQ(GetLocTextWidth("戦闘アニメ"_sj), 11 * 10); // no width and no font: 10 per byte of the English
    EXPECT_EQ(Translate("音量"_sj), "音量"_sj);
    EXPECT_EQ(Translate("a\tb\\c"), "line\none\\q");
    EXPECT_EQ(Translate("普通"_sj), "Normal");
    EXPECT_EQ(GetLocTextWidth("普通"_sj), 42);
    EXPECT_EQ(Translate("攻撃"_sj), "Attack");
    EXPECT_EQ(Translate("攻撃"_sj, "stat"), "Atk");
    EXPECT_EQ(Translate("決定"_sj, "stat"), "Confirm"); // context falls back to the text alone
    EXPECT_EQ(Translate("速い"_sj), "Fast");
    EXPECT_FALSE(HasTranslation("速い"_sj, "extra"));
    EXPECT_EQ(Translate("超速"_sj), "Fastest");
}

TEST_F(Localization, BackslashTrailBytesAreNotEscapes)
{
    // ソ and 表 end in the byte 0x5C: "ソt" and "表n" must not become a tab or a line feed.
    std::string so = "ソ"_sj;
    std::string hyou = "表"_sj;
    ASSERT_EQ(so.back(), '\\');
    ASSERT_EQ(hyou.back(), '\\');
    WriteUiEn(so + "t\tSo-t\r\n" + hyou + "n\tHyou-n " + hyou + "\r\n" + hyou + "\\n" + "\tescaped\r\n");
    InitLocalization(1, nullptr);
    EXPECT_EQ(Translate(so + "t"), "So-t");
    EXPECT_EQ(Translate(hyou + "n"), "Hyou-n " + hyou);
    EXPECT_EQ(Translate(hyou + "\n"), "escaped");
}

TEST_F(Localization, JapaneseModeIsTheIdentity)
{
    WriteUiEn(std::string("決定"_sj) + "\tConfirm\r\n");
    InitLocalization(0, nullptr);
    EXPECT_EQ(Translate("決定"_sj), "決定"_sj);
    EXPECT_EQ(Translate("決定"_sj, "stat"), "決定"_sj);
    EXPECT_FALSE(HasTranslation("決定"_sj));
    EXPECT_EQ(GetLocTextWidth("決定"_sj), 40);
    EXPECT_EQ(GetLocTextWidth("a#b"), 30);
    WriteMissingLoc();
    EXPECT_FALSE(std::filesystem::exists("missing_loc.txt"));
}

TEST_F(Localization, WidthsOfContextKeys)
{
    WriteUiEn(std::string("攻撃"_sj) + "\tAttack\t70\r\n" + std::string("攻撃"_sj) + "\tAtk\t33\tstat\r\n" +
              "y\tWhy\t5\r\n" + "y#\tTrail\t19\r\n");
    InitLocalization(1, nullptr);
    EXPECT_EQ(GetLocTextWidth(std::string("攻撃"_sj) + "#stat"), 33);
    EXPECT_EQ(GetLocTextWidth("攻撃"_sj), 70);
    // A "#" at either end does not split the text ("y#" is not "y" in an empty context).
    EXPECT_EQ(GetLocTextWidth("y#"), 19);
    EXPECT_EQ(GetLocTextWidth("#y"), 20);
    // A context without its own entry: the whole text, which has none: 10 per byte.
    EXPECT_EQ(GetLocTextWidth(std::string("攻撃"_sj) + "#other"),
              10 * static_cast<int>(("攻撃"_sj + std::string("#other")).size()));
    EXPECT_EQ(GetLocTextWidth("none"), 40);
}

TEST_F(Localization, WidthsAreMeasuredInTheMainFontOnce)
{
    WriteUiEn(std::string("決定"_sj) + "\tConfirm\r\n");
    InitLocalization(1, nullptr);
    gMainFont = texttest::MakeMainFont();
    ASSERT_GT(gMainFont, 0);
    int measured = GetDrawStringWidthToHandle("Confirm", 7, gMainFont);
    ASSERT_GT(measured, 0);
    EXPECT_EQ(GetLocTextWidth("決定"_sj), measured);
    // The measured width is kept: it stays when the font is gone.
    DeleteFontToHandle(gMainFont);
    gMainFont = 0;
    EXPECT_EQ(GetLocTextWidth("決定"_sj), measured);
}

TEST_F(Localization, MissingTextsAreRecordedOnceAndMergedAcrossRuns)
{
    WriteUiEn(std::string("決定"_sj) + "\tConfirm\r\n");
    InitLocalization(1, nullptr);
    EXPECT_EQ(Translate("未訳"_sj), "未訳"_sj);
    EXPECT_EQ(Translate("未訳"_sj), "未訳"_sj);
    EXPECT_EQ(Translate("Plain ASCII 123"), "Plain ASCII 123"); // never reported
    EXPECT_EQ(Translate("決定"_sj), "Confirm");
    EXPECT_EQ(Translate("文脈"_sj, "ctx"), "文脈"_sj);
    WriteMissingLoc();

    const std::string header = "# Keys that reached the screen with no English translation.\r\n"
                               "# Paste these into resource/loc/ui_en.txt and translate them.\r\n";
    std::string first = ReadBytes("missing_loc.txt");
    std::set<std::string> expected = {"未訳"_sj, "文脈"_sj + std::string("\x01") + "ctx"};
    std::string body;
    for (const std::string& key : expected) body += key + "\r\n";
    EXPECT_EQ(first, header + body);

    // The next run misses the same text and one more: each is written once.
    InitLocalization(1, nullptr);
    Translate("未訳"_sj);
    Translate("二回目"_sj);
    Translate("改行\nあり"_sj);
    WriteMissingLoc();
    expected.insert("二回目"_sj);
    expected.insert("改行\\nあり"_sj); // a line break is written escaped, as in ui_en.txt
    body.clear();
    for (const std::string& key : expected) body += key + "\r\n";
    EXPECT_EQ(ReadBytes("missing_loc.txt"), header + body);

    // A run without missing texts leaves the report alone.
    InitLocalization(1, nullptr);
    Translate("決定"_sj);
    WriteMissingLoc();
    EXPECT_EQ(ReadBytes("missing_loc.txt"), header + body);
}

TEST_F(Localization, ResourceTwinsWhenTheFilesAreMissingOrEmpty)
{
    ASSERT_NE(LoadData2(), nullptr);
    InitLocalization(1, data2_);
    EXPECT_EQ(Translate("ゲームを終了します"_sj), "Quit the game.");
    EXPECT_EQ(GetLocPortraitName("ラディス"_sj), "Radis");

    WriteUiEn("");
    WriteBytes("resource/loc/portrait.txt", "");
    InitLocalization(1, data2_);
    EXPECT_EQ(Translate("ゲームを終了します"_sj), "Quit the game.");

    // Without library and file every text stays Japanese and is reported.
    std::filesystem::remove_all("resource");
    InitLocalization(1, nullptr);
    EXPECT_EQ(Translate("ゲームを終了します"_sj), "ゲームを終了します"_sj);
    EXPECT_EQ(GetLocPortraitName("ラディス"_sj), "");
    WriteMissingLoc();
    EXPECT_NE(ReadBytes("missing_loc.txt").find("ゲームを終了します"_sj), std::string::npos);
}

TEST_F(Localization, PortraitTable)
{
    WriteBytes("resource/loc/portrait.txt", std::string("# name\tvalue\r\n") + std::string("アルナ"_sj) +
                                                "\t Arna \r\r\n" + "no tab here\r\n" + "\t\tEmptyKey\r\n" +
                                                "ヴェルナ"_sj + "\tOld\n" + std::string("ヴェルナ"_sj) +
                                                "\tVerna\tExtra\n" + std::string("空"_sj) + "\t  \n");
    InitLocalization(0, nullptr); // read in both languages
    EXPECT_EQ(GetLocPortraitName("アルナ"_sj), "Arna");
    EXPECT_EQ(GetLocPortraitName("ヴェルナ"_sj), "Verna\tExtra");
    EXPECT_EQ(GetLocPortraitName("空"_sj), "");
    EXPECT_EQ(GetLocPortraitName("no tab here"), "");
    EXPECT_EQ(&GetLocPortraitName("x"), &GetLocPortraitName("y")); // the same empty text every time
}

TEST_F(Localization, FormatsAcceptOnlyTranslationsWithTheSameConversions)
{
    WriteUiEn(std::string("%s (ID=%d)\tLoad failed: %s (id %d)\r\n") + "%d: %s\t%s: %d\r\n" + // kinds swapped
              "%s and %d\t%s %s %d\r\n" +   // one text more than given
              "%s, %d.\t%s%n, %d.\r\n" +    // writes through a pointer
              "%s; %d;\t%s; %99999d;\r\n" + // a width no line needs
              "%*d\t[%*d]\r\n" + "%d%%\t%i percent%%\r\n");
    InitLocalization(1, nullptr);
    EXPECT_EQ(FormatTranslated("%s (ID=%d)", "img", 7), "Load failed: img (id 7)");
    EXPECT_EQ(FormatTranslated("%d: %s", 3, "x"), "3: x");
    EXPECT_EQ(FormatTranslated("%s and %d", "a", 1), "a and 1");
    EXPECT_EQ(FormatTranslated("%s, %d.", "a", 1), "a, 1.");
    EXPECT_EQ(FormatTranslated("%s; %d;", "a", 1), "a; 1;");
    EXPECT_EQ(FormatTranslated("%*d", 4, 7), "[   7]");
    EXPECT_EQ(FormatTranslated("%d%%", 50), "50 percent%");
    // Output is cut at 1023 bytes.
    std::string longText(2000, 'x');
    EXPECT_EQ(FormatTranslated("%s", longText.c_str()).size(), 1023u);
    // Japanese mode formats the original.
    InitLocalization(0, nullptr);
    EXPECT_EQ(FormatTranslated("%s (ID=%d)", "img", 7), "img (ID=7)");
}

TEST_F(Localization, TwoThreadsTranslatingMissesAtOnce)
{
    WriteUiEn(std::string("決定"_sj) + "\tConfirm\r\n" + std::string("攻撃"_sj) + "\tAttack\r\n");
    InitLocalization(1, nullptr);
    gMainFont = texttest::MakeMainFont();
    ASSERT_GT(gMainFont, 0);
    const int count = 300;
    auto work = [&](int salt, std::vector<std::string>* results) {
        for (int i = 0; i < count; ++i) {
            std::string key = "未訳"_sj + std::to_string(i % 50) + (salt == 0 ? "a" : "b");
            results->push_back(Translate(key));
            results->push_back(Translate("共通"_sj + std::to_string(i % 20)));
            GetLocTextWidth("決定"_sj);
            GetLocTextWidth("攻撃"_sj);
            results->push_back(Translate("決定"_sj));
        }
    };
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::thread loader(work, 0, &a);
    work(1, &b);
    loader.join();
    ASSERT_EQ(a.size(), 3u * count);
    EXPECT_EQ(a[0], std::string("未訳"_sj) + "0a");
    EXPECT_EQ(b[2], "Confirm");
    EXPECT_EQ(GetLocTextWidth("決定"_sj), GetDrawStringWidthToHandle("Confirm", 7, gMainFont));

    WriteMissingLoc();
    std::string report = ReadBytes("missing_loc.txt");
    int lines = 0;
    for (char c : report) lines += c == '\n';
    EXPECT_EQ(lines, 2 + 50 + 50 + 20);
}

} // namespace

// A report that is there but cannot be read is not rewritten: that would lose
// the keys gathered in earlier runs.
TEST_F(Localization, AReportThatCannotBeReadIsLeftAlone)
{
    std::filesystem::create_symlink("/proc/self/mem", "missing_loc.txt");
    InitLocalization(1, nullptr);
    EXPECT_EQ(Translate("未訳"_sj), "未訳"_sj);
    EXPECT_EQ(WriteMissingLoc(), "missing_loc.txt cannot be read; it is left as it is");
    EXPECT_TRUE(std::filesystem::is_symlink("missing_loc.txt"));
}

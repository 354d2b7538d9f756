// The recovery at start-up over journals and leftovers as a crash, a damaged
// disk, another build or a hand edit may leave them.

#include "SavesFixture.h"

#include <fcntl.h>

namespace {

using namespace saves_test;

const char kHeader[] = "TAVRIN staged save journal 1\n";

// A whole journal of this form.
std::string Journal(const std::vector<std::string>& entries, const char* state = "pending  ")
{
    std::string text = kHeader;
    for (const std::string& e : entries) text += "E\t" + e + "\n";
    text += "END\t" + std::to_string(entries.size()) + "\nSTATE\t" + state + "\n";
    return text;
}

class Recovery : public SavesFolder {
protected:
    // Recovers and checks the trail: one line when something changed or was
    // refused, none otherwise.
    bool Recover(bool expectLine)
    {
        const size_t before = TrailLinesWith("Save recovery: " + Dir()).size();
        const bool changed = RecoverStagedSaves(Dir());
        const std::vector<std::string> lines = TrailLinesWith("Save recovery: " + Dir());
        EXPECT_EQ(lines.size(), before + (expectLine ? 1 : 0));
        if (!lines.empty()) lastLine_ = lines.back();
        return changed;
    }
    std::string lastLine_;
};

// A commit interrupted after both files moved: the new ones go, the old ones
// come back, the new file that had no old one goes too.
TEST_F(Recovery, AnInterruptedCommitIsUndoneLastEntryFirst)
{
    Put({{"csvA1.jnl", Journal({"1\t1ge.dat\tcsvA1.tmp\tcsvA1.bak", "0\t1pp2.dat\tcsvA2.tmp\t",
                                "1\t1pp3.dat\tcsvA3.tmp\tcsvA3.bak"})},
         {"1ge.dat", "new ge"},
         {"csvA1.bak", "old ge"}, // installed
         {"1pp2.dat", "new pp2"}, // installed, had no old file
         {"csvA3.bak", "old pp3"},
         {"csvA3.tmp", "new pp3"}, // backed up, not installed
         {"savedat.dat", "cursor"}});
    EXPECT_TRUE(Recover(true));
    EXPECT_EQ(Snapshot(), (Files{{"1ge.dat", "old ge"}, {"1pp3.dat", "old pp3"}, {"savedat.dat", "cursor"}}));
    EXPECT_NE(lastLine_.find("csvA1.jnl: an interrupted save of 3 files undone"), std::string::npos) << lastLine_;

    EXPECT_FALSE(Recover(false)) << "a second start finds nothing to do";
}

TEST_F(Recovery, ATargetStillInPlaceWithItsStagedFileBesideItIsUntouched)
{
    const Files group = {{"csvB.jnl", Journal({"1\t2ge.dat\tcsvB.tmp\tcsvB.bak", "0\t2pp2.dat\tcsvC.tmp\t"})},
                         {"2ge.dat", "old"},
                         {"csvB.tmp", "new"},
                         {"csvC.tmp", "new"}};
    Put(group);
    EXPECT_TRUE(Recover(true));
    EXPECT_EQ(Snapshot(), (Files{{"2ge.dat", "old"}}));
}

TEST_F(Recovery, ACommittedJournalOnlyLosesItsLeftovers)
{
    Put({{"csvD.jnl", Journal({"1\t3ge.dat\tcsvD.tmp\tcsvD.bak", "0\t3pp2.dat\tcsvE.tmp\t"}, "committed")},
         {"3ge.dat", "new"},
         {"csvD.bak", "old"},
         {"3pp2.dat", "new"}});
    EXPECT_TRUE(Recover(true));
    EXPECT_EQ(Snapshot(), (Files{{"3ge.dat", "new"}, {"3pp2.dat", "new"}}));
    EXPECT_NE(lastLine_.find("committed save of 2 files finished"), std::string::npos) << lastLine_;
}

// A journal cut short was never followed by a move: it and the staged files
// go. A torn state word after a whole journal is not a commit.
TEST_F(Recovery, AJournalCutShortIsRemovedAndATornMarkIsUndone)
{
    const std::string whole = Journal({"1\t4ge.dat\tcsvF.tmp\tcsvF.bak"});
    Put({{"csvF.jnl", whole.substr(0, whole.find("END"))}, {"4ge.dat", "old"}, {"csvF.tmp", "new"}});
    EXPECT_TRUE(Recover(true));
    EXPECT_EQ(Snapshot(), (Files{{"4ge.dat", "old"}}));
    EXPECT_NE(lastLine_.find("written only in part"), std::string::npos) << lastLine_;

    Restore({{"csvF.jnl", Journal({"1\t4ge.dat\tcsvF.tmp\tcsvF.bak"}, "commXtted")},
             {"4ge.dat", "new"},
             {"csvF.bak", "old"}});
    EXPECT_TRUE(Recover(true));
    EXPECT_EQ(Snapshot(), (Files{{"4ge.dat", "old"}}));
}

// What a journal names is followed only inside its folder and only for the
// files of a save: anything else is set aside, untouched, and while it lies
// there no leftover is removed.
TEST_F(Recovery, UntrustedJournalsAreSetAsideAndNeverFollowed)
{
    struct Case {
        const char* what;
        std::string journal;
    };
    const Case cases[] = {
        {"a path outside its folder", Journal({"1\t..\\5ge.dat\tcsv1B.tmp\tcsv1B.bak"})},
        {"an absolute path", Journal({"0\t/tmp/5ge.dat\tcsv1B.tmp\t"})},
        {"a drive path", Journal({"0\tC:5ge.dat\tcsv1B.tmp\t"})},
        {"a file that is not a save file", Journal({"1\tconfig.txt\tcsv1B.tmp\tcsv1B.bak"})},
        {"a slot that does not exist", Journal({"1\t80ge.dat\tcsv1B.tmp\tcsv1B.bak"})},
        {"another staged name", Journal({"1\t5ge.dat\t../csv1B.tmp\tcsv1B.bak"})},
        {"a backup of another stem", Journal({"1\t5ge.dat\tcsv1B.tmp\tcsv5F.bak"})},
        {"a count that does not match",
         [] {
             std::string j = Journal({"1\t5ge.dat\tcsv1B.tmp\tcsv1B.bak"});
             return j.replace(j.find("END\t1"), 5, "END\t2");
         }()},
        {"another build's header", "TAVRIN staged save journal 2\nE\t1\t5ge.dat\tcsv1B.tmp\tcsv1B.bak\n"},
        {"text after its end", Journal({"1\t5ge.dat\tcsv1B.tmp\tcsv1B.bak"}) + "E\t0\t5pp2.dat\tcsv6A.tmp\t\n"},
        {"cut short while its backup exists", std::string(kHeader) + "E\t1\t5ge.dat\tcsv1B.tmp\tcsv1B.bak\n"},
        {"a control character in a name", Journal({"1\t5ge.dat\r\tcsv1B.tmp\tcsv1B.bak"})},
        {"longer than any journal", Journal({"1\t5ge.dat\tcsv1B.tmp\tcsv1B.bak"}) + std::string(1 << 21, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Files outside = {{"5ge.dat", "new"}, {"csv1B.bak", "old"}, {"csv1B.tmp", "staged"}, {"other.tmp", "x"}};
        Restore(outside);
        Put({{"csv1B.jnl", c.journal}});
        EXPECT_TRUE(Recover(true));
        EXPECT_EQ(Snapshot(), Over(outside, {{"csv1B.jnl.bad", c.journal}}));
        EXPECT_NE(lastLine_.find("set aside as csv1B.jnl.bad"), std::string::npos) << lastLine_.substr(0, 200);
        EXPECT_LT(lastLine_.size(), 600u);
        EXPECT_EQ(lastLine_.find('\r'), std::string::npos);
        EXPECT_FALSE(Recover(false));
    }
}

// A journal that cannot be read stops nothing and loses nothing; one that a
// running game holds is left to it.
TEST_F(Recovery, AnUnreadableOrLiveJournalIsLeftAlone)
{
    const Files group = {{"csv2C.jnl", Journal({"1\t6ge.dat\tcsv2C.tmp\tcsv2C.bak"})},
                         {"6ge.dat", "new"},
                         {"csv2C.bak", "old"},
                         {"csv3D.tmp", "leftover"}};
    Put(group);
    {
        win32::File held;
        ASSERT_TRUE(held.Open(PathOf("csv2C.jnl"), O_RDONLY));
        ASSERT_TRUE(held.Lock());
        EXPECT_FALSE(Recover(false));
        EXPECT_EQ(Snapshot(), group);
    }
    EXPECT_TRUE(Recover(true));
    EXPECT_EQ(Snapshot(), (Files{{"6ge.dat", "old"}}));

    Restore({{"csv4E.jnl", "<dir>"}, {"6ge.dat", "old"}, {"csv3D.tmp", "leftover"}});
    EXPECT_FALSE(Recover(true));
    EXPECT_NE(lastLine_.find("csv4E.jnl: cannot be read"), std::string::npos) << lastLine_;
    EXPECT_EQ(Snapshot(), (Files{{"csv4E.jnl", "<dir>"}, {"6ge.dat", "old"}, {"csv3D.tmp", "leftover"}}));
}

TEST_F(Recovery, LeftoversThatNoJournalNamesAreRemoved)
{
    Put({{"csv1F.tmp", ""},
         {"csvFFFF.bak", "x"},
         {"7ge.dat", "slot"},
         {"csv12345.tmp", "not ours"},
         {"csvab.tmp", "not ours"},
         {"csvnote.txt", "not ours"}});
    EXPECT_TRUE(Recover(true));
    EXPECT_NE(lastLine_.find("2 leftover files removed"), std::string::npos) << lastLine_;
    EXPECT_EQ(Snapshot(), (Files{{"7ge.dat", "slot"},
                                 {"csv12345.tmp", "not ours"},
                                 {"csvab.tmp", "not ours"},
                                 {"csvnote.txt", "not ours"}}));
    EXPECT_FALSE(RecoverStagedSaves(Dir() + "\\missing")) << "a missing folder is no failure";
}

} // namespace

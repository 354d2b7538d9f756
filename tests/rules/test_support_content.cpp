// The support text of data3.dll and the support conversations of data2.dll,
// in-process on the runtime folder's libraries: the bonds of the demo cast,
// and a conversation for a bond that can be reached, in both languages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"

using namespace gametest;

namespace {

std::string Name(int chara) { return GetCharaName(static_cast<E_Chara>(chara)); }

// Whether the text holds the line ";" + label (a line's CR dropped), as the
// map scene looks for a support conversation.
bool HasLabel(const std::string& text, const std::string& label)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty()) line.pop_back();
        if (line == ";" + label) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

class SupportContent : public GameFixture {};

TEST_F(SupportContent, TheCastsBondsAndTheirConversations)
{
    auto table = std::make_unique<ShienkaiwaTable>();
    table->SetData();
    EXPECT_TRUE(Boxes().empty()); // every name of the text is a character

    // The lord and the cleric: mutual, reached in two chapters.
    EXPECT_EQ(table->Threshold(0, 1, 0), 2);
    EXPECT_EQ(table->Threshold(1, 0, 2), 6);
    EXPECT_EQ(table->GetState(0, 1), 0);
    // The lord and the cavalier: level 1 from the start (its first name is
    // the previous row's).
    EXPECT_EQ(table->GetState(0, 4), 1);
    EXPECT_EQ(table->GetState(4, 0), 1);
    // One way only.
    EXPECT_LT(table->Threshold(5, 2, 0), 10);
    EXPECT_EQ(table->Threshold(2, 5, 0), ShienkaiwaTable::kUnreachable);

    // Two chapters cleared together reach level 1.
    std::vector<std::unique_ptr<Person>> owned;
    std::vector<Person*> units;
    for (int chara : {0, 1}) {
        owned.push_back(std::make_unique<Person>());
        owned.back()->charaId = chara;
        units.push_back(owned.back().get());
    }
    table->AddPoints(units);
    table->AddPoints(units);
    EXPECT_EQ(table->GetState(0, 1), 1);
    EXPECT_EQ(table->GetState(1, 0), 1);

    // Their conversation, and the one of the bond held from the start, in
    // both languages: labels as the map scene builds them.
    const std::string japanese = GetTextDataFromResource(gData2Module, 11000);
    const std::string english = GetTextDataFromResource(gData2Module, 12900);
    ASSERT_FALSE(japanese.empty());
    ASSERT_FALSE(english.empty());
    EXPECT_NE(japanese, english);
    for (const std::string& text : {japanese, english}) {
        EXPECT_TRUE(HasLabel(text, Name(0) + "_" + Name(1) + "_1"));
        EXPECT_TRUE(HasLabel(text, Name(0) + "_" + Name(4) + "_1"));
        EXPECT_FALSE(HasLabel(text, Name(1) + "_" + Name(0) + "_1"));
        EXPECT_NE(text.find("\r\n*END"), std::string::npos); // each conversation ends itself
    }
}

} // namespace

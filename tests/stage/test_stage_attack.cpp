// The map scene's side of a fight: the trio check around the target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "rules/ClassFacts.h"

#include "StageFixture.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

// Each placed unit is given the game's own name for its character number.
std::string NameOf(int chara) { return GetCharaName(static_cast<E_Chara>(chara)); }

class StageTrioTest : public GameFixture {};

} // namespace

// The target stands at (5, 5); the members of group 1 (characters 13-15) and
// others stand on the cells given, the attacker on the first.
TEST_F(StageTrioTest, ExactlyThreeOfTheAttackersGroupBesideTheTarget)
{
    // An hp of 0 makes a fallen unit, which does not count towards the three.
    struct Placed {
        int chara;
        double x, y;
        unsigned hp;
    };
    struct Case {
        const char* what;
        // The first entry becomes the current unit, so the list must not be empty.
        std::vector<Placed> around;
        bool trio;
    };
    // Only the cells beside the target are counted, and the attacker merely decides the group.
    // With the attacker at (2, 2), units 14, 15 and the second 13 still make three, so the answer
    // is true; a fourth member beside the target makes it false.
    const Case cases[] = {
        {"the attacker and two more", {{13, 4, 5, 20}, {14, 6, 5, 20}, {15, 5, 4, 20}}, true},
        {"a stranger on the fourth side", {{13, 4, 5, 20}, {14, 6, 5, 20}, {15, 5, 4, 20}, {3, 5, 6, 20}}, true},
        {"four of the group", {{13, 4, 5, 20}, {14, 6, 5, 20}, {15, 5, 4, 20}, {13, 5, 6, 20}}, false},
        {"two only", {{13, 4, 5, 20}, {14, 6, 5, 20}}, false},
        {"a fallen member", {{13, 4, 5, 20}, {14, 6, 5, 20}, {15, 5, 4, 0}}, false},
        {"a member of another group", {{13, 4, 5, 20}, {14, 6, 5, 20}, {27, 5, 4, 20}}, false},
        {"the attacker away, three around", {{13, 2, 2, 20}, {14, 6, 5, 20}, {15, 5, 4, 20}, {13, 4, 5, 20}}, true},
        {"an attacker of no group", {{3, 4, 5, 20}, {14, 6, 5, 20}, {15, 5, 4, 20}, {13, 5, 6, 20}}, false},
    };
    for (const Case& c : cases) {
        // A new story for each case keeps the units of the last one off the map.
        StoryMembers story(0);
        Person* target = story.Bare(120, 5.4, 5.3, 20); // truncated: cell (5, 5)
        target->side = 1;
        std::vector<Person*> placed;
        for (const Placed& p : c.around) {
            Person* unit = story.Bare(p.chara, p.x, p.y, p.hp);
            unit->name = NameOf(p.chara);
            placed.push_back(unit);
        }
        StageState& stage = story.MakeStage();
        // Passing the stage's present mode back leaves the mode as it is and only sets the current
        // unit. IsTrioAttack takes no arguments: it works from that unit and its target.
        stage.EnterMode(stage.Mode(), placed.front());
        placed.front()->target = target;
        EXPECT_EQ(stage.IsTrioAttack(), c.trio) << c.what;
    }

    StoryMembers story(0);
    // No EnterMode call here, so there is no unit whose target could be looked up, and the answer
    // must be false.
    StageState& stage = story.MakeStage();
    EXPECT_FALSE(stage.IsTrioAttack()) << "no current unit";
}

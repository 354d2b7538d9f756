// The order of the overlay's border pieces: runs of one kind, with every
// pixel as drawing the pieces cell by cell makes it (the pieces of a kind in
// their order, and pieces of the two kinds whose squares overlap in theirs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"

#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "stage/OutlineOrder.h"

#include "GameFixture.h"

namespace {

// The pieces of an overlay's cells as the map draws them: cell after cell
// (by column, then row), each with its outline above, below, left, right.
std::vector<OutlinePiece> PiecesOf(const std::set<std::pair<int, int>>& cells)
{
    std::vector<OutlinePiece> pieces;
    for (const auto& [x, y] : cells) {
        auto in = [&](int cx, int cy) { return cells.count({cx, cy}) != 0; };
        if (!in(x, y - 1)) pieces.push_back({0, 2 * x, 2 * y - 1});
        if (!in(x, y + 1)) pieces.push_back({0, 2 * x, 2 * y + 1});
        if (!in(x - 1, y)) pieces.push_back({1, 2 * x - 1, 2 * y});
        if (!in(x + 1, y)) pieces.push_back({1, 2 * x + 1, 2 * y});
    }
    return pieces;
}

// Whether the squares of two pieces (one cell a side) share pixels.
bool Overlap(const OutlinePiece& a, const OutlinePiece& b)
{
    return std::abs(a.hx - b.hx) < 2 && std::abs(a.hz - b.hz) < 2;
}

int Runs(const std::vector<OutlinePiece>& pieces, const std::vector<int>& order)
{
    int runs = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || pieces[order[i]].kind != pieces[order[i - 1]].kind) ++runs;
    return runs;
}

// The order is the pieces once each, keeps every pair that must stay as it
// is, and gives at most `maxRuns` runs.
void ExpectSamePixels(const std::vector<OutlinePiece>& pieces, int maxRuns, const std::string& name)
{
    const std::vector<int> order = OutlineOrder(pieces);
    ASSERT_EQ(order.size(), pieces.size()) << name;
    std::vector<int> at(pieces.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_GE(order[i], 0) << name;
        ASSERT_LT(order[i], static_cast<int>(pieces.size())) << name;
        ASSERT_EQ(at[order[i]], -1) << name << ": piece " << order[i] << " twice";
        at[order[i]] = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            if (pieces[i].kind == pieces[j].kind || Overlap(pieces[i], pieces[j])) {
                EXPECT_LT(at[i], at[j]) << name << ": pieces " << i << " and " << j;
            }
    EXPECT_LE(Runs(pieces, order), maxRuns) << name;
}

TEST(OutlineOrderTest, KindsGoInRunsWithoutChangingAPixel)
{
    struct Case {
        std::string name;
        std::set<std::pair<int, int>> cells;
        int maxRuns;
    };
    std::set<std::pair<int, int>> block, stairs, diamond, scatter;
    for (int x = 2; x < 7; ++x)
        for (int y = 3; y < 6; ++y) block.insert({x, y});
    for (int i = 0; i < 6; ++i) {
        stairs.insert({i, i});
        stairs.insert({i + 1, i});
    }
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
            if (std::abs(x) + std::abs(y) <= 4) diamond.insert({x, y});
    for (int i = 0; i < 40; ++i) scatter.insert({(i * 7) % 9, (i * 5 + i / 3) % 8});
    const Case cases[] = {
        {"nothing", {}, 0},         {"one cell", {{3, 3}}, 2},
        {"a block", block, 2},      {"stairs", stairs, 12}, // each step crosses the next
        {"a diamond", diamond, 10}, {"scattered cells", scatter, 12},
    };
    for (const Case& c : cases) {
        const std::vector<OutlinePiece> pieces = PiecesOf(c.cells);
        ExpectSamePixels(pieces, c.maxRuns, c.name);
        // At most half the runs of drawing cell by cell.
        std::vector<int> asListed(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) asListed[i] = static_cast<int>(i);
        if (pieces.size() > 8) {
            EXPECT_LE(Runs(pieces, OutlineOrder(pieces)) * 2, Runs(pieces, asListed)) << c.name;
        }
    }
}

// Pieces listed in any order (a column piece first, pieces crossing back and
// forth) keep every overlapping pair.
TEST(OutlineOrderTest, OverlappingPiecesListedAcrossEachOtherKeepTheirOrder)
{
    // A column piece, a row piece crossing it, a column piece crossing that
    // one, and so on: every piece must wait for the one before it.
    std::vector<OutlinePiece> chain;
    for (int i = 0; i < 6; ++i) chain.push_back({i % 2, i, i % 2 == 0 ? 0 : 1});
    ExpectSamePixels(chain, 6, "a chain of crossings");
    // Pieces far apart go in two runs whatever their listing.
    std::vector<OutlinePiece> apart;
    for (int i = 0; i < 10; ++i) apart.push_back({i % 2, 8 * i + (i % 2), 0});
    ExpectSamePixels(apart, 2, "pieces apart");
}

// A border piece drawn under the draw area of its band is the picture of
// the piece drawn whole, under cameras near and far, level and steep.
class OutlineBandTest : public gametest::GameFixture {
protected:
    gametest::GameOptions Options() const override { return {.models = true}; }
};

TEST_F(OutlineBandTest, APieceDrawsNoPixelOutsideItsBand)
{
    ASSERT_NE(gThreeDImgManager, nullptr);
    struct Camera {
        int zoom, angle;
    };
    auto frame = [] {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        kit::test::ReadFrame(rgba, w, h);
        return rgba;
    };
    SetBackgroundColor(40, 90, 60);
    for (const Camera& c : {Camera{400, 440}, Camera{650, 300}, Camera{1200, 440}, Camera{300, 600}}) {
        gCameraZoom = c.zoom;
        gCameraAngle = c.angle;
        gCameraX = 5 * 64 - 320;
        gCameraY = 4 * 64 - 240;
        SetCamera();
        for (int kind = 0; kind < 2; ++kind) {
            const int* handle = gThreeDImgManager->Get(kind == 0 ? 33315 : 33316, 1);
            ASSERT_TRUE(handle != nullptr && *handle > 0);
            // Pieces across the view (the cell at the middle at 320, 240), one a
            // quarter cell off the grid.
            for (const auto& [x, z] : {std::pair{320.0f, 240.0f}, std::pair{200.0f, 330.0f}, std::pair{450.0f, 150.0f},
                                       std::pair{336.0f, 288.0f}}) {
                SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " angle " << c.angle << " kind " << kind
                                                << " at " << x << "," << z);
                RECT band{};
                ASSERT_TRUE(OutlinePieceBand(kind, x, z, band));
                ClearDrawScreen();
                MV1SetPosition(*handle, VGet(x, 0.0f, z));
                MV1DrawModel(*handle);
                const std::vector<std::uint8_t> whole = frame();
                ClearDrawScreen();
                SetDrawArea(band.left, band.top, band.right, band.bottom);
                MV1DrawModel(*handle);
                SetDrawArea(0, 0, 640, 480);
                const std::vector<std::uint8_t> banded = frame();
                ClearDrawScreen();
                const std::vector<std::uint8_t> clear = frame();
                EXPECT_TRUE(whole != clear) << "the piece shows";
                EXPECT_TRUE(whole == banded);
                // The band is a small part of the piece's square.
                const long across = kind == 0 ? band.bottom - band.top : band.right - band.left;
                EXPECT_LT(across, 64);
            }
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

} // namespace

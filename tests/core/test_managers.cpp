// The image units and the managers of general, unit, map-tile and text-sheet
// images, against the real data libraries.
#include "FreshTrail.h"
#include "ImagesTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "win32/Sjis.h"

using imagestest::ImagesDrawTest;
using imagestest::ImagesTest;

namespace {

// The bytes of a resource, found by its stored (16-bit) id.
std::string StoredBytes(HMODULE module, int storedId, const char* type)
{
    HRSRC r = FindResourceA(module, MAKEINTRESOURCEA(storedId), type);
    if (r == nullptr) return {};
    const char* p = static_cast<const char*>(LockResource(LoadResource(module, r)));
    return std::string(p, SizeofResource(module, r));
}

} // namespace

// --- ids and resources --------------------------------------------------------

TEST_F(ImagesTest, IdsReachTheLibraryAsTheirLow16Bits)
{
    void* bytes = nullptr;
    int size = 0;
    ASSERT_EQ(LoadResourceToMemory(gData3Module, 100001, &bytes, &size, "PNG"), 0);
    std::string expected = StoredBytes(gData3Module, 34465, "PNG");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(static_cast<char*>(bytes), size), expected);
    delete[] static_cast<char*>(bytes);

    HMODULE fixture = LoadLibraryA(IMAGES_FIXTURE_LIBRARY);
    ASSERT_NE(fixture, nullptr);
    ASSERT_EQ(LoadResourceToMemory(fixture, 132995, &bytes, &size, "TGA"), 0);
    EXPECT_EQ(std::string(static_cast<char*>(bytes), size), StoredBytes(fixture, 1923, "TGA"));
    delete[] static_cast<char*>(bytes);

    // Missing, empty, or no library at all: -1 and the outputs untouched.
    bytes = nullptr;
    size = 7;
    EXPECT_EQ(LoadResourceToMemory(fixture, 21002, &bytes, &size, "PNG"), -1);
    EXPECT_EQ(LoadResourceToMemory(fixture, 4242, &bytes, &size, "PNG"), -1);
    EXPECT_EQ(LoadResourceToMemory(nullptr, 100001, &bytes, &size, "PNG"), -1);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 7);
    FreeLibrary(fixture);
}

TEST_F(ImagesTest, EnglishTwinsOfTenImages)
{
    const int pairs[][2] = {{100005, 17010}, {100066, 17008}, {100071, 17001}, {100072, 17002}, {100073, 17003},
                            {100074, 17004}, {100075, 17009}, {100076, 17007}, {100095, 17005}, {100096, 17006}};
    for (auto [id, twin] : pairs) {
        gLanguage = 0;
        EXPECT_EQ(GetLangImgId(id), id);
        gLanguage = 1;
        EXPECT_EQ(GetLangImgId(id), twin) << id;
    }
    for (int id : {100001, 100004, 100006, 100067, 100070, 100077, 100094, 100097, 17010, 3001}) {
        EXPECT_EQ(GetLangImgId(id), id) << id;
    }
}

TEST_F(ImagesTest, EnglishModeServesTheTwinAndFallsBackWhenItIsMissing)
{
    gLanguage = 1;
    ImgManager m;
    int* title = m.Get(IDB_TITLE_BACK, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_GT(*title, 0);
    EXPECT_TRUE(m.IsLoaded(17010));
    EXPECT_FALSE(m.IsLoaded(IDB_TITLE_BACK));

    // 17007 is not in any library: the Japanese notice stands in, silently,
    // and the failed twin stays so that later calls go straight to it.
    int* notice = m.Get(IDB_CHUUIJIKOU, 0);
    ASSERT_NE(notice, nullptr);
    EXPECT_GT(*notice, 0);
    EXPECT_TRUE(m.IsLoaded(IDB_CHUUIJIKOU));
    EXPECT_FALSE(m.IsLoaded(17007));
    std::size_t units = m.UnitCount();
    EXPECT_EQ(m.Get(IDB_CHUUIJIKOU, 0), notice);
    EXPECT_EQ(m.UnitCount(), units);
    EXPECT_TRUE(boxes_.empty());

    gLanguage = 0;
    int* japanese = m.Get(IDB_TITLE_BACK, 0);
    ASSERT_NE(japanese, nullptr);
    EXPECT_NE(japanese, title);
    EXPECT_TRUE(m.IsLoaded(IDB_TITLE_BACK));
}

TEST_F(ImagesTest, SearchOrderOfEachKind)
{
    ImgManager m;
    int w, h;
    // In data3 (640 x 480) and data1 (320 x 240): data3 first.
    Size(m.GetHandle(IDB_KORVEN_MAP, 1), w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    Size(m.GetHandle(IDB_KEN, 1), w, h); // only in data1
    EXPECT_EQ(w, 32);
    Size(m.GetHandle(100183, 1), w, h); // only in data2
    EXPECT_EQ(w, 160);

    // Unit images never search data2.
    PersonImgManager p;
    EXPECT_EQ(p.Get(10272, 1), nullptr);
    EXPECT_GT(p.GetHandle(10026, 1), 0); // only in data1
    EXPECT_GT(m.GetHandle(10272, 1), 0); // a general image may come from data2

    // Without data3 the data1 picture is found.
    HMODULE data3 = gData3Module;
    gData3Module = nullptr;
    ImgManager without3;
    Size(without3.GetHandle(IDB_KORVEN_MAP, 1), w, h);
    EXPECT_EQ(w, 320);
    gData3Module = data3;
}

// --- failures -------------------------------------------------------------------

TEST_F(ImagesTest, QuietMissReturnsNullWithoutMessageOrRelease)
{
    ImgManager m;
    int* kept = m.Get(IDB_MESSAGEWAKU, 0);
    ASSERT_NE(kept, nullptr);
    int before = *kept;
    EXPECT_EQ(m.Get(IDB_IMG_END, 1), nullptr);
    EXPECT_EQ(m.GetHandle(IDB_IMG_END, 1), -1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(*kept, before);
    EXPECT_TRUE(m.IsLoaded(IDB_MESSAGEWAKU));
}

TEST_F(ImagesTest, LoudMissShowsOneBoxReleasesEverythingAndRetriesQuietly)
{
    const gametest::FreshTrail trailScope;
    ImgManager m;
    int* kept = m.Get(IDB_MESSAGEWAKU, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_GT(m.GetHandle(IDB_CURSOR_IMG, 0), 0);
    int graphs = GetGraphNum();

    EXPECT_EQ(m.Get(IDB_IMG_END, 0), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "ERROR");
    EXPECT_EQ(boxes_[0].text, "イメージロードに失敗しました (ID=100156)"_sj);
    // The general images were freed; the pointer a holder kept stays valid.
    EXPECT_EQ(*kept, 0);
    EXPECT_EQ(GetGraphNum(), graphs - 2);
    EXPECT_FALSE(m.IsLoaded(IDB_MESSAGEWAKU));
    // ... and shows the image again once it is used again.
    EXPECT_EQ(m.Get(IDB_MESSAGEWAKU, 0), kept);
    EXPECT_GT(*kept, 0);

    // The same id failing again in the run: -1, a trail line, no second box.
    const std::size_t trail = gametest::ReadTrail().size();
    EXPECT_EQ(m.GetHandle(IDB_IMG_END, 0), -1);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_NE(gametest::ReadTrail().substr(trail).find("ImgManager::Get: image 100156 does not load"),
              std::string::npos);
}

TEST_F(ImagesTest, TheBoxNamesTheIdTheCallerAskedFor)
{
    // English mode with neither the twin nor the image in any library.
    gLanguage = 1;
    InitLocalization(1, gData2Module);
    HMODULE fixture = LoadLibraryA(IMAGES_FIXTURE_LIBRARY);
    ASSERT_NE(fixture, nullptr);
    HMODULE libraries[3] = {gData3Module, gData1Module, gData2Module};
    gData3Module = fixture;
    gData1Module = gData2Module = nullptr;
    ImgManager m;
    EXPECT_EQ(m.Get(IDB_TITLE_BACK, 0), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Failed to load an image (ID=100005)");

    PersonImgManager p;
    EXPECT_EQ(p.Get(10003, 0), nullptr);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "Failed to load an image (ID=10003)");
    gData3Module = libraries[0];
    gData1Module = libraries[1];
    gData2Module = libraries[2];
    FreeLibrary(fixture);
}

// --- holders keep pointers ------------------------------------------------------------

TEST_F(ImagesTest, PointersSurviveReloadAndReleaseAndSeeTheReloadedHandle)
{
    ImgManager m;
    int* message = m.Get(IDB_MESSAGEWAKU, 0);
    int* digits = m.Get(IDB_NUMBER_IMG, 0);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(digits, nullptr);

    m.ReloadAll();
    EXPECT_EQ(m.Get(IDB_MESSAGEWAKU, 0), message);
    int w, h;
    Size(*message, w, h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 120);

    int graphs = GetGraphNum();
    m.ReleaseAll();
    EXPECT_EQ(*message, 0);
    EXPECT_EQ(*digits, 0);
    EXPECT_EQ(GetGraphNum(), graphs - 2); // really freed
    EXPECT_EQ(m.UnitCount(), 2u);         // the units stay

    // The next Get loads it again into the same place; the other stays
    // released until it is used.
    EXPECT_EQ(m.Get(IDB_NUMBER_IMG, 0), digits);
    Size(*digits, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(*message, 0);
    EXPECT_GT(m.GetHandle(IDB_MESSAGEWAKU, 0), 0);
    EXPECT_GT(*message, 0);
    EXPECT_TRUE(boxes_.empty());

    // Map tiles: the same rules.
    MapImgManager tiles;
    tiles.Load();
    int* grass = tiles.Get(3001, 0);
    ASSERT_NE(grass, nullptr);
    tiles.ReleaseAll();
    EXPECT_EQ(*grass, 0);
    EXPECT_EQ(tiles.Get(3001, 0), grass);
    EXPECT_GT(*grass, 0);
}

TEST_F(ImagesTest, IsLoadedOnlyForAHandleAboveZero)
{
    gLanguage = 1;
    ImgManager m;
    EXPECT_FALSE(m.IsLoaded(IDB_MESSAGEWAKU)); // no unit
    m.Get(IDB_CHUUIJIKOU, 0);                  // leaves the failed twin 17007 (-1)
    EXPECT_FALSE(m.IsLoaded(17007));
    EXPECT_TRUE(m.IsLoaded(IDB_CHUUIJIKOU));
    m.ReleaseAll(); // 0
    EXPECT_FALSE(m.IsLoaded(IDB_CHUUIJIKOU));
}

// --- the digit strips and the shimmer (sizes the drawing code relies on) ---------------

TEST_F(ImagesTest, GeneralImagesHaveTheSizesTheDrawingCodeAssumes)
{
    ImgManager m;
    struct Expect {
        int id, w, h;
    };
    const Expect table[] = {
        {IDB_TITLE_BACK, 640, 480},   {IDB_MESSAGEWAKU, 600, 120},
        {IDB_CURSOR_IMG, 64, 64},     {IDB_MOVEMASU_IMG, 64, 64},
        {IDB_ATTACKMASU_IMG, 64, 64}, {IDB_CHIRYOUMASU_IMG, 64, 64},
        {IDB_FINGER_ICON, 32, 24},    {IDB_NUMBER_IMG, 100, 20},
        {IDB_NUMBER_IMG_R, 100, 20},  {IDB_NUMBER_IMG_G, 100, 20},
        {IDB_NUMBER_IMG_B, 100, 20},  {IDB_NUMBER_IMG_BLACK, 100, 20},
        {IDB_NUMBER2_IMG, 160, 24},   {IDB_NUMBER2_IMG_BLACK, 160, 24},
        {IDB_TOUMEI_IMG, 192, 192},   {100110, 49 * 160, 120},
        {100176, 1500, 1500},         {100181, 1200, 960},
    };
    for (const Expect& e : table) {
        int w, h;
        Size(m.GetHandle(e.id, 0), w, h);
        EXPECT_EQ(w, e.w) << e.id;
        EXPECT_EQ(h, e.h) << e.id;
    }
    // Every general id but the end marker is in some library.
    m.Load();
    for (int id = 100001; id <= 100184; ++id) {
        if (id != IDB_IMG_END) {
            EXPECT_TRUE(m.IsLoaded(id)) << id;
        }
    }
    EXPECT_TRUE(boxes_.empty());
}

// --- unit images -------------------------------------------------------------------------

TEST_F(ImagesTest, UnitSheetsAreCutIntoCells)
{
    PersonImgManager p;
    struct Case {
        int id, cw, ch;
    };
    // 54 x 72 (the usual), 48 x 48 (10177-10188), 90 x 98 (the listed five).
    for (Case c : {Case{10003, 54, 72}, Case{10177, 48, 48}, Case{10240, 90, 98}}) {
        std::vector<int> cells;
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 4; ++col) cells.push_back(p.GetCellHandle(c.id, r, col));
        for (int cell : cells) {
            ASSERT_GT(cell, 0) << c.id;
            int w, h;
            Size(cell, w, h);
            EXPECT_EQ(w, c.cw) << c.id;
            EXPECT_EQ(h, c.ch) << c.id;
        }
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(std::unique(cells.begin(), cells.end()), cells.end()) << c.id;
    }
    // A battle sheet is not cut.
    ASSERT_GT(p.GetHandle(10004, 0), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(p.GetCellHandle(10004, i / 4, i % 4), 0);
    // Cells outside the grid, and a unit no library holds (no message).
    EXPECT_EQ(p.GetCellHandle(10003, 5, 0), -1);
    EXPECT_EQ(p.GetCellHandle(10003, 0, 4), -1);
    EXPECT_EQ(p.GetCellHandle(10003, -1, 0), -1);
    EXPECT_EQ(p.GetCellHandle(10270, 0, 0), -1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ImagesTest, SixteenCellSheetRepeatsItsFirstRowAndIsFreedOnce)
{
    ImgPersonUnit unit(10009); // unit 2: four rows
    ASSERT_GT(unit.Handle(), 0);
    for (int i = 0; i < 16; ++i) ASSERT_GT(unit.Cell(i), 0) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(unit.Cell(16 + i), unit.Cell(i));
    int w, h;
    Size(unit.Cell(5), w, h);
    EXPECT_EQ(w, 54);
    EXPECT_EQ(h, 72);

    int graphs = GetGraphNum();
    unit.ReleaseCells();
    EXPECT_EQ(GetGraphNum(), graphs - 16);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(unit.Cell(i), 0);
    unit.ReleaseCells(); // nothing left to free
    EXPECT_EQ(GetGraphNum(), graphs - 16);

    unit.Reload();
    EXPECT_EQ(unit.Cell(16), unit.Cell(0));
    EXPECT_EQ(GetGraphNum(), graphs);
    unit.Release();
    EXPECT_EQ(GetGraphNum(), graphs - 17);
    EXPECT_EQ(unit.Handle(), 0);
}

TEST_F(ImagesTest, PortraitsFromDiskAreAddedAndTakeBackTheirSlot)
{
    PersonImgManager p;
    int disk = MakeGraph(90, 90);
    ASSERT_GT(disk, 0);
    EXPECT_FALSE(p.IsLoaded(20005));
    p.AddHandle(disk, 20005);
    EXPECT_TRUE(p.IsLoaded(20005));
    int* held = p.Get(20005, 1);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, disk);
    EXPECT_EQ(p.GetCellHandle(20005, 0, 0), 0);

    // Released with the rest: the portrait loader sees it gone and adds it
    // again, into the same slot the holder points at.
    p.ReleaseAll();
    EXPECT_FALSE(p.IsLoaded(20005));
    int again = MakeGraph(90, 90);
    p.AddHandle(again, 20005);
    EXPECT_EQ(*held, again);
    EXPECT_EQ(p.UnitCount(), 1u);
}

// --- map tiles -------------------------------------------------------------------------------

TEST_F(ImagesTest, MapTilesAnswerOnlyTheirRange)
{
    MapImgManager tiles;
    for (int id : {3000, 3001, 3332}) EXPECT_EQ(tiles.Get(id, 0), nullptr) << "before the preload";
    tiles.Load();
    EXPECT_EQ(tiles.UnitCount(), 333u);
    for (int id : {2999, 3333, 0, -1, INT_MIN, INT_MAX, 32995}) EXPECT_EQ(tiles.Get(id, 0), nullptr) << id;
    for (int id : {3001, 3002, 3054, 3282, 3298}) {
        int* tile = tiles.Get(id, 0);
        ASSERT_NE(tile, nullptr) << id;
        int w, h;
        Size(*tile, w, h);
        EXPECT_EQ(w, 64) << id;
        EXPECT_EQ(h, 64) << id;
    }
    // A tile that no library holds is kept at -1, silently.
    ASSERT_NE(tiles.Get(3331, 0), nullptr);
    EXPECT_EQ(*tiles.Get(3331, 0), -1);
    EXPECT_EQ(tiles.GetHandle(3333), -1);
    EXPECT_TRUE(boxes_.empty());
}

// --- text sheets ------------------------------------------------------------------------------

class TextSheetTest : public ImagesDrawTest {
protected:
    void SetUp() override
    {
        ImagesDrawTest::SetUp();
        fixture_ = LoadLibraryA(IMAGES_FIXTURE_LIBRARY);
        ASSERT_NE(fixture_, nullptr);
        // The fixture alone: the content's own sheets are in data2.
        saved_[0] = gData3Module;
        saved_[1] = gData1Module;
        saved_[2] = gData2Module;
        gData3Module = fixture_;
        gData1Module = gData2Module = nullptr;
    }
    void TearDown() override
    {
        gData3Module = saved_[0];
        gData1Module = saved_[1];
        gData2Module = saved_[2];
        FreeLibrary(fixture_);
        ImagesDrawTest::TearDown();
    }
    HMODULE fixture_ = nullptr;
    HMODULE saved_[3] = {};
};

TEST_F(TextSheetTest, LinesAreFoundInTheirPieces)
{
    gTextImgBase = 21000;
    TextImgManager sheets(0);
    sheets.Load();
    ASSERT_EQ(sheets.UnitCount(), 5u);

    int offset = -1;
    int first = sheets.GetLineHandle(21000, 0, &offset);
    ASSERT_GT(first, 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(sheets.GetLineHandle(21000, 93, &offset), first);
    EXPECT_EQ(offset, 32085);
    int second = sheets.GetLineHandle(21000, 94, &offset);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(offset, 0);
    int w, h;
    Size(first, w, h);
    EXPECT_EQ(w, 32430);
    EXPECT_EQ(h, 4);
    Size(second, w, h);
    EXPECT_EQ(w, 40000 - 32430);

    EXPECT_EQ(sheets.GetLineHandle(21000, -1, &offset), -1);
    EXPECT_EQ(sheets.GetLineHandle(21000, 188, &offset), -1); // beyond two pieces
    EXPECT_EQ(sheets.GetLineHandle(21999, 0, &offset), -1);   // no such sheet

    // Line 94 is the first line of the second piece: its colour is (94, 161, 128).
    DrawRectGraph(0, 0, offset, 0, 345, 4, second, FALSE, FALSE, FALSE);
    EXPECT_EQ(kit::test::ReadPixel(10, 1), 0x5EA180FFu);

    // Wider than four pieces: the rest is dropped.
    int last = sheets.GetLineHandle(21001, 375, &offset);
    EXPECT_GT(last, 0);
    EXPECT_EQ(offset, 93 * 345);
    EXPECT_EQ(sheets.GetLineHandle(21001, 376, &offset), -1);

    // An empty resource and a missing one leave -1 and no pieces.
    EXPECT_EQ(sheets.GetLineHandle(21002, 0, &offset), -1);
    ASSERT_NE(sheets.Get(21002, 0), nullptr);
    EXPECT_EQ(*sheets.Get(21002, 0), -1);
    EXPECT_EQ(*sheets.Get(21003, 0), -1);
    EXPECT_EQ(sheets.Get(20999, 0), nullptr);
}

TEST_F(TextSheetTest, ReleasedSheetsComeBackOnUse)
{
    gTextImgBase = 21000;
    TextImgManager sheets(0);
    sheets.Load();
    int* held = sheets.Get(21000, 0);
    ASSERT_NE(held, nullptr);
    int graphs = GetGraphNum();
    sheets.ReleaseAll();
    EXPECT_EQ(*held, 0);
    EXPECT_EQ(GetGraphNum(), graphs - 2 - 4); // two pieces of one sheet, four of the other
    int offset = 0;
    EXPECT_GT(sheets.GetLineHandle(21000, 100, &offset), 0);
    EXPECT_EQ(offset, 6 * 345);
    EXPECT_GT(*held, 0);
    sheets.ReloadAll();
    EXPECT_GT(*held, 0);
    EXPECT_EQ(GetGraphNum(), graphs);
}

// --- the real text sheets of the content --------------------------------------------------------

TEST_F(ImagesTest, TheGameTextSheetsLoadForBothLanguages)
{
    for (int base : {21000, 26000}) {
        gTextImgBase = base;
        for (int kind = 0; kind < 3; ++kind) {
            TextImgManager sheets(kind);
            sheets.Load();
            for (int i = 0; i < 5; ++i) {
                int offset = -1;
                EXPECT_GT(sheets.GetLineHandle(base + kind * 1000 + i, 0, &offset), 0) << base + kind * 1000 + i;
                EXPECT_EQ(offset, 0);
            }
        }
    }
    gTextImgBase = 21000;
}

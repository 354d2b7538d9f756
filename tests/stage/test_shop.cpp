// The shop on its real script ("shop.bin") and the generic item table: the
// stock's row order and its count, purchase (money, sold-out rows of the
// casual shops, the convoy for a customer with five items), sale, the cancel
// flows on the map and with no customer, the confirmation cursor, both
// voices' exact words, and the trace line.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/Shop.h"

#include "StageFixture.h"
#include "Units.h"

using gametest::GameFixture;
using stagetest::Press;

namespace {

constexpr int kVulnerary = 105; // 300 G, kind 6
constexpr int kIronSword = 1;   // 460 G, kind 0
constexpr int kSilverSword = 3; // 1500 G
constexpr int kIronLance = 7;   // 360 G, kind 1
constexpr int kMasterProof = 115;
constexpr int kRelive = 16; // 1000 G, 20 uses

// The shop's words, recorded in its own state in the order it sends them.
void RecordWords(Shop& shop)
{
    ASSERT_EQ(luaL_dostring(shop.Lua(), "said = {} function SetShopMessage(text) table.insert(said, text) end"), 0);
}

std::vector<std::string> Words(Shop& shop)
{
    std::vector<std::string> out;
    lua_State* L = shop.Lua();
    const int top = lua_gettop(L);
    lua_getglobal(L, "said");
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_isstring(L, -1)) break;
        out.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return out;
}

// Frames without input until the list window has settled open (or shut).
void Settle(Shop& shop)
{
    for (int i = 0; i < 60; ++i) Press(shop, 0);
}

void SetStock(Shop& shop, const std::vector<int>& codes)
{
    for (Item* item : shop.stock) delete item;
    shop.stock.clear();
    for (int code : codes) shop.stock.push_back(new Item(code));
}

// From the menu to the buy list of a shop with a customer.
void OpenBuyList(Shop& shop)
{
    shop.listWindow->cursor = 0;
    Press(shop, PAD_DECIDE);
    Settle(shop);
    ASSERT_EQ(shop.state, Shop::BUY_LIST);
    ASSERT_EQ(shop.listWindow->filled, 1);
}

// Buys row r from the buy list; the shop is left in the state it reaches
// (6 bought, back in the buy list after any button; 10 refused).
void Buy(Shop& shop, int row)
{
    shop.listWindow->cursor = row;
    Press(shop, PAD_DECIDE);
    ASSERT_EQ(shop.state, Shop::BUY_CONFIRM);
    shop.confirmWindow->cursor = 0;
    Press(shop, PAD_DECIDE);
}

// After a purchase or a refusal: back to the buy list, open.
void BackToList(Shop& shop)
{
    Settle(shop); // a press while the list shuts is not taken
    Press(shop, PAD_DECIDE);
    Settle(shop);
    ASSERT_EQ(shop.state, Shop::BUY_LIST);
}

class ShopTest : public GameFixture {
protected:
    void TearDown() override
    {
        ResetInputState();
        for (Item* item : customer.items) delete item;
        customer.items.clear();
        customer.equipped = nullptr;
        for (auto& list : convoy)
            for (Item* item : list) delete item;
        GameFixture::TearDown();
    }

    Person customer;
    std::vector<std::vector<Item*>> convoy = std::vector<std::vector<Item*>>(7);
    int money = 1000;
    int soldOut = 0;
};

} // namespace

TEST_F(ShopTest, StockRowsComeFromTheEighthValueDownAndAtMostEight)
{
    Shop shop(&money, &convoy, &customer, 1, 11, &soldOut);
    // Map 1's vendor.
    ASSERT_EQ(shop.stock.size(), 5u);
    EXPECT_EQ(shop.stock[0]->code, kVulnerary);
    EXPECT_EQ(shop.stock[0]->usesLeft, shop.stock[0]->uses);

    struct Case {
        const char* results;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"1, 2, 3, 4, 5, 6, 7, 8, 3", {8, 7, 6}},
        {"1, 2, 3, 4, 5, 6, 7, 8, 8", {8, 7, 6, 5, 4, 3, 2, 1}},
        {"1, 2, 3, 4, 5, 6, 7, 8, 12", {8, 7, 6, 5, 4, 3, 2, 1}}, // only eight codes come back
        {"1, 2, 3, 4, 5, 6, 7, 8, -3", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::string chunk = std::string("function GetShopItemList() return ") + c.results + " end";
        ASSERT_EQ(luaL_dostring(shop.Lua(), chunk.c_str()), 0);
        std::vector<Item*> items = shop.GetShopItemList();
        std::vector<int> codes;
        for (Item* item : items) {
            codes.push_back(item->code);
            delete item;
        }
        EXPECT_EQ(codes, c.codes) << c.results;
    }
}

// The shop's purchase cases as one table: each buys rows of a stock in order
// and checks what each purchase did.
TEST_F(ShopTest, PurchasesByShopNumberMoneyAndRow)
{
    struct Buying {
        int row;
        bool bought;
    };
    struct Case {
        const char* what;
        int shopNumber;
        int money;
        std::vector<Buying> buys;
        int moneyAfter;
        int soldOutAfter;
    };
    // Stock: iron sword, iron lance, master proof, vulnerary x 2, silver
    // sword (row 5).
    const std::vector<int> stock = {kIronSword, kIronLance, kMasterProof, kVulnerary, kVulnerary, kSilverSword};
    const Case cases[] = {
        {"89 sells a row again", 89, 5000, {{0, true}, {0, true}}, 5000 - 920, 0},
        {"90 sells rows 0-4 once", 90, 5000, {{0, true}, {0, false}, {4, true}, {4, false}}, 5000 - 460 - 300, 0b10001},
        {"90 sells row 5 again", 90, 5000, {{5, true}, {5, true}}, 5000 - 3000, 1 << 5},
        {"90 sells the master proof again", 90, 30000, {{2, true}, {2, true}}, 30000 - 20000, 0},
        {"money equal to the price", 89, 460, {{0, true}}, 0, 0},
        {"one short of the price", 90, 459, {{0, false}}, 459, 0},
    };
    for (const Case& c : cases) {
        money = c.money;
        soldOut = 0;
        Shop shop(&money, &convoy, &customer, 1, c.shopNumber, &soldOut);
        SetStock(shop, stock);
        OpenBuyList(shop);
        std::size_t carried = customer.items.size();
        for (const Buying& b : c.buys) {
            Buy(shop, b.row);
            EXPECT_EQ(shop.state, b.bought ? Shop::BOUGHT : Shop::REFUSED) << c.what << " row " << b.row;
            if (b.bought) ++carried;
            EXPECT_EQ(customer.items.size(), carried) << c.what;
            BackToList(shop);
        }
        EXPECT_EQ(money, c.moneyAfter) << c.what;
        EXPECT_EQ(soldOut, c.soldOutAfter) << c.what;
        EXPECT_EQ(shop.nothingTraded, carried > 0 ? 0 : 1) << c.what;
        for (Item* item : customer.items) delete item;
        customer.items.clear();
        customer.equipped = nullptr;
    }
}

TEST_F(ShopTest, AFullCustomerSendsThePurchaseToTheConvoyListOfItsKind)
{
    for (int i = 0; i < 5; ++i) customer.AddItem(new Item(kVulnerary));
    const std::vector<Item*> before = customer.items;
    Shop shop(&money, &convoy, &customer, 1, 89, &soldOut);
    SetStock(shop, {kIronLance});
    RecordWords(shop);
    OpenBuyList(shop);
    Buy(shop, 0);
    EXPECT_EQ(shop.state, Shop::BOUGHT);
    EXPECT_EQ(customer.items, before);
    ASSERT_EQ(convoy[1].size(), 1u);
    EXPECT_EQ(convoy[1][0]->code, kIronLance);
    EXPECT_EQ(money, 1000 - 360);
    EXPECT_EQ(Words(shop).back(), "荷物が一杯なので輸送隊に送ってきました。"_sj);
}

TEST_F(ShopTest, ASaleAddsTheSaleValueAndTakesTheItem)
{
    Item* relive = new Item(kRelive);
    relive->uses = 30;
    relive->usesLeft = 15;
    customer.AddItem(new Item(kVulnerary));
    customer.AddItem(relive);
    customer.equipped = relive;
    Shop shop(&money, &convoy, &customer, 1, 11, &soldOut);
    shop.listWindow->cursor = 1; // "売る"
    Press(shop, PAD_DECIDE);
    Settle(shop);
    ASSERT_EQ(shop.state, Shop::SELL_LIST);
    ASSERT_EQ(shop.listWindow->items.size(), 2u);
    shop.listWindow->cursor = 1;
    Press(shop, PAD_DECIDE);
    ASSERT_EQ(shop.state, Shop::SELL_CONFIRM);
    Press(shop, PAD_DECIDE);
    EXPECT_EQ(shop.state, Shop::SOLD);
    EXPECT_EQ(money, 1250);
    ASSERT_EQ(customer.items.size(), 1u);
    EXPECT_EQ(customer.items[0]->code, kVulnerary);
    EXPECT_EQ(customer.equipped, nullptr);
    EXPECT_EQ(shop.nothingTraded, 0);

    // The last item sold, the sell list has nothing to show: back to the menu.
    Settle(shop);
    Press(shop, PAD_DECIDE);
    Settle(shop);
    shop.listWindow->cursor = 0;
    Press(shop, PAD_DECIDE);
    Press(shop, PAD_DECIDE);
    EXPECT_EQ(money, 1400);
    Settle(shop);
    Press(shop, PAD_DECIDE);
    Settle(shop);
    EXPECT_EQ(shop.state, Shop::MENU);
    EXPECT_TRUE(customer.items.empty());
}

TEST_F(ShopTest, OnTheMapCancelLeavesAListForTheMenuWithoutWordsThenTheShop)
{
    Shop shop(&money, &convoy, &customer, 1, 11, &soldOut);
    RecordWords(shop);
    OpenBuyList(shop);
    const std::size_t said = Words(shop).size();
    Press(shop, PAD_CANCEL);
    EXPECT_EQ(shop.state, Shop::MENU);
    Settle(shop);
    EXPECT_EQ(shop.listWindow->filled, 1);
    EXPECT_EQ(shop.listWindow->EntryCount(), 2);
    EXPECT_EQ(Words(shop).size(), said) << "no new words";
    EXPECT_EQ(shop.done, 0);
    Press(shop, PAD_CANCEL);
    EXPECT_EQ(shop.done, 1);
    Settle(shop);
    EXPECT_EQ(shop.listWindow->filled, 0) << "a shop that is done stays shut";
    EXPECT_EQ(shop.nothingTraded, 1);
}

TEST_F(ShopTest, WithoutACustomerCancelDropsTheCustomerThenReturnsToTheMenu)
{
    customer.AddItem(new Item(kVulnerary));
    Shop shop(&money, &convoy, nullptr, 0, -1, nullptr);
    RecordWords(shop);
    ASSERT_EQ(shop.stock.size(), 7u) << "the preparation screens' stock";
    Press(shop, PAD_DECIDE);
    Settle(shop);
    EXPECT_EQ(shop.state, Shop::BUY_WAIT);
    EXPECT_EQ(shop.listWindow->filled, 1) << "a flat bar while the customer is picked";

    shop.customer = &customer;
    Press(shop, 0);
    Settle(shop);
    EXPECT_EQ(shop.state, Shop::BUY_LIST);
    Press(shop, PAD_CANCEL);
    EXPECT_EQ(shop.state, Shop::BUY_WAIT);
    EXPECT_EQ(shop.customer, nullptr);
    Settle(shop);
    Press(shop, PAD_CANCEL);
    EXPECT_EQ(shop.state, Shop::MENU);
    EXPECT_EQ(Words(shop).back(), "いらっしゃいませ。"_sj);

    // Selling: a customer without items waits for another.
    Person empty;
    shop.listWindow->cursor = 1;
    Press(shop, PAD_DECIDE);
    shop.customer = &empty;
    Settle(shop);
    EXPECT_EQ(shop.state, Shop::SELL_WAIT);
    EXPECT_EQ(shop.customer, nullptr);
}

TEST_F(ShopTest, TheConfirmationKeepsItsCursor)
{
    Shop shop(&money, &convoy, &customer, 1, 11, &soldOut);
    OpenBuyList(shop);
    Press(shop, PAD_DECIDE);
    ASSERT_EQ(shop.state, Shop::BUY_CONFIRM);
    Press(shop, PAD_DOWN);
    EXPECT_EQ(shop.confirmWindow->cursor, 1);
    EXPECT_EQ(shop.listWindow->cursor, 0) << "the list does not move under the confirmation";
    Press(shop, PAD_DECIDE); // "いいえ"
    EXPECT_EQ(shop.state, Shop::BUY_LIST);
    Press(shop, PAD_DECIDE);
    EXPECT_EQ(shop.state, Shop::BUY_CONFIRM);
    EXPECT_EQ(shop.confirmWindow->cursor, 1);
    Press(shop, PAD_CANCEL);
    EXPECT_EQ(shop.state, Shop::BUY_LIST);
    EXPECT_EQ(money, 1000);
}

// Every word of both voices, in the order a visit sends them.
TEST_F(ShopTest, BothVoicesWordForWord)
{
    struct Voice {
        int shopNumber;
        const char* buyList;
        const char* askBuy;
        const char* bought;
        const char* notEnough;
        const char* intoConvoy;
        const char* sellList;
        const char* askSell;
        const char* sold;
        const char* greeting;
    };
    const Voice voices[] = {
        {11, "どれを買いますか。"_sj, "よろしいですか？"_sj, "ありがとうございます。"_sj, "お金が足りません。"_sj,
         "荷物が一杯なので輸送隊に送ってきました。"_sj, "どれを売りますか。"_sj, "よろしいですか？"_sj,
         "ありがとうございます。"_sj, "いらっしゃいませ。"_sj},
        {90, "どれが欲しいんだい？"_sj, "これが欲しいのかい？"_sj, "君はいい買い物したね。"_sj,
         "持ち金ぐらい計算して買い物してくれないかな。"_sj, "荷物が一杯だったから輸送隊へ送っておいたよ。"_sj,
         "僕に何を売りつける気だい？"_sj, "これでいいかい？"_sj, "では引き取るよ。"_sj, "何か用かい？"_sj},
    };
    for (const Voice& v : voices) {
        const bool casual = v.shopNumber >= 90;
        for (Item* item : customer.items) delete item;
        customer.items.clear();
        for (int i = 0; i < 4; ++i) customer.AddItem(new Item(kVulnerary));
        money = 700;
        soldOut = 0;
        Shop shop(&money, &convoy, &customer, 1, v.shopNumber, &soldOut);
        SetStock(shop, {kVulnerary, kSilverSword, kIronSword});
        RecordWords(shop);
        OpenBuyList(shop);
        Buy(shop, 0); // bought: 400 left, five items carried
        BackToList(shop);
        Buy(shop, 1); // 1500: not enough money
        if (casual) {
            Press(shop, PAD_DECIDE);
            Buy(shop, 0); // row 0 again: sold out
        }
        Press(shop, PAD_DECIDE);
        money = 5000;
        Buy(shop, 2); // into the convoy
        BackToList(shop);
        Press(shop, PAD_CANCEL);
        Settle(shop);
        shop.listWindow->cursor = 1;
        Press(shop, PAD_DECIDE);
        Settle(shop);
        Press(shop, PAD_DECIDE);
        Press(shop, PAD_DECIDE); // sold
        Settle(shop);
        Press(shop, PAD_DECIDE);
        Settle(shop);
        Press(shop, PAD_CANCEL);
        Settle(shop);
        // Buying chosen with nobody to serve, then cancelled: the greeting.
        shop.customer = nullptr;
        shop.listWindow->cursor = 0;
        Press(shop, PAD_DECIDE);
        Settle(shop);
        Press(shop, PAD_CANCEL);
        EXPECT_EQ(shop.state, Shop::MENU);

        std::vector<std::string> expected = {v.buyList, v.askBuy, v.bought, v.buyList, v.askBuy, v.notEnough};
        if (casual) {
            expected.push_back(v.askBuy);
            expected.push_back("この商品はもう品切れだよ。"_sj);
        }
        for (const char* w : {v.askBuy, v.intoConvoy, v.buyList, v.sellList, v.askSell, v.sold, v.sellList, v.greeting})
            expected.push_back(w);
        EXPECT_EQ(Words(shop), expected) << "shop " << v.shopNumber;
    }
}

TEST_F(ShopTest, TraceAtConstructionAndWhenTheStateOrMoneyChanges)
{
    std::vector<std::string> lines;
    {
        gametest::TraceFile trace;
        {
            Shop shop(&money, &convoy, &customer, 1, 11, &soldOut);
            Press(shop, 0);
            OpenBuyList(shop);
            Buy(shop, 0);
        }
        lines = trace.Lines("stage shop");
    }
    const std::vector<std::string> expected = {"stage shop 11 1 1000", "stage shop 11 2 1000", "stage shop 11 8 1000",
                                               "stage shop 11 6 700"};
    EXPECT_EQ(lines, expected);
}

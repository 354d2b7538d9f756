// The shop: a sub-scene that a unit opens from a shop cell of the battle map,
// and that the preparation screens open with no customer.
//
// The shop sells the rows its script lists ("GetShopItemList" of "shop.bin",
// in the shop's own Lua state) and buys the customer's items back at their
// sale value. Bought items go to the customer, or to the convoy list of their
// kind when the customer already carries five. Shops numbered 90 and above
// speak in a casual voice and sell each of their first five rows only once
// per map: the rows sold are bits of one word of per-map state that the owner
// keeps.
//
// The owner makes the shop, calls Shop::Move every frame and Draw every drawn
// frame, and deletes it once `done` is set. It reads `nothingTraded` to know
// whether anything was bought or sold. The preparation screens set `customer`
// while the state is 3 or 5.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BaseState.h"

class CommandWaku;
class Item;
class ItemCommandWaku;
class Person;

class Shop : public BaseState {
public:
    // Shop states.
    enum : int {
        MENU = 1,      // "買う" / "売る"
        BUY_LIST = 2,  // the stock
        BUY_WAIT = 3,  // buying chosen, waiting for a customer
        SELL_LIST = 4, // the customer's items
        SELL_WAIT = 5, // selling chosen, waiting for a customer
        BOUGHT = 6,    // waiting for any button
        SOLD = 7,      // waiting for any button
        BUY_CONFIRM = 8,
        SELL_CONFIRM = 9,
        REFUSED = 10, // waiting for decide
    };
    // Rows of a casual shop that sell only once per map.
    static constexpr int kOnceRows = 5;
    // The first shop number that speaks casually.
    static constexpr int kCasualShops = 90;
    // The most rows "GetShopItemList" can give.
    static constexpr int kMaxRows = 8;

    // money, convoy (seven lists by item kind) and soldOut are the owner's; a
    // null soldOut means no row is ever sold out (a map without per-map state).
    // customer may be null (the preparation screens, shop number -1).
    Shop(int* money, std::vector<std::vector<Item*>>* convoy, Person* customer, int mapId, int shopNumber,
         int* soldOut);
    ~Shop() override;
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    // The owner calls Move() itself; the scene step does nothing.
    BaseState* Move(int arg) override;
    // One frame of input. Traces "stage shop NUMBER STATE MONEY" when the
    // state or the money changed.
    void Move();
    void Draw() override;

    // The stock from the script: a new item per row.
    std::vector<Item*> GetShopItemList();
    // The list window empty, then "買う" and "売る", open at 100 x 125.
    void ResetMenu();
    // Hands a message to the script unchanged.
    void SetShopMessage(const std::string& text);
    // Whether the shop's picture in its current state covers the whole
    // screen, so that what lies under it need not be drawn (the script's
    // "CoversScreen", which its drawing follows).
    bool CoversScreen();
    // Whether the shop speaks casually.
    bool IsCasual() const { return shopNumber >= kCasualShops; }

    int state = MENU;
    unsigned char done = 0;
    int* money = nullptr;
    std::vector<std::vector<Item*>>* convoy = nullptr;
    Person* customer = nullptr;
    std::unique_ptr<ItemCommandWaku> listWindow;
    std::unique_ptr<CommandWaku> confirmWindow;
    int mapId = 0;
    int shopNumber = 0;
    std::vector<Item*> stock; // owned
    unsigned char nothingTraded = 1;
    int* soldOut = nullptr;

private:
    // Opens a window at 100 x 125, one cell, cursor 0.
    static void OpenSmall(CommandWaku* window);
    void Cancel();
    void Decide();
    void WaitForCustomer();
    void FillClosedList();
    void Purchase();
    void Sale();
    // The message of the occasion in the shop's voice.
    void Say(const char* polite, const char* casual);
    void Trace() const;
};

// The shop: its script, its stock, the menu and lists, purchase and sale, the
// two voices and its drawing.
#include "stage/Shop.h"

#include <climits>
#include <memory>

#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ImageIds.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/Person.h"

using exlorn::Form;

namespace {

constexpr int kRowHeight = 25;
constexpr int kListWidth = 350;
constexpr int kWaitWidth = 200;
constexpr int kCarried = 5; // a customer with this many items sends purchases to the convoy

constexpr auto kScript = "shop.bin";
constexpr auto kMasterProof = "マスタープルフ"_sj;

// Adds in 64 bits and clamps to the int range, so a large sale stops at the limit instead of
// overflowing: 2147483000 plus 1000 gives 2147483647. Purchases pass a negative amount.
int AddMoney(int money, long long amount)
{
    const long long sum = static_cast<long long>(money) + amount;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

} // namespace

Shop::Shop(int* moneyArg, std::vector<std::vector<Item*>>* convoyArg, Person* customerArg, int mapIdArg,
           int shopNumberArg, int* soldOutArg)
    : money(moneyArg), convoy(convoyArg), customer(customerArg), mapId(mapIdArg), shopNumber(shopNumberArg),
      soldOut(soldOutArg)
{
    SetUpBase(0);
    // The script must be open before GetShopItemList below calls into it.
    OpenScript(kScript);
    BaseState::Init();

    // The frame of both windows is drawn by the generic script whatever the
    // sprite's image, so they carry the usual window image.
    listWindow = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 100, 125, 1, 320, 240, true);
    ResetMenu();
    confirmWindow = std::make_unique<CommandWaku>(IDB_KOMMAND_WAKU, 100, 125, 320, 240);
    confirmWindow->framesPerCell = 40;
    confirmWindow->step = 20.0;
    confirmWindow->AddCommand("はい"_sj);
    confirmWindow->AddCommand("いいえ"_sj);
    OpenSmall(confirmWindow.get());
    stock = GetShopItemList();
    Trace();
}

Shop::~Shop()
{
    // The stock rows belong to the shop. Purchase hands out new items made from their codes, so
    // deleting these leaves bought items alone.
    for (Item* item : stock) delete item;
    listWindow.reset();
    confirmWindow.reset();
    // The shop closes its state without the script's "Close".
    CloseScript();
}

BaseState* Shop::Move(int) { return this; }

void Shop::OpenSmall(CommandWaku* window)
{
    window->SetTargetSize(100, 125);
    window->cellCount = 1;
    window->filled = 1;
    window->cursor = 0;
}

void Shop::ResetMenu()
{
    listWindow->Reset(false);
    listWindow->AddCommand("買う"_sj);
    listWindow->AddCommand("売る"_sj);
    OpenSmall(listWindow.get());
}

void Shop::SetShopMessage(const std::string& text) { LuaCall(lua_, "SetShopMessage", kScript).Run(0, text); }

void Shop::Say(const char* polite, const char* casual) { SetShopMessage(IsCasual() ? casual : polite); }

void Shop::Trace() const
{
    trace::Line("stage shop " + std::to_string(shopNumber) + " " + std::to_string(state) + " " +
                std::to_string(money != nullptr ? *money : 0));
}

// Asks the script for a count and the item codes, then makes one new item per code; the caller
// owns them.
std::vector<Item*> Shop::GetShopItemList()
{
    return exlorn::Guard(Form::A, "Shop::GetShopItemList", [&] {
        std::vector<int> codes;
        {
            LuaCall call(lua_, "GetShopItemList", kScript);
            // Nine results are requested: index 8 is the count and the codes run downwards from
            // index 7, so a count of 3 reads indices 7, 6 and 5.
            call.Run(kMaxRows + 1, mapId, shopNumber);
            // Only eight codes come back: a larger count reads no further.
            int count = call.Int(kMaxRows);
            if (count < 0) count = 0;
            if (count > kMaxRows) count = kMaxRows;
            for (int i = 0; i < count; ++i) codes.push_back(call.Int(kMaxRows - 1 - i));
        }
        std::vector<Item*> items;
        items.reserve(codes.size());
        for (int code : codes) items.push_back(new Item(code));
        return items;
    });
}

// An open list takes input; a closed one is refilled for the current state once its rows are gone.
// Most changes of list therefore take two steps: Decide or Cancel changes the state and closes the
// list, and a later frame fills it through FillClosedList.
void Shop::Move()
{
    exlorn::Guard(Form::A, "Shop::Move", [&] {
        const int stateBefore = state;
        const int moneyBefore = money != nullptr ? *money : 0;

        // 1. The windows' own steps.
        if (state == BUY_CONFIRM || state == SELL_CONFIRM) {
            confirmWindow->Move();
            confirmWindow->MoveCommandWaku();
        }
        listWindow->Move();
        listWindow->MoveCommandWaku();

        if (listWindow->filled == 1) {
            // 2. Input while the list is open.
            if (PadHas(PAD_CANCEL) && gCancelLock == 0) {
                Cancel();
            } else if (DecidePressed()) {
                Decide();
            }
            // Tested after Decide, so with a customer already present, choosing "買う" goes from
            // MENU through BUY_WAIT to BUY_LIST within one frame.
            if (state == BUY_WAIT || state == SELL_WAIT) WaitForCustomer();
        } else if (listWindow->items.empty()) {
            // 3. A closed list is filled for the state.
            FillClosedList();
        }

        if (state != stateBefore || (money != nullptr ? *money : 0) != moneyBefore) Trace();
    });
}

void Shop::Cancel()
{
    switch (state) {
    case MENU:
        done = 1;
        listWindow->Reset(false);
        confirmWindow->Reset();
        break;
    case BUY_WAIT:
    case SELL_WAIT:
        ResetMenu();
        listWindow->cursor = 0;
        state = MENU;
        Say("いらっしゃいませ。"_sj, "何か用かい？"_sj);
        break;
    case BUY_LIST:
    case SELL_LIST:
        if (shopNumber == -1) {
            // The preparation screens: pick another customer.
            customer = nullptr;
            // The list is not reset here; WaitForCustomer does that once a new customer has been
            // set.
            state = state == BUY_LIST ? BUY_WAIT : SELL_WAIT;
            gCancelLock = 1;
        } else {
            listWindow->Reset(false);
            state = MENU;
        }
        break;
    default: break;
    }
    // The confirmations have no case above and step back here, leaving the list window untouched.
    if (state == BUY_CONFIRM) state = BUY_LIST;
    else if (state == SELL_CONFIRM) state = SELL_LIST;
    PlayWindowSound(2);
    // Also stops WaitForCustomer, which can run later in this same frame, from taking the same
    // press as a second cancel.
    gCancelLock = 1;
}

// Acts on the state the press was made in. Branches that need different rows set emptyList, and
// the list is closed and cleared once at the end.
void Shop::Decide()
{
    bool emptyList = false;
    switch (state) {
    case MENU:
        state = listWindow->cursor == 1 ? SELL_WAIT : BUY_WAIT;
        gDecideLock = 1;
        emptyList = true;
        break;
    case BUY_LIST:
    case SELL_LIST:
        if (state == BUY_LIST && listWindow->EntryCount() == 0) break;
        if (state == SELL_LIST && listWindow->EntryCount() == 0) break;
        state = state == BUY_LIST ? BUY_CONFIRM : SELL_CONFIRM;
        // A closed confirmation opens on "はい"; an open one keeps its cursor.
        if (confirmWindow->filled == 0) OpenSmall(confirmWindow.get());
        if (state == BUY_CONFIRM) Say("よろしいですか？"_sj, "これが欲しいのかい？"_sj);
        else Say("よろしいですか？"_sj, "これでいいかい？"_sj);
        gDecideLock = 1;
        break;
    case BUY_CONFIRM:
        if (confirmWindow->cursor == 1) {
            state = BUY_LIST;
        } else {
            Purchase();
            // A refused purchase keeps the list open, so REFUSED can return to it; only a
            // completed one closes it.
            emptyList = state == BOUGHT;
        }
        gDecideLock = 1;
        break;
    case SELL_CONFIRM:
        if (confirmWindow->cursor == 1) {
            state = SELL_LIST;
        } else {
            Sale();
            // The rows were made from the customer's items, one of which Sale may just have
            // deleted, so they must not be kept.
            emptyList = true;
        }
        gDecideLock = 1;
        break;
    case REFUSED:
        state = BUY_LIST;
        gDecideLock = 1;
        break;
    default: break;
    }
    // d. The list closes for its new contents.
    if (emptyList) {
        listWindow->Reset(false);
        listWindow->ClearCommands();
    }
}

void Shop::WaitForCustomer()
{
    // The customer may have been there from the start or been set by the owner while this state
    // lasted; either way the list is cleared for the rows to come.
    if (customer != nullptr) {
        state = state == BUY_WAIT ? BUY_LIST : SELL_LIST;
        listWindow->Reset(false);
        listWindow->ClearCommands();
        return;
    }
    // The preparation screen picks the customer with decide.
    if (PadHas(PAD_DECIDE)) gDecideLock = 1;
    if (gPadState == PAD_CANCEL && gCancelLock == 0) {
        PlayWindowSound(2);
        state = MENU;
        gCancelLock = 1;
    }
}

// Runs only while the list is closed and has no rows. Each case either fills and opens the window
// or changes the state, leaving the new state to be handled on a later frame.
void Shop::FillClosedList()
{
    switch (state) {
    case MENU:
        if (done == 0) ResetMenu();
        break;
    case BUY_LIST:
        // With nothing to sell, the shop falls back to the menu instead of opening an empty list.
        if (stock.empty()) {
            state = MENU;
            break;
        }
        for (Item* item : stock) listWindow->AddItemCommand(item);
        Say("どれを買いますか。"_sj, "どれが欲しいんだい？"_sj);
        listWindow->SetTargetSize(kListWidth, kRowHeight * static_cast<int>(stock.size()));
        listWindow->cellCount = 1;
        listWindow->filled = 1;
        listWindow->cursor = 0;
        break;
    case BUY_WAIT:
    case SELL_WAIT:
        // Only the rows left after the reset: a flat bar while the customer is picked.
        listWindow->SetTargetSize(kWaitWidth, kRowHeight * listWindow->EntryCount());
        listWindow->cellCount = 1;
        listWindow->filled = 1;
        listWindow->cursor = 0;
        break;
    case SELL_LIST:
        // Reached also after the last item is sold: SOLD returns to SELL_LIST, which finds no
        // items. A shop with a fixed customer goes to the menu, while the preparation screens drop
        // the customer and wait for another.
        if (customer == nullptr || customer->items.empty()) {
            state = MENU;
            if (shopNumber == -1) {
                customer = nullptr;
                state = SELL_WAIT;
            }
            break;
        }
        for (Item* item : customer->items) listWindow->AddItemCommand(item);
        listWindow->SetTargetSize(kListWidth, kRowHeight * static_cast<int>(customer->items.size()));
        listWindow->cellCount = 1;
        listWindow->filled = 1;
        listWindow->cursor = 0;
        Say("どれを売りますか。"_sj, "僕に何を売りつける気だい？"_sj);
        break;
    case BOUGHT:
    case SOLD:
        // The press that confirmed the deal set gDecideLock, so this waits until that is cleared.
        // Both locks are then set, so the button that dismisses the message does not also act on
        // the reopened list.
        if (gPadState != 0 && gDecideLock == 0) {
            state = state == BOUGHT ? BUY_LIST : SELL_LIST;
            gDecideLock = 1;
            gCancelLock = 1;
        }
        break;
    case BUY_CONFIRM: state = BUY_LIST; break;
    case SELL_CONFIRM: state = SELL_LIST; break;
    default: break;
    }
}

// Checks the price first and then the sold-out bit, so a customer short of money hears about the
// money even on a sold-out row. Either refusal deletes the trial item and leaves the money
// unchanged.
void Shop::Purchase()
{
    const int row = listWindow->cursor;
    if (row < 0 || row >= static_cast<int>(stock.size())) return;
    Item* item = new Item(stock[row]->code);
    const int funds = money != nullptr ? *money : 0;
    // Exactly enough money is accepted: 500 in hand buys an item priced 500, and 499 is refused.
    if (static_cast<long long>(funds) - item->price < 0) {
        Say("お金が足りません。"_sj, "持ち金ぐらい計算して買い物してくれないかな。"_sj);
        state = REFUSED;
        delete item;
        return;
    }
    const bool onceRow = IsCasual() && row < kOnceRows;
    // Each row has the bit of its own number: row 2 is tested with 1 << 2, which is 4.
    if (onceRow && soldOut != nullptr && (*soldOut & (1 << row)) != 0) {
        SetShopMessage("この商品はもう品切れだよ。"_sj);
        state = REFUSED;
        delete item;
        return;
    }
    // Copied now because the item is handed over or deleted below, and both values are still
    // needed after that.
    const std::string name = item->name;
    const int price = item->price;
    // A customer with four items takes this one as the fifth; with five, or with no customer, it
    // goes towards the convoy.
    if (customer != nullptr && customer->items.size() < static_cast<std::size_t>(kCarried)) {
        customer->AddItem(item);
        Say("ありがとうございます。"_sj, "君はいい買い物したね。"_sj);
    } else {
        // Kinds outside 0-6 are counted with the items (list 6).
        const int kind = item->kind >= 0 && item->kind <= Item::kNoWeaponKind ? item->kind : Item::kNoWeaponKind;
        if (convoy != nullptr && static_cast<int>(convoy->size()) > kind) (*convoy)[kind].push_back(item);
        else delete item;
        Say("荷物が一杯なので輸送隊に送ってきました。"_sj, "荷物が一杯だったから輸送隊へ送っておいたよ。"_sj);
    }
    if (money != nullptr) *money = AddMoney(*money, -static_cast<long long>(price));
    nothingTraded = 0;
    state = BOUGHT;
    // An item named kMasterProof leaves its bit clear, so its row can be bought again.
    if (IsCasual() && name != kMasterProof && soldOut != nullptr) *soldOut |= 1 << row;
}

// Pays the sale value, then takes the item out of the customer's list before deleting it, so the
// list does not keep a dead pointer. The value has to be read while the item still exists.
void Shop::Sale()
{
    const int row = listWindow->cursor;
    // The row is checked against the customer's current list; if it no longer fits, nothing is
    // sold and the state returns to SELL_LIST.
    if (customer == nullptr || row < 0 || row >= static_cast<int>(customer->items.size())) {
        state = SELL_LIST;
        return;
    }
    Item* item = customer->items[row];
    if (money != nullptr) *money = AddMoney(*money, item->GetSaleValue());
    customer->RemoveItem(item);
    delete item;
    Say("ありがとうございます。"_sj, "では引き取るよ。"_sj);
    nothingTraded = 0;
    state = SOLD;
}

bool Shop::CoversScreen()
{
    LuaCall call(lua_, "CoversScreen", kScript);
    call.Run(1, state);
    // A failed call counts as not covering, so the caller goes on drawing what lies under the
    // shop.
    return !call.Failed() && call.Int(0) == 1;
}

void Shop::Draw()
{
    // Drawn first, so the list and the confirmation appear over it. A null money pointer is passed
    // as 0.
    LuaCall(lua_, "DrawShopBack", kScript).Run(0, mapId, shopNumber, money != nullptr ? *money : 0, state);
    if (listWindow->filled == 1) {
        switch (state) {
        case MENU: listWindow->DrawCommandWaku(); break;
        case BUY_LIST:
        case BUY_CONFIRM: listWindow->DrawItems(customer, true, false, true, false); break;
        case SELL_LIST:
        case SELL_CONFIRM: listWindow->DrawItems(customer, true, false, false, false); break;
        // While waiting for a customer or after a refusal the window is open but its list is not
        // drawn.
        default: break;
        }
    }
    if (state == BUY_CONFIRM || state == SELL_CONFIRM) confirmWindow->Draw();
}

// A battle forecast as the map scene shows it and the computer weighs it for
// each candidate (target: under 20 microseconds of CPU): AttackState::SetBattle
// with 30 units in the list and the support table, then damage, hit rate and
// critical both ways, the terrain read through the terrain model of map 1
// (the runtime folder's "map.bin").
//
//   ./bench_battle
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "battle/AttackState.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "win32/Sjis.h"

namespace {

namespace fs = std::filesystem;

// Thirty units on map 1: the player's on the left, the computer's on the
// right, each with a weapon and a spare item.
class Field {
public:
    Field()
    {
        fs::current_path(TAVRIN_RUN_DIR);
        map_ = std::make_unique<MapState>(1);
        for (int a = 0; a < 10; ++a) {
            for (int b = 0; b < 10; ++b) table_.Level(a, b) = a == b ? 0 : 1 + (a + b) % 3;
        }
        for (int i = 0; i < 30; ++i) {
            auto unit = std::make_unique<Person>();
            unit->side = i < 15 ? 0 : 1;
            unit->charaId = i < 15 ? i : 103 + i % 20;
            unit->job = i % 3 == 0 ? 1 : i % 3 == 1 ? 7 : 26;
            unit->level = 5 + i % 10;
            unit->strength = 8;
            unit->skill = 9;
            unit->speed = 10 + i % 5;
            unit->luck = 6;
            unit->defence = 5;
            unit->resistance = 2;
            for (int& level : unit->weaponLevels) level = 3;
            unit->mapX = i < 15 ? i % 5 : 10 + i % 5;
            unit->mapY = (i % 15) / 5 * 2 + 3;
            const int kind = i % 3;
            auto* weapon = new Item(1 + kind, "てつの武器"_sj, 500, kind, 1, 40); // owned by the unit
            weapon->might = 6;
            weapon->hit = 80;
            weapon->critical = 0;
            weapon->weight = 7;
            weapon->minRange = 1;
            weapon->maxRange = 1;
            unit->items.push_back(weapon);
            unit->equipped = weapon;
            unit->items.push_back(new Item(40, "きずぐすり"_sj, 300, 6, 0, 3));
            list_.push_back(unit.get());
            units_.push_back(std::move(unit));
        }
        // The two fighters stand side by side, the attacker on a fort.
        list_[2]->mapX = 4;
        list_[2]->mapY = 10;
        list_[20]->mapX = 5;
        list_[20]->mapY = 10;
    }
    MapState* Map() { return map_.get(); }
    ShienkaiwaTable* Table() { return &table_; }
    const std::vector<Person*>& List() { return list_; }
    Person* Attacker() { return list_[2]; }
    Person* Defender() { return list_[20]; }

private:
    std::unique_ptr<MapState> map_;
    ShienkaiwaTable table_;
    std::vector<std::unique_ptr<Person>> units_;
    std::vector<Person*> list_;
};

void BM_BattleForecast(benchmark::State& state)
{
    Field field;
    double cursorX = 0, cursorY = 0;
    AttackState battle(field.Map(), &cursorX, &cursorY);
    for (auto _ : state) {
        const bool counter =
            battle.SetBattle(field.Attacker(), field.Defender(), field.List(), field.Table(), 1, false, false);
        int sum = counter ? 1 : 0;
        sum += battle.GetDamage(field.Attacker(), field.Defender());
        sum += battle.GetAttackerHitRate();
        sum += GetCriticalRate(field.Attacker(), field.Defender());
        sum += battle.GetDamage(field.Defender(), field.Attacker());
        sum += battle.GetDefenderHitRate();
        sum += GetCriticalRate(field.Defender(), field.Attacker());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BattleForecast)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

#pragma once
// A 48 x 48 stage of plain ground with `unitCount` units of one bench
// character spread over it (every third on the enemy side), each holding a
// weapon of reach 1 to 3, installed as the war scene while it lives. The
// benches of the unit rules and of the hit resolution share it.
#include <memory>
#include <vector>

#include "database/items.h"
#include "tests/support/local_war_scene.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace testsupport {

struct UnitField {
    static constexpr int benchChara = 4300;
    static constexpr int benchWeapon = 7300;

    LocalWarScene scene;
    std::vector<std::unique_ptr<CChara>> units;

    explicit UnitField(int unitCount) {
        CharaData& data = getCharaData(benchChara);
        data = CharaData();
        data.hp = {100, 0, 0};
        data.move = 8;
        for (StatGrowth* g : {&data.mp, &data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link})
            *g = {20, 0, 0};
        ItemData& weapon = itemData(benchWeapon);
        weapon.minscope = 1;
        weapon.maxscope = 3;
        weapon.value = 10;
        for (int x = 0; x < WarGrid::size; ++x)
            for (int y = 0; y < WarGrid::size; ++y) scene.grid.setTile(x, y, 1);
        setWarScene(&scene);
        for (int i = 0; i < unitCount; ++i) {
            int side = i % 3 == 0 ? 1 : 0;
            units.push_back(std::make_unique<CChara>(benchChara, 10, 4 + (i * 7) % 40, 4 + (i * 13) % 40, side));
            units.back()->weapon = ItemObject(benchWeapon, 0, 0, 0, 0, false);
            scene.units.push_back(units.back().get());
        }
    }
    ~UnitField() { setWarScene(nullptr); }
    UnitField(const UnitField&) = delete;
    UnitField& operator=(const UnitField&) = delete;
};

}  // namespace testsupport

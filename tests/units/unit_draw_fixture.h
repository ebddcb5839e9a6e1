#pragma once
// Units drawn through a headless kit: the unit fixture's data, placeholder
// pictures for every shared interface set (written once into the working
// folder), a battle actor sheet of 32 cells of 64 x 96, and the draw log on.
#include <vector>

#include "platform/testing_gfx.h"
#include "units/chara.h"
#include "units/unit_fixture.h"

class UnitDrawTest : public UnitTest {
public:
    // A w x h picture of one colour (0xRRGGBB) at path, folders made.
    static void writePicture(const char* path, int w, int h, unsigned colour);

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Gives the unit the fixture's battle actor cells and reloads its frames.
    static void dress(CChara& unit);
    // The draw calls of one map draw of the unit.
    static std::vector<platform::testing::DrawRecord> drawUnit(CChara& unit);
    // The records that drew that picture.
    static std::vector<platform::testing::DrawRecord> drawsOf(const std::vector<platform::testing::DrawRecord>& log,
                                                              const Zorel::Sprite& picture);
    static void writeText(const char* path, const char* text);
};

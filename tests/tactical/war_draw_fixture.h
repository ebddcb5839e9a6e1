#pragma once
// The war map drawn through a headless kit: the war fixture's scene and
// data, a placeholder picture for every war map, grid and unit picture
// (written once into the working folder, each in a colour of its own), the
// shared unit pictures loaded, and the draw log on. Units get walking frames
// of 64 x 96 cut from one actor sheet.
#include <string>
#include <vector>

#include "platform/testing_gfx.h"
#include "tactical/war_fixture.h"

class WarDrawTest : public WarTest {
public:
    static void writePicture(const std::string& path, int w, int h, unsigned argb);

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A unit on the list, dressed in the actor sheet's frames; side 0 is a
    // party member.
    CChara* addDressedUnit(int charaId, int x, int y, int side);
    // The records of one full frame of the scene.
    std::vector<platform::testing::DrawRecord> drawFrame();
    static std::vector<platform::testing::DrawRecord> drawsOf(const std::vector<platform::testing::DrawRecord>& log,
                                                              const Zorel::Sprite& picture);
    static std::vector<platform::testing::DrawRecord> opsOf(const std::vector<platform::testing::DrawRecord>& log,
                                                            const char* op);
    // Keeps a frame as a PNG among the test artefacts; returns its path.
    static std::string keepScreenshot(const platform::testing::Image& image, const char* name);
};

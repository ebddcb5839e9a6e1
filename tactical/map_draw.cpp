// The battle grid draws its own floor: the stage picture (animated or chosen
// by story state), the decorations of special cells, the cell overlays, the
// sparkles over hidden treasures and, on the final stage, drifting pictures
// and falling sparkles over a night sky; then the grid lines.
#include <cmath>

#include "database/database.h"
#include "engine/constants.h"
#include "engine/game_services.h"
#include "engine/game_vars.h"
#include "engine/log.h"
#include "platform/draw.h"
#include "tactical/map.h"

namespace {

// Shares the kind field with the picture indexes 0 to 57, so it must stay at or above
// finalPictureCount, or one picture would be moved and drawn as a sparkle.
constexpr int fallingSparkle = 64;
constexpr int finalPictureCount = 58;
constexpr int overlayImageCount = 12;

// The camera puts map pixel (camX, camY) at the centre of the 1280 x 720 view.
constexpr float viewCentreX = 640;
constexpr float viewCentreY = 360;

float radians(float degrees) { return degrees / 180.0f * 3.1415927f; }

// Gives 0 to n - 1. n must be above zero, since it is the divisor.
int random(int n) { return static_cast<int>(randomGen.step() % static_cast<uint32_t>(n)); }

int gameVar(int index) { return Zorel::gameServices().var(index); }

// The blend mode stays set until the next call, so code that has drawn translucently calls this
// before handing over to other drawing.
void normalBlend() { platform::SetBlendMode(17, 255); }

bool isHiddenTreasure(std::uint32_t t) {
    return t == TerrainId::Hatena || t == TerrainId::Hatena2 || t == TerrainId::Hatena3 || t == TerrainId::Hatena4;
}

// Cells that pulse white on the final stage.
bool pulsesOnFinalStage(std::uint32_t t) {
    return t == TerrainId::Yuka || isHiddenTreasure(t) || t == TerrainId::Hatenaend;
}

}  // namespace

void CMap::loadDecorations() {
    // Slots 0 to 10 come from one numbered series and slot 11 from another folder; together they
    // fill the indexes that overlayImageCount allows.
    for (int i = 0; i <= 10; ++i)
        overlayImages[static_cast<size_t>(i)] = Zorel::Sprite(Zorel::String("%sjin/jin%d.png", systemPath.c_str(), i));
    overlayImages[11] = Zorel::Sprite(system3Path + "jin11.png");
    goalFloor = Zorel::Sprite(systemPath + "terrain/toutatuyuka.png");
    warpFloor = Zorel::Sprite(systemPath + "terrain/moveyuka.png");
    healFloor = Zorel::Sprite(music2Path + "healyuka.png");
    treasureBase = Zorel::Sprite(system3Path + "hatenabase.png");
    treasureSwirl = Zorel::Sprite(system3Path + "hatenauzu.png");
    sparkleImage = Zorel::Sprite(system3Path + "hatenakira.png");
    birdImage = Zorel::Sprite(system3Path + "bird.png");
    shootingFloor = Zorel::Sprite(system3Path + "shageki.png");
    for (int i = 0; i < 5; ++i)
        damageFloors[static_cast<size_t>(i)] = Zorel::Sprite(Zorel::String("%sd%d.png", system3Path.c_str(), i));
}

void CMap::loadFinalPictures() {
    for (int i = 0; i < finalPictureCount; ++i)
        finalPictures[static_cast<size_t>(i)] = Zorel::Sprite(system3Path + Zorel::String("final%d.png", i));
    nightSky = Zorel::Sprite(back1280Path + "sky015_dark2.png");
}

void CMap::clearParticles() {
    weatherParticles.fill({});
    sparkles.fill({});
}

// ---- Animation --------------------------------------------------------------

void CMap::update() {
    if (hasOption(MapOption::Final)) {
        // The story variable gates only the spawning. Particles already in the air keep moving and
        // age out after it changes.
        if (frameCounter % 5 == 0 && gameVar(numberOf(GameVar::FinalStageWeather)) == 1) {
            spawnDriftParticle();
            // One picture and seven sparkles every 5 frames, living 150 and 128 frames, come to
            // roughly 210 slots in use at once. When the table is full, new ones are dropped.
            for (int i = 0; i < 7; ++i) spawnFallParticle();
        }
        for (WeatherParticle& p : weatherParticles) {
            if (!p.active) continue;
            // Screen y grows downwards, so 90 degrees is straight down. The age limits here and
            // below must match the fade-outs in drawWeatherParticles.
            if (p.kind == fallingSparkle) {
                p.x += std::cos(radians(p.angle)) * p.velocity;
                p.y += std::sin(radians(p.angle)) * p.velocity;
                if (++p.age >= 128) p.active = false;
            } else {
                p.x += p.velocity;
                if (++p.age >= 150) p.active = false;
            }
        }
    }
    // Runs on every stage, not just the final one. A sparkle every 6 frames with a life of 120
    // keeps about 20 alive.
    if (frameCounter % 6 == 0) spawnSparkle();
    for (SparkleParticle& p : sparkles) {
        if (!p.active) continue;
        p.x += std::cos(radians(p.angle)) * p.speed;
        p.y += std::sin(radians(p.angle)) * p.speed;
        if (++p.age >= 120) p.active = false;
    }
    // Advanced after both spawn tests, so they see the same frame number. The stage animation, the
    // pulse and the rotations are timed by it too.
    ++frameCounter;
    if (countdown > 0) --countdown;
}

namespace {

// Scans from the front and returns a pointer into the table itself, or null when every slot is
// active. The slot still holds its old values, so the spawners reset it before filling it.
template <class Table>
auto* firstFreeSlot(Table& table) {
    for (auto& slot : table)
        if (!slot.active) return &slot;
    return static_cast<typename Table::value_type*>(nullptr);
}

}  // namespace

void CMap::spawnDriftParticle() {
    WeatherParticle* p = firstFreeSlot(weatherParticles);
    if (!p) {
        Zorel::String("New Effect Error").logInfo();
        return;
    }
    *p = {};
    p->active = true;
    p->x = static_cast<float>(random(1985));
    p->y = static_cast<float>(random(1985));
    p->scale = static_cast<float>(random(81) + 20) / 100.0f;
    // Small pictures drift more slowly, which gives depth: a scale of 0.5 moves 1 pixel a frame,
    // about 150 pixels in a lifetime.
    p->velocity = 2 * p->scale;
    p->kind = random(finalPictureCount);
}

void CMap::spawnFallParticle() {
    WeatherParticle* p = firstFreeSlot(weatherParticles);
    if (!p) {
        Zorel::String("New Effect Error").logInfo();
        return;
    }
    *p = {};
    p->active = true;
    p->x = static_cast<float>(random(1985));
    // Starts between -640 and 1344, so part of the sparkles begin above the map and fall into it.
    p->y = static_cast<float>(random(1985) - 640);
    p->scale = static_cast<float>(random(101) + 50) / 100.0f;
    p->velocity = static_cast<float>(random(401) + 200) / 100.0f;
    // The fall swings between 45 and 135 degrees over 2160 frames.
    p->angle = std::sin(radians(static_cast<float>(frameCounter / 6))) * 45.0f + 90.0f;
    p->kind = fallingSparkle;
}

// Positions are offsets from a cell's centre, not map pixels, because drawHiddenTreasure replays
// this one set on every treasure cell. A full table skips the spawn without logging.
void CMap::spawnSparkle() {
    SparkleParticle* p = firstFreeSlot(sparkles);
    if (!p) return;
    *p = {};
    p->active = true;
    int x = random(33) - 16;
    p->x = static_cast<float>(x);
    p->y = static_cast<float>(random(9));
    // Straight up, tilted outwards by up to 1.5 degrees per pixel of offset.
    int tilt = random(1 + static_cast<int>(15.0f * std::fabs(static_cast<float>(x))));
    // The tilt is in tenths of a degree and 270 points up. For x = 8 it is 0 to 120, giving 270 to
    // 282 degrees; for x = -8 the angle is 258 to 270, so sparkles spread away from the centre.
    p->angle = 270.0f + static_cast<float>((x >= 0 ? 1 : -1) * tilt) / 10.0f;
    p->spin = static_cast<float>(random(360));
    p->speed = 0.75f;
}

// ---- Drawing ----------------------------------------------------------------

// The stage picture's frame: the second picture by story state, or the
// frame of an animated stage.
int CMap::stageFrame() const {
    const WarScene& scene = warScene();
    int k = 0;
    if (((mapNo == 23 || mapNo == 24) && gameVar(numberOf(GameVar::SecondStagePicture)) == 1) ||
        (mapNo == 26 && scene.getTurn() % 2 != 0) || (mapNo == 31 && gameVar(numberOf(GameVar::MagmaCooled)) == 0) ||
        (hasOption(MapOption::Grass) && gameVar(numberOf(GameVar::GrassFire)) == 1))
        k = 1;
    // An animated stage overrides the story choice above. Each frame lasts 20 ticks: with anime =
    // 3, tick 50 shows frame 2 and tick 65 is back at frame 0.
    if (anime != 0) k = (frameCounter / 20) % anime;
    return k;
}

void CMap::drawStagePicture(float camX, float camY) {
    const int k = stageFrame();
    // An animation longer than the four stage pictures shows nothing past them.
    Zorel::Sprite stageImage =
        k >= 0 && k < static_cast<int>(stageImages.size()) ? stageImages[static_cast<size_t>(k)] : Zorel::Sprite();

    platform::SetCullMode(1);
    // The picture starts 384 pixels, six cells, left of and above cell (0, 0), leaving a margin
    // around the grid.
    float backX = viewCentreX - camX - 384, backY = viewCentreY - camY - 384;
    // With "overanime" set, frame 0 stays as the base and the current frame goes on top of it.
    // This test comes before the Final one, so it would replace the night sky.
    if (gameDatabase().map.get(mapNo, "overanime").toInt() == 1) {
        stageImages[0].drawF(backX, backY, 1.0f, 0.0f, false);
        if (k != 0) stageImage.drawF(backX, backY, 1.0f, 0.0f, false);
    } else if (hasOption(MapOption::Final)) {
        // Drawn at a fixed screen position, so the sky does not scroll with the camera.
        nightSky.draw(0, 0, 1.0f, 0.0f, false);
    } else {
        stageImage.drawF(backX, backY, 1.0f, 0.0f, false);
    }
    platform::SetCullMode(0);
}

void CMap::drawWeatherParticles(float camX, float camY) {
    for (const WeatherParticle& p : weatherParticles) {
        if (!p.active) continue;
        int sx = static_cast<int>(p.x + viewCentreX - camX), sy = static_cast<int>(p.y + viewCentreY - camY);
        if (p.kind == fallingSparkle) {
            // Fades in over 32 frames, holds 255, then falls from 255 at age 96 to 7 at age 127,
            // the last age drawn.
            int opacity = p.age < 32 ? p.age * 8 : p.age >= 96 ? 1023 - p.age * 8 : 255;
            platform::SetBlendMode(17, opacity);
            sparkleImage.drawRota(sx, sy, p.scale, radians(static_cast<float>(p.age * 6)), false);
        } else if (p.kind >= 0 && p.kind < finalPictureCount) {
            // Same shape with a peak of 128: age 118 gives 32 * 4 = 128 and age 149 gives 4.
            int opacity = p.age < 32 ? p.age * 4 : p.age >= 118 ? (150 - p.age) * 4 : 128;
            platform::SetBlendMode(17, opacity);
            finalPictures[static_cast<size_t>(p.kind)].drawRota(sx, sy, p.scale, 0.0f, false);
        }
    }
}

void CMap::drawHiddenTreasure(int cx, int cy) {
    normalBlend();
    treasureBase.drawRota(cx, cy, 1.0f, 0.0f, false);
    treasureSwirl.drawRota(cx, cy, 1.0f, radians(static_cast<float>(frameCounter * 3)), false);
    for (const SparkleParticle& p : sparkles) {
        if (!p.active) continue;
        // At age 104 this is 1919 - 1664 = 255 and at 119 it is 15, which fits the 120-frame life
        // set in update.
        int opacity = p.age < 16 ? p.age * 16 : p.age >= 104 ? 1919 - p.age * 16 : 255;
        platform::SetBlendMode(17, opacity);
        sparkleImage.drawRota(cx + static_cast<int>(p.x), cy + static_cast<int>(p.y), 1.0f,
                              radians(static_cast<float>(frameCounter * 6) + p.spin), false);
    }
}

// The decorations of one cell at screen position (sx, sy), in drawing order.
void CMap::drawCellDecorations(int x, int y, int sx, int sy, bool finalStage) {
    const int white = platform::GetColor(255, 255, 255);
    const int green = platform::GetColor(0, 255, 0);
    std::uint32_t t = tileIds[cellIndex(x, y)];
    int cx = sx + 32, cy = sy + 32;
    if (finalStage && pulsesOnFinalStage(t)) {
        // Swings between 64 and 192 around 128, one full pulse every 360 frames.
        platform::SetBlendMode(17,
                               static_cast<int>(std::sin(radians(static_cast<float>(frameCounter))) * 64.0f + 128.0f));
        platform::DrawRect(sx, sy, sx + 64, sy + 64, white, 1);
    }
    if (t == TerrainId::Kaihuku) {
        platform::SetBlendMode(17, 128);
        healFloor.drawRota(cx, cy, 0.125f, 0.0f, false);
    }
    if (isHiddenTreasure(t)) drawHiddenTreasure(cx, cy);
    if (t == TerrainId::Venom) {
        platform::SetBlendMode(17, 128);
        // Venom terrain borrows overlay picture 10, the same one a cell of overlay kind 10 shows.
        overlayImages[10].draw(sx, sy, 1.0f, 0.0f, false);
    }
    const Zorel::Sprite* floor = nullptr;
    if (t == TerrainId::Bird) floor = &birdImage;
    if (t == TerrainId::Shoot) floor = &shootingFloor;
    if (t == TerrainId::Toutatu) floor = &goalFloor;
    // Relies on the five Damext ids being consecutive and in image order: Damext3 picks
    // damageFloors[2].
    if (t >= TerrainId::Damext1 && t <= TerrainId::Damext5) floor = &damageFloors[t - TerrainId::Damext1];
    if (t >= TerrainId::Move1a && t <= TerrainId::Move8b) floor = &warpFloor;
    if (floor) {
        normalBlend();
        floor->draw(sx, sy, 1.0f, 0.0f, false);
    }
    // The barrier is an 8-pixel green band across the middle of the cell, shown until two switches
    // are broken.
    if (t == TerrainId::Baria && gameVar(numberOf(GameVar::BarrierSwitchesBroken)) < 2) {
        platform::SetBlendMode(17, 128);
        platform::DrawRect(sx, sy + 28, sx + 64, sy + 36, green, 1);
    }
    int overlay = overlayKinds[cellIndex(x, y)];
    // A kind outside 0 to 11, such as a negative one, draws nothing. The overlay comes last so
    // that it tints whatever the terrain drew.
    if (overlay >= 0 && overlay < overlayImageCount) {
        platform::SetBlendMode(17, 128);
        overlayImages[static_cast<size_t>(overlay)].draw(sx, sy, 1.0f, 0.0f, false);
    }
}

void CMap::draw() {
    const WarScene& scene = warScene();
    float camX = scene.cameraX(), camY = scene.cameraY();
    const bool finalStage = hasOption(MapOption::Final);
    drawStagePicture(camX, camY);
    // Comes before the cells, so the drifting pictures stay behind the decorations.
    if (finalStage) drawWeatherParticles(camX, camY);
    normalBlend();
    for (int x = 0; x < gridSize; ++x) {
        for (int y = 0; y < gridSize; ++y) {
            int sx = static_cast<int>(viewCentreX - camX + 64.0f * static_cast<float>(x));
            int sy = static_cast<int>(viewCentreY - camY + 64.0f * static_cast<float>(y));
            drawCellDecorations(x, y, sx, sy, finalStage);
        }
    }
    // The last cell may have left a translucent mode set.
    normalBlend();
}

void CMap::drawGrid() {
    Zorel::GameServices& game = Zorel::gameServices();
    int colour = game.setting("gridColor") != 0 ? platform::GetColor(0, 0, 0) : platform::GetColor(255, 255, 255);
    const WarScene& scene = warScene();
    float x0 = viewCentreX - scene.cameraX(), y0 = viewCentreY - scene.cameraY();
    // Uses the stage's own width and height in cells, whereas draw walks the full gridSize square.
    float right = x0 + 64.0f * static_cast<float>(width), bottom = y0 + 64.0f * static_cast<float>(height);
    auto line = [&](float x1, float y1, float x2, float y2, int thickness) {
        platform::DrawLineSegment(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                                  static_cast<int>(y2), colour, thickness);
    };
    platform::SetBlendMode(17, game.setting("gridAlpha"));
    // Inner lines only: a width of 20 gives 19 of them. The outer edges are drawn separately
    // below.
    for (int i = 1; i < width; ++i)
        line(x0 + 64.0f * static_cast<float>(i), y0, x0 + 64.0f * static_cast<float>(i), bottom, 1);
    for (int j = 1; j < height; ++j)
        line(x0, y0 + 64.0f * static_cast<float>(j), right, y0 + 64.0f * static_cast<float>(j), 1);
    normalBlend();
    // The border has a fixed opacity, so the stage's edge still shows when the gridAlpha setting
    // is 0.
    platform::SetBlendMode(17, 128);
    line(x0, y0, x0, bottom, 2);
    line(x0, y0, right, y0, 2);
    line(right, y0, right, bottom, 2);
    line(x0, bottom, right, bottom, 2);
    normalBlend();
}

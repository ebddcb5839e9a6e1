// The fight's data cells: the input's lines are chara.csv "battlersep",
// "battler" and "script" of a unit and map.csv "horizon" of its map, then
// bytes that pick the actor's motion image, blink timer and side. The unit
// is built (its actor cuts its frames), placed, and drawn alone and in a
// started fight. Nothing may crash; the actor never holds more than its 32
// frames and stands where its side puts it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "database/database.h"
#include "engine/log.h"
#include "fuzz/support/fuzz.h"
#include "units/battler.h"
#include "units/chara.h"
#include "tests/support/local_war_scene.h"
#include "tests/support/quiet_fight_war.h"

namespace {

// One CSV cell: no separators, quotes or line ends.
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) out += (c == ',' || c == '"' || c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    Zorel::logSettings().enabled = false;
    std::string text(Zorel::fuzz::textOf(data, size));
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < 4) {
        size_t end = text.find('\n', start);
        lines.push_back(cell(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) {
            start = text.size();
            break;
        }
        start = end + 1;
    }
    lines.resize(4);
    std::string tail = start < text.size() ? text.substr(start) : std::string();
    auto byteAt = [&tail](size_t i) { return i < tail.size() ? static_cast<uint8_t>(tail[i]) : uint8_t(0); };

    Zorel::fuzz::writeFile(
        "chara.csv", "no,name,id,hp,battlersep,battler,script,noanime\n-1,None,None,1,,,,0\n0,A,Fuzz,10," + lines[0] +
                         "," + lines[1] + "," + lines[2] + ",0\n");
    gameDatabase().chara.load("chara.csv");

    // The units read the game variables through the war scene.
    static LocalWarScene scene;
    setWarScene(&scene);
    static testsupport::QuietFightWar war;
    war.horizonValue = Zorel::String(lines[3].c_str()).toInt();
    static CBattle battle(&war);

    int side = byteAt(0) % 3;
    CChara unit(0, 1, 1, 1, side);
    CChara other(0, 1, 2, 1, side == 1 ? 0 : 1);
    CBattler& actor = *unit.battler;
    if (actor.frames.size() != 32) std::abort();
    float expected = side == 1 ? 1080.0f : 200.0f;
    if (actor.x != expected || actor.y != 480.0f) std::abort();
    actor.motion = static_cast<int8_t>(byteAt(1));
    actor.blinkTimer = static_cast<int8_t>(byteAt(2));
    unit.setHp(byteAt(3) % 2);
    actor.trailOn = byteAt(4) & 1;
    actor.update();
    actor.draw();

    FightSupport none;
    battle.start(&unit, {&other}, &none, -1, {.noCounter = true});
    battle.sequenceFrames = 1 + byteAt(5);
    battle.totalFrames = byteAt(6);
    battle.update();
    battle.draw();
    battle.drawOverlay();
    battle.stop();
    return 0;
}

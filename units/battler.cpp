/*
 * Runs and draws a unit's actor in the side-view fight. init cuts the sprite sheet into frames,
 * and resetForSide places the actor and derives the script object name, without which playMotion
 * starts nothing. playMotion binds a motion function to a thread, update calls that thread while
 * it runs, and draw shows the frame whose index is in motion. The script hosts are shared by all
 * actors and keyed by file name, so they have to be loaded before a motion can start.
 */
#include "units/battler.h"

#include "engine/game_vars.h"
#include "database/database.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "engine/image_cache.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "script/host.h"
#include "script/values/base.h"
#include "script/values/string.h"
#include "units/chara.h"

std::function<int(const CChara*)> CBattler::slotLookup;
std::map<Zorel::String, std::unique_ptr<Zorel::psl>> CBattler::scriptHosts;

namespace {

// Trail entries run from new to old, so this order draws the oldest and faintest afterimage first
// and lets newer ones cover it. The highest index must stay below battlerTrailLength.
constexpr int trailEntries[4] = {15, 11, 7, 3};
constexpr int trailAlphas[4] = {15, 75, 135, 195};

void logDev(const Zorel::String& line) {
    if (gameEnv && gameEnv->dev) line.logInfo();
}

}  // namespace

Zorel::String CChara::battlerImageName(int variant) const {
    const char* column = "battler";
    // This string is declared outside the if because column points into its buffer and is still
    // read after the block.
    Zorel::String numbered;
    if (variant != 0) {
        numbered = Zorel::String("battler%d", variant);
        column = numbered.c_str();
    }
    return gameDatabase().chara.get(charaId, column);
}

Zorel::String CChara::motionScriptName() const {
    Zorel::String name = gameDatabase().chara.get(charaId, "script");
    if (!name.empty()) return name;
    Zorel::String id = gameDatabase().chara.get(charaId, "id");
    return id + ".psl";
}

Zorel::String motionObjectName(const Zorel::String& scriptName) {
    std::vector<Zorel::String> pieces = scriptName.split(".");
    // A name that is empty or starts with a dot gives an empty object name, which playMotion
    // treats as no object.
    Zorel::String base = scriptName.empty() || scriptName[0] == '.' || pieces.empty() ? Zorel::String() : pieces[0];
    return Zorel::capitalize(base);
}

CBattler::CBattler(CChara* owner, bool enemy) : owner(owner), enemy(enemy) {}

CBattler::~CBattler() = default;

void CBattler::init() {
    // The frames are emptied before any early return, so a unit without a usable sheet keeps no
    // old pictures and draw skips it.
    frames.fill({});
    frameHeight = 0;
    if (!owner) return;
    int id = owner->charaId;
    Zorel::GameServices& services = Zorel::gameServices();
    bool alternative = (id == 1 && services.var(numberOf(GameVar::AltLookChara1)) != 0) ||
                       (id == 0 && services.var(numberOf(GameVar::AltLookChara0)) != 0) ||
                       (id == altLookChara && services.var(numberOf(GameVar::AltLookAltChara)) != 0);
    int variant = alternative ? 2 : 0;
    Zorel::String sep = gameDatabase().chara.get(id, "battlersep");
    if (sep.empty()) return;
    std::vector<Zorel::String> parts = sep.split("|");
    // A missing part reads as 0, so a short text such as "8|4|48" gets a height of 0 and is turned
    // away by the check below.
    auto part = [&parts](size_t i) { return i < parts.size() ? parts[i].toInt() : 0; };
    int nx = part(0);
    int ny = part(1);
    int w = part(2);
    int h = part(3);
    if (nx <= 0 || ny <= 0 || w <= 0 || h <= 0) {
        logDev(Zorel::String("battlersep \"%s\" of chara %d gives no frames", sep.c_str(), id));
        return;
    }
    // Sheets of more than 32 frames keep their first 32.
    long long cells = static_cast<long long>(nx) * ny;
    // The count may not pass the size of the frames array. A sheet of 8 by 5 has 40 cells and is
    // cut to 32, while nx and ny still describe the whole sheet.
    int count = cells > battlerFrameCount ? battlerFrameCount : static_cast<int>(cells);
    getDivSprites(frames.data(), battlerPath + owner->battlerImageName(variant), count, nx, ny, w, h);
    updateSpriteSize();
}

void CBattler::updateSpriteSize() {
    if (frames[0].empty()) return;
    int w = 0;
    int h = 0;
    // A result of 0 means the size was read; otherwise the first frame keeps the size it had.
    if (platform::GetGraphDimensions(frames[0].getHandle(), &w, &h) == 0) {
        frames[0].width = w;
        frames[0].height = h;
    }
    frameHeight = frames[0].height;
}

void CBattler::resetForSide(int side) {
    int unitSide = owner ? owner->side : 0;
    // With -1, side 1 stands unmirrored at x 1080 and the other sides stand mirrored at 200. An
    // explicit side ignores the unit: 0 goes right, the rest go left.
    mirrored = side == -1 ? unitSide != 1 : side != 0;
    motion = 0;
    x = mirrored ? 200.0f : 1080.0f;
    y = 480.0f;
    blinkTimer = 0;
    stateIconTimer = 0;
    trailOn = false;
    scriptObjectName = owner ? motionObjectName(owner->motionScriptName()) : Zorel::String();
    // Filling the trail with the new position keeps afterimages from stretching back to where the
    // actor stood before.
    trail.fill({static_cast<int>(x), static_cast<int>(y)});
}

void CBattler::playMotion(const Zorel::String& name, int arg1, int arg2) {
    if (slotLookup) {
        int slot = slotLookup(owner);
        if (slot >= 0) slotIndex = slot;
    }
    // The arguments are stored because playMotion itself does not call the thread; update passes
    // them along on each call.
    motionArg1 = arg1;
    motionArg2 = arg2;
    // A running motion is dropped whatever follows.
    motionThread = PSL::variable();
    Zorel::String file = owner ? owner->motionScriptName() : Zorel::String();
    auto host = scriptHosts.find(file);
    if (host == scriptHosts.end() || !host->second) {
        logDev(Zorel::String("motion %s: script \"%s\" is not loaded", name.c_str(), file.c_str()));
        return;
    }
    // Only a member of the unit's own motion object runs; the global object
    // itself is never started.
    PSL::variable global = host->second->vm.global;
    PSL::variable::string objectKey(scriptObjectName.c_str());
    PSL::variable::string memberKey(name.c_str());
    if (scriptObjectName.empty() || !global.value()->hasMember(objectKey)) {
        logDev(Zorel::String("motion %s: no object %s", name.c_str(), scriptObjectName.c_str()));
        return;
    }
    PSL::variable object = global[scriptObjectName.c_str()];
    if (!object.value()->hasMember(memberKey)) {
        logDev(Zorel::String("motion %s: %s has no such function", name.c_str(), scriptObjectName.c_str()));
        return;
    }
    PSL::variable function = object[name.c_str()];
    PSL::variable thread = host->second->newThread();
    PSL::substituteInto(thread.cell(), function.cell());
    motionThread = thread;
}

bool CBattler::isMotionRunning() const {
    // The type is tested first because motionThread holds an empty variable until a motion starts
    // and after one is dropped.
    return motionThread.type() == PSL::TypeCode::Thread && motionThread.value()->toBool();
}

void CBattler::update() {
    if (isMotionRunning()) {
        // The call may start another motion on this actor: keep the thread
        // alive until it returns.
        PSL::variable thread = motionThread;
        thread(PSL::variable(slotIndex), PSL::variable(motionArg1), PSL::variable(motionArg2));
    }
    if (blinkTimer > 0) --blinkTimer;
    if (stateIconTimer > 0) --stateIconTimer;
    // Copying from the end backwards moves each point one place without overwriting one still to
    // be copied. The newest point is taken before step(), so it lies one step behind the drawn
    // position and entry 3 lies four behind.
    for (int i = battlerTrailLength - 1; i > 0; --i) trail[static_cast<size_t>(i)] = trail[static_cast<size_t>(i - 1)];
    trail[0] = {static_cast<int>(x), static_cast<int>(y)};
    step();
}

void CBattler::draw() {
    // A fallen unit stays visible while its blink timer runs and disappears once it reaches 0.
    if (owner && owner->hp <= 0 && blinkTimer <= 0) return;
    // Blinking hides the actor for two frames and shows it for two: timer values 2 and 3 are
    // hidden, 4 and 5 visible, and 0 is visible.
    if ((blinkTimer / 2) % 2 != 0) return;
    int h = frames[0].height;
    auto drawFrame = [this, h](int index, float px, float py) {
        if (index < 0 || index >= battlerFrameCount) return;
        const Zorel::Sprite& frame = frames[static_cast<size_t>(index)];
        if (frame.empty()) return;
        // The sprite is doubled in size about its centre, so subtracting one frame height keeps
        // its lower edge at py + 80. For a height of 48 the centre is py + 32, and 48 more pixels
        // reach py + 80.
        platform::DrawGraphRotatedF(px, py + 80.0f - static_cast<float>(h), 2.0, 0.0, frame.getHandle(), 1,
                                    mirrored ? 1 : 0);
    };
    platform::SetSamplingFilter(0);
    if (trailOn) {
        for (int k = 0; k < 4; ++k) {
            const TrailPoint& p = trail[static_cast<size_t>(trailEntries[k])];
            platform::SetBlendMode(17, trailAlphas[k]);
            drawFrame(motion, static_cast<float>(p.x), static_cast<float>(p.y));
        }
    }
    // Full opacity has to return after the afterimages, or the actor would take on the alpha of
    // the last one.
    platform::SetBlendMode(17, 255);
    drawFrame(motion, x, y);
    platform::SetSamplingFilter(1);
}

void CBattler::loadScripts() {
    for (const Zorel::String& file : Zorel::listFiles(battlerPath + "*.psl", false)) {
        auto host = std::make_unique<Zorel::psl>();
        host->load(battlerPath + file);
        // The key is the listed name without the folder, which is what playMotion looks up through
        // motionScriptName.
        scriptHosts[file] = std::move(host);
    }
}

void CBattler::clearScripts() { scriptHosts.clear(); }

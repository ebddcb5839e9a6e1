// The fight scene object, its pictures, and the start of a strike sequence.
#include <algorithm>
#include <cstdlib>

#include "battle/battle.h"
#include "database/database.h"
#include "database/skills.h"
#include "engine/constants.h"
#include "engine/file.h"
#include "engine/game_services.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/time.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

constexpr int stageWidth = 1280;
constexpr int stageHeight = 720;

bool isStrikeKind(int skill) {
    SkillKind kind = skillKindOf(skill);
    return kind == SkillKind::Attack || kind == SkillKind::Magic;
}

bool stateRuns(const CChara& unit, State state) { return unit.stateTurns(numberOf(state)) > 0; }

// An empty slot counts as false here, so a missing opponent does not push the fight into the quick
// display.
bool noAnime(const CChara* unit) { return unit && gameDatabase().chara.get(unit->charaId, "noanime").toInt() != 0; }

// Distance in steps along the grid, without diagonals: from (2, 3) to (4, 2) it is 2 + 1 = 3.
int cellDistance(const CChara& a, const CChara& b) {
    return std::abs(a.tileX() - b.tileX()) + std::abs(a.tileY() - b.tileY());
}

Zorel::Sprite loadPicture(const Zorel::String& path) { return Zorel::Sprite(path); }

}  // namespace

// Eleven item numbers followed by five zeros. giveKillRewards draws an index from 0 to 15, so the
// table must keep sixteen entries as long as that range stands.
const std::array<int, 16> fightRewardItems = {8001, 8002, 8004, 8006, 8009, 8010, 8011, 8012,
                                              8013, 8014, 8016, 0,    0,    0,    0,    0};

// Directions run 0 = +x, 1 = +y, 2 = -x, 3 = -y, and another value leaves the point alone. A
// negative n steps backwards, which updateApproach uses to find the tile behind a unit.
void stepDirection(int& x, int& y, int n, int direction) {
    switch (direction) {
    case 0:
        x += n;
        break;
    case 1:
        y += n;
        break;
    case 2:
        x -= n;
        break;
    case 3:
        y -= n;
        break;
    default:
        break;
    }
}

// wipeMask and sideShadow are raw graph handles that the destructor has to release; the other
// pictures are held by Sprite objects.
CBattle::CBattle(FightWar* war) : war(war) {
    skillBanner = loadPicture(system3Path + "skillback.png");
    wipeMask = platform::LoadBlendMaskGraph((transitionPath + "swim.png").c_str());
    sideShadow = platform::LoadGraph((transitionPath + "sideshadow.png").c_str());
    horizons[0] = loadPicture(back1280Path + "../horizon.png");
    horizons[1] = loadPicture(system3Path + "horizon2.png");
    horizons[2] = loadPicture(system3Path + "horizon3.png");
    black = loadPicture(transitionPath + "black.png");
    // The fight is composed at the logical screen size whatever the window,
    // so a resized window changes nothing.
    stage = Zorel::Sprite(stageWidth, stageHeight, false);
    cutinBack = loadPicture(system2Path + "cutinback.png");
    random.seed(static_cast<uint32_t>(platform::GetMillisecondTimer()));
}

CBattle::~CBattle() {
    // -1 marks a handle that holds no graph, so it is not passed to DeleteGraph.
    if (wipeMask != -1) platform::DeleteGraph(wipeMask);
    if (sideShadow != -1) platform::DeleteGraph(sideShadow);
}

void CBattle::setBackgroundBase(const Zorel::String& name) { backgroundBase = loadPicture(back1280Path + name); }

void CBattle::setBackground(const Zorel::String& name) { background = loadPicture(back1280Path + name); }

int CBattle::slotOf(const CChara* unit) const {
    // Empty slots hold null, so without this check a null unit would match the first empty slot
    // instead of giving -1.
    if (!unit) return -1;
    for (int i = 0; i < fighterSlotCount; ++i)
        if (fighters[static_cast<size_t>(i)] == unit) return i;
    return -1;
}

// Drops the fight on the spot: queued after-effects are discarded without being run, and endFight
// is not called, so no emotion is given and the war gets no onBattleEnd.
void CBattle::stop() {
    active = false;
    phase = 0;
    sequenceFrames = 0;
    totalFrames = 0;
    endTimer = 0;
    targets.clear();
    afterEffects.clear();
    fighters.fill(nullptr);
}

// Needs cutinType and quick to be settled first, which is why start calls chooseCutin after
// chooseQuickDisplay. On an early return, and for the second picture in types 3 and 6, whatever
// was loaded before stays in place.
void CBattle::loadCutins(CChara* unit) {
    Zorel::String name0 = unit->cutinName(0);
    if (cutinType <= 0 || name0.empty() || quick) return;
    // Loaded at once, and loading stays synchronous afterwards.
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    auto load = [](const Zorel::String& name) { return Zorel::Sprite(system2Path + name); };
    switch (cutinType) {
    case 1:
    case 2:
    case 5:
        cutinPictures[0] = load(name0);
        cutinPictures[1] = load(unit->cutinName(1));
        break;
    case 3:
    case 6:
        cutinPictures[0] = load(unit->cutinName(2));
        break;
    case 4:
        cutinPictures[0] = load(unit->cutinName(2));
        // Type 4 pairs the striker's picture with that of the partner in slot 2; without a partner
        // the second picture is left as it was.
        if (fighters[2]) cutinPictures[1] = load(fighters[2]->cutinName(2));
        break;
    default:
        break;
    }
}

// Seats the units by side, not by role: a side 1 striker takes slot 1 and its single target slot
// 0, while another striker takes slot 0. attackerIndex records which of the two is striking, and
// the rest of the fight finds both through it.
void CBattle::fillSlots(CChara* strikerUnit, std::vector<CChara*> targetList, const FightSupport* support) {
    targets = std::move(targetList);
    attackerIndex = strikerUnit && strikerUnit->side == 1 ? 1 : 0;
    fighters[static_cast<size_t>(attackerIndex)] = strikerUnit;
    size_t other = static_cast<size_t>(1 - attackerIndex);
    if (targets.empty()) {
        fighters[other] = nullptr;
    } else if (targets.size() == 1) {
        fighters[other] = targets.front();
        multiTarget = false;
    } else {
        // With several targets the opposite slot starts empty; updateNextTarget seats them there
        // one after another.
        fighters[other] = nullptr;
        multiTarget = true;
    }
    // A default FightSupport is used when none is given, so slots 2 to 4 are overwritten and do
    // not keep the units of the sequence before.
    FightSupport none;
    const FightSupport& s = support ? *support : none;
    fighters[2] = s.partner;
    fighters[3] = s.couplingCounter;
    fighters[4] = s.assist;
}

void CBattle::placeActors(int skillNo, bool counterSequence) {
    for (int i = 0; i < 2; ++i) {
        CChara* unit = fighters[static_cast<size_t>(i)];
        if (!unit || !unit->battler) continue;
        unit->battler->resetForSide(i == 0 ? -1 : 0);
        // A counter follows on from a sequence whose two fighters are already on stage, so their
        // entrance position and "Init" motion are skipped.
        if (counterSequence) continue;
        // The stage is 1280 wide, so -80 and 1360 both lie 80 beyond its edges and the fighters
        // start out of view.
        unit->battler->x = i == 0 ? -80.0f : 1360.0f;
        unit->battler->y = 480.0f;
        unit->battler->playMotion("Init", 0, 0);
    }
    if (CChara* partner = fighters[2]; partner && partner->battler) {
        partner->battler->resetForSide(-1);
        if (skillNo != -1) {
            partner->battler->x = partner->side == 0 ? -80.0f : 1360.0f;
            partner->battler->y = 420.0f;
            partner->battler->playMotion("CSInit", 0, 0);
        }
    }
    if (CChara* guard = fighters[3]; guard && guard->battler) {
        guard->battler->x = guard->side == 0 ? -120.0f : 1400.0f;
        guard->battler->y = 480.0f;
    }
    if (CChara* assist = fighters[4]; assist && assist->battler) {
        assist->battler->resetForSide(-1);
        assist->battler->x = -120.0f;
        assist->battler->y = 480.0f;
    }
}

// Works in two steps: one StateClear among slots 0 to 3 clears the temporary states of those four,
// then the two main fighters act on each other. The assist in slot 4 takes no part.
void CBattle::clearOrCopyStates() {
    bool clear = false;
    for (int i = 0; i < 4; ++i)
        if (fighters[static_cast<size_t>(i)] && fighters[static_cast<size_t>(i)]->has(Ability::StateClear))
            clear = true;
    if (clear)
        for (int i = 0; i < 4; ++i)
            if (fighters[static_cast<size_t>(i)]) fighters[static_cast<size_t>(i)]->clearTemporaryStates();
    // A fight with several targets has one main slot empty at this point, so the clearing and
    // copying between opponents is skipped.
    if (!fighters[0] || !fighters[1]) return;
    // Slot 0 goes first, so slot 1 then reads a slot 0 that may already carry copied states. A
    // unit with both abilities clears its foe before copying and gets just what that clearing
    // left.
    for (int pair = 0; pair < 2; ++pair) {
        CChara* a = fighters[static_cast<size_t>(pair)];
        CChara* b = fighters[static_cast<size_t>(1 - pair)];
        if (a->has(Ability::StateEnemyClear)) b->clearTemporaryStates();
        if (a->has(Ability::StateCopy)) {
            // Every state slot the unit has, 0..191.
            for (int id = 0; id < stateSlotCount; ++id) {
                int turns = b->stateTurns(id);
                if (turns > 0) a->addState(id, turns, b->stateValue(id));
            }
        }
    }
}

void CBattle::resetSequenceValues(int skillNo, const ExchangeAnswer& answer) {
    skill = skillNo;
    counterSkill = answer.counterSkill;
    noCounter = answer.noCounter;
    isCounter = answer.isCounter;
    // A counter continues the same exchange: totalFrames keeps running, and the counter banner set
    // by aftermathSettle must not be cut off here.
    if (!answer.isCounter) {
        totalFrames = 0;
        counterBannerTimer = 0;
    }
    sequenceFrames = 0;
    waitTimer = 0;
    flashCount = 0;
    endTimer = 0;
    phase = 0;
    targetIndex = 0;
}

// Must follow resetSequenceValues, which sets the skill tested here and zeroes sequenceFrames.
void CBattle::chooseQuickDisplay() {
    SkillKind kind = skillKindOf(skill);
    bool anyNoAnime = std::any_of(targets.begin(), targets.end(), noAnime);
    quick = skill == 601 || kind == SkillKind::Heal || kind == SkillKind::Support ||
            Zorel::gameServices().setting("animeOff") != 0 || anyNoAnime || noAnime(fighters[0]) ||
            noAnime(fighters[1]);
    // updateOpening waits until frame 60, so starting at 28 leaves 32 frames instead of 60. It
    // also jumps past frame 1, on which update plays the battle sound.
    if (quick) sequenceFrames = 28;
}

// Lets the target strike first. It applies to a one-on-one Attack or Magic strike without partner
// or coupling counter, when the target can answer at this distance and has a reason to go first.
void CBattle::checkPreemptiveAnswer() {
    CChara* a = striker();
    CChara* t = target();
    if (multiTarget || isCounter || fighters[2] || fighters[3] || targets.empty() || !a || !t ||
        (fighters[0] && fighters[0]->has(Ability::NoSensei)) || (fighters[1] && fighters[1]->has(Ability::NoSensei)) ||
        !isStrikeKind(skill))
        return;
    int d = cellDistance(*a, *t);
    int low = 0;
    int high = 0;
    // -1 is a plain weapon attack, so the reach comes from the target's weapon; otherwise it comes
    // from the counter skill. With a reach of 1 to 2, a striker 3 tiles away is not pre-empted.
    if (counterSkill == -1) {
        low = gameDatabase().item.get(t->weapon.itemId, "minscope").toInt();
        high = gameDatabase().item.get(t->weapon.itemId, "maxscope").toInt();
    } else {
        low = getSkillScopeMin(counterSkill);
        high = getSkillScopeMax(counterSkill);
    }
    if (d < low || d > high || noCounter || !t->canUseSkill(counterSkill)) return;
    // The First total is a percentage of maximum HP: with 80 maximum HP and a total of 50 the
    // limit is 40, so 40 HP qualifies and 41 does not. ForceHPMax makes the unit count as being at
    // full HP, whatever it has left.
    int hp = t->has(Ability::ForceHPMax) ? t->maxHp() : t->hp;
    bool first = hp <= t->maxHp() * t->total(Ability::First) / 100.0 || stateRuns(*t, State::First) ||
                 (counterSkill != -1 && skillHasEffect(counterSkill, EffectCode::RevFirst));
    if (first) {
        // The units keep their slots and just the roles flip. Swapping the skills as well turns
        // the original attack into the answer, which aftermathSettle may then launch as the
        // counter.
        attackerIndex = 1 - attackerIndex;
        std::swap(skill, counterSkill);
        fighters[4] = nullptr;
    }
}

// Setting 1 turns cut-ins off. Setting 0 also gives one to skills that name none, with a critical
// taking precedence over the special unit. Other settings keep the type from the database.
void CBattle::chooseCutin() {
    CChara* a = striker();
    Zorel::GameServices& services = Zorel::gameServices();
    cutinType = gameDatabase().skill.get(skill, "cutin").toInt();
    if (services.setting("cutinOff") == 1) {
        cutinType = 0;
    } else if (services.setting("cutinOff") == 0 && cutinType == 0 && a) {
        if (firstCritical)
            cutinType = 1;
        else if (a->charaId == 84)
            cutinType = 6;
    }
    if (a) loadCutins(a);
}

// Runs at the start of a counter too, so effects still queued by the first strike would be lost;
// aftermathSettle runs them beforehand.
void CBattle::clearSequenceEffects() {
    afterEffects.clear();
    shake.x = shake.y = shake.z = 0;
    shake.queue.clear();
    assistDone = false;
    followUp = false;
}

// A skill with counted uses costs one use and no MP; others cost MP. The payer is the striker
// after a possible pre-emptive swap, so it pays for the skill it really uses.
void CBattle::payForSequence(CChara* payer) {
    if (isSkillUseCounted(skill)) {
        for (LimitedSkillUse& use : payer->limitedSkillUses)
            if (use.skill == skill) {
                --use.usesLeft;
                break;
            }
        return;
    }
    payer->spendMp(payer->skillMpCost(skill));
    // The one-time MP state is wiped after the cost has been worked out, so it is still in place
    // for this payment. A plain attack does not use it up.
    int once = numberOf(State::UseMPExtOnce);
    if (skill != -1 && payer->stateTurns(once) > 0) payer->states[static_cast<size_t>(once)] = {};
}

// The order matters. The slots come first because the later steps read them, and the pre-emptive
// check comes before the critical, the cut-in and the payment because these depend on who strikes.
void CBattle::start(CChara* strikerUnit, std::vector<CChara*> targetList, const FightSupport* support, int skillNo,
                    const ExchangeAnswer& answer) {
    fillSlots(strikerUnit, std::move(targetList), support);
    placeActors(skillNo, answer.isCounter);
    // Tests skillNo because the skill member still belongs to the previous sequence until
    // resetSequenceValues runs.
    if (isStrikeKind(skillNo)) clearOrCopyStates();
    resetSequenceValues(skillNo, answer);
    chooseQuickDisplay();
    active = true;
    checkPreemptiveAnswer();

    // The striker and target after a pre-emptive answer.
    CChara* a = striker();
    CChara* t = target();
    // Decided once for the first hit, and false without a target. NoCri on the striker or NoRevCri
    // on the target overrides both the skill's Critical effect and an emotion of 100.
    firstCritical = t && a && !a->has(Ability::NoCri) && !t->has(Ability::NoRevCri) &&
                    (skillHasEffect(skill, EffectCode::Critical) || a->emotion == 100);
    chooseCutin();
    if (firstCritical && a && a->battler) a->battler->trailOn = true;
    if (!quick && !isCounter && war && war->fightUsesCompanionTrack()) war->crossFadeToCompanion();
    clearSequenceEffects();
    if (a) payForSequence(a);
}

// ---- What the battler natives reach ---------------------------------------------------

bool CBattle::hasActor(int slot) const {
    if (slot < 0 || slot >= fighterSlotCount) return false;
    CChara* unit = fighters[static_cast<size_t>(slot)];
    return unit && unit->battler;
}

void CBattle::setActorPosition(int slot, float x, float y) {
    if (!hasActor(slot)) return;
    CBattler* actor = fighters[static_cast<size_t>(slot)]->battler;
    actor->x = x;
    actor->y = y;
}

void CBattle::addActorMove(int slot, const Zorel::String& moves, int frames, Zorel::EaseFunction ease) {
    if (hasActor(slot)) fighters[static_cast<size_t>(slot)]->battler->addMoveText(moves, frames, ease);
}

// Gives 0 for a missing actor, which a caller cannot tell from an actor standing at 0.
float CBattle::actorX(int slot) const { return hasActor(slot) ? fighters[static_cast<size_t>(slot)]->battler->x : 0; }

void CBattle::setActorMotion(int slot, int image) {
    if (hasActor(slot)) fighters[static_cast<size_t>(slot)]->battler->motion = image;
}

void CBattle::setActorMirrored(int slot, bool mirrored) {
    if (hasActor(slot)) fighters[static_cast<size_t>(slot)]->battler->mirrored = mirrored;
}

void CBattle::playActorVoice(int slot, const Zorel::String& category) {
    if (hasActor(slot)) playVoice(fighters[static_cast<size_t>(slot)]->voiceId(), category, 0);
}

// Every voice of the fight passes here: a skill without a voice of some kind
// (an empty "voice" or "voice2") plays nothing.
void CBattle::playVoice(int voiceSet, const Zorel::String& category, int delayFrames) {
    if (war && !category.empty()) war->playVoice(voiceSet, category, delayFrames);
}

bool CBattle::isCouplingPlayer() const { return fighters[3] && fighters[3]->side == 0; }

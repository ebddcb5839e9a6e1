// Turning a chosen target cell into a fight: the units in the effect area,
// the partners that join the exchange, the fight scene's start and the
// fight-start map event. Also the cell under a screen point.
#include <algorithm>

#include "database/skills.h"
#include "tactical/war.h"
#include "tactical/war_rules.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

// skill.csv "target" through the skill target table.
enum class SkillTarget : int { Player = 0, Enemy = 1, User = 2, Floor = 3, Chara = 4 };

// Counter skills 1002 + k: a coupling counter with the unit of chara id k.
constexpr int coupleCounterFirst = 1002;
constexpr int coupleCounterLast = 1020;

bool friendHitOn(int skill) {
    int friendHit = numberOf(EffectCode::FriendHit);
    for (const SkillEffect& entry : getSkillEffectList(skill))
        if (entry.code == friendHit) return entry.params[0] > 0;
    return false;
}

}  // namespace

GridCell CWar::screenToCell(int screenX, int screenY) const {
    return WarRules::screenToCell(static_cast<int>(camera.x), static_cast<int>(camera.y), screenX, screenY);
}

CChara* CWar::firstUnitOfChara(int charaId) const {
    for (CChara* unit : units)
        if (unit->charaId == charaId) return unit;
    return nullptr;
}

// Partner k is the first listed unit of the couple skill's k-th character;
// a slot keeps its value when no such unit is on the map.
void CWar::addCoupleSkillPartners(int skill, std::array<CChara*, 3>& partners) const {
    std::vector<int> charas = getSkillCouplePartners(skill);
    for (size_t k = 0; k < charas.size() && k < partners.size(); ++k)
        if (CChara* unit = firstUnitOfChara(charas[k])) partners[k] = unit;
}

void CWar::startAttack(int x, int y) {
    lastTargets.clear();
    CChara* attacker = activeUnit;
    if (!attacker) return;
    int skill = currentSkill;
    auto kind = static_cast<SkillTarget>(getSkillTarget(skill));
    attacker->setLastSkill(skill);
    int cloaking = numberOf(State::Cloaking);
    if (attacker->stateTurns(cloaking) > 0) attacker->states[static_cast<size_t>(cloaking)].turns = 0;
    std::array<CChara*, 3> partners{};

    // A skill that acts on its user or on the floor.
    if (kind == SkillTarget::Floor || kind == SkillTarget::User) {
        clearTargetGrids();
        battle->resetExchange();
        std::vector<CChara*> targets = {attacker};
        if (kind == SkillTarget::Floor)
            attackCell = {x, y};
        else
            lastTargets = {attacker};
        addCoupleSkillPartners(skill, partners);
        battle->start(attacker, targets, partners[0], partners[1], partners[2], skill, {});
        attacker->attacked = true;
        fightSkill = skill;
        setPhase(WarPhase::Battle);
        return;
    }

    int sideFilter = kind == SkillTarget::Player ? attacker->side : (attacker->side != 1 ? 1 : 0);
    bool everySide = kind == SkillTarget::Chara || (!attacker->has(Ability::NoSelfDamage) && friendHitOn(skill));
    bool playerSide =
        (attacker->side == 1 && kind == SkillTarget::Enemy) || (attacker->side != 1 && kind == SkillTarget::Player);
    std::vector<CChara*> targets =
        unitsInScope(scopePattern, x, y, sideFilter, {.everySide = everySide, .playerSide = playerSide});
    if (skillHasEffect(skill, EffectCode::OnlyFly)) {
        int simbolFly = numberOf(State::SimbolFly);
        std::erase_if(targets,
                      [&](const CChara* t) { return t->has(Ability::LostSimbolFly) || t->stateTurns(simbolFly) == 0; });
    }
    if (targets.empty()) return;

    clearTargetGrids();
    CChara* single = targets.size() == 1 ? targets.front() : nullptr;
    int counter = single ? single->counterSkill : -1;
    bool noCounter = single ? single->cannotCounter() : false;
    CChara* coupleCounterPartner = nullptr;
    if (single && !single->cannotCounter() && counter >= coupleCounterFirst && counter <= coupleCounterLast) {
        coupleCounterPartner = firstUnitOfChara(counter - coupleCounterFirst);
        // A coupling counter whose partner is not on the map is an ordinary
        // exchange: a weapon counter where the weapon reaches, else none.
        if (!coupleCounterPartner) {
            counter = -1;
            noCounter = !single->canReachTile(attacker->tileX(), attacker->tileY(), true, -1);
        }
    }
    if (coupleCounterPartner) {
        partners[1] = coupleCounterPartner;
        CChara* p = coupleCounterPartner;
        Zorel::String("%s (%d, %d) [%p] と %s (%d, %d) [%p] によるカップリングカウンター成立", single->name().c_str(),
                      single->tileX(), single->tileY(), static_cast<void*>(single), p->name().c_str(), p->tileX(),
                      p->tileY(), static_cast<void*>(p))
            .logInfo();
        p->emotion = 0;
    } else {
        Zorel::String action = skill == -1 ? Zorel::String("通常攻撃") : getSkillName(skill);
        Zorel::String("%sを開始", action.c_str()).logInfo();
    }
    addCoupleSkillPartners(skill, partners);
    partners[2] = couplePartner;
    couplePartner = nullptr;

    battle->resetExchange();
    battle->start(attacker, targets, partners[0], partners[1], partners[2], skill,
                  {.counterSkill = counter, .noCounter = noCounter});
    attacker->attacked = true;
    fireMapEvent(static_cast<int>(MapEventType::Battle), targets.front()->uid, attacker->charaId, getSkillName(skill),
                 -1, -1);
    setPhase(WarPhase::Battle);
    lastTargets = targets;
}

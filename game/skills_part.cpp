// Skills: the skill records, icons and detail windows; the list menu shows them.
#include "battle/skill.h"
#include "game/wiring.h"
#include "shell/game_env.h"

namespace {

class Skills final : public SkillsPart {
public:
    void create() override {
        auto* skill = new CSkill;
        installSkillMenuView(skill);
        gameEnv->skill = skill;
    }
    void destroy() override {
        if (!gameEnv->skill) return;
        installSkillMenuView(nullptr);
        delete gameEnv->skill;
        gameEnv->skill = nullptr;
    }
};

Skills skills;

}  // namespace

void wireSkills(GameParts& parts) { parts.skills = &skills; }

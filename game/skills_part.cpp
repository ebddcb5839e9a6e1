// Skills: the skill records, icons and detail windows; the list menu shows them.
#include "battle/skill.h"
#include "game/wiring.h"
#include "game/scene_slot.h"

namespace {

class Skills final : public SkillsPart {
public:
    void create() override {
        auto* skill = new CSkill;
        installSkillMenuView(skill);
        scene.fill(skill);
    }
    void destroy() override {
        if (!scene.get()) return;
        installSkillMenuView(nullptr);
        scene.destroy();
    }

private:
    SceneSlot<CSkill> scene{&GameEnv::skill};
};

}  // namespace

std::unique_ptr<SkillsPart> makeSkillsPart() { return std::make_unique<Skills>(); }

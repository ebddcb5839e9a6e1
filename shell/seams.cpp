/*
 * Holds the table of installed game parts, through which callers reach the units, map, battle,
 * story and other scenes. It starts out filled with static default objects: six do nothing, while
 * the title and widgets parts forward to this folder's own code. installSeams rewrites the whole
 * table and puts the default in place of each null, so callers of seams() can use its members
 * without a null test.
 */
#include "shell/seams.h"

#include "shell/banners.h"
#include "shell/config.h"
#include "shell/dialog.h"
#include "shell/title.h"
#include "shell/toast.h"

namespace Zorel {
namespace {

UnitsSeam unitsStandIn;
TacticalSeam tacticalStandIn;
BattleSeam battleStandIn;
BindingsSeam bindingsStandIn;
StorySeam storyStandIn;
SavesSeam savesStandIn;

// The forwarding calls act on whatever gameEnv->title and gameEnv->config hold and do nothing
// while the slot is null. The create and delete methods work on the pointer alone and don't touch
// those slots themselves.
class ShellTitle : public TitleSeam {
public:
    CTitle* createTitle() override { return new CTitle; }
    void deleteTitle(CTitle* title) override { delete title; }
    void updateTitle() override {
        if (gameEnv->title) gameEnv->title->update();
    }
    void drawTitle() override {
        if (gameEnv->title) gameEnv->title->draw();
    }
    void resetTitle() override {
        if (gameEnv->title) gameEnv->title->reset();
    }
    CConfig* createConfig() override { return new CConfig; }
    void deleteConfig(CConfig* config) override { delete config; }
    void openConfig() override {
        if (gameEnv->config) gameEnv->config->open(112, 66);
    }
    bool configActive() override { return gameEnv->config && gameEnv->config->active; }
    void updateConfig() override {
        if (gameEnv->config) gameEnv->config->update();
    }
    void drawConfig() override {
        if (gameEnv->config) gameEnv->config->draw();
    }
    // Only lowers the flag; the options object stays alive and can be opened again.
    void closeConfig() override {
        if (gameEnv->config) gameEnv->config->active = false;
    }
    void fetchBanners() override { fetchTitleBanners(); }
};
ShellTitle titleStandIn;

class ShellWidgets : public WidgetsSeam {
public:
    // The leading :: is needed here and in the methods below: without it the name would find the
    // member itself, and the call would recurse without end.
    void loadDialog() override { ::loadDialog(); }
    void loadSubWindow() override { ::loadSubWindow(); }
    bool dialogOpen() override { return ::dialogOpen; }
    void updateDialog() override { ::updateDialog(); }
    void drawDialog() override { ::drawDialog(); }
    // Neither callback runs, and neither survives.
    void closeDialog() override {
        ::dialogOpen = false;
        dialogCallbacks = {};
    }
    CToast* createToast() override { return new CToast; }
    void deleteToast(CToast* toast) override { delete toast; }
    void updateToast() override {
        if (gameEnv->toast) gameEnv->toast->update();
    }
    void drawToast() override {
        if (gameEnv->toast) gameEnv->toast->draw();
    }
};
ShellWidgets widgetsStandIn;

// Filled by position, in the member order of GameSeams, so the table is complete before
// installSeams is first called.
GameSeams installed{&unitsStandIn, &tacticalStandIn, &battleStandIn, &bindingsStandIn,
                    &storyStandIn, &savesStandIn,    &titleStandIn,  &widgetsStandIn};

template <class Seam>
Seam* orStandIn(Seam* given, Seam* standIn) {
    return given ? given : standIn;
}

}  // namespace

GameSeams& seams() { return installed; }

WidgetsSeam& shellWidgets() { return widgetsStandIn; }

TitleSeam& shellTitle() { return titleStandIn; }

// All eight entries are replaced, not merged: installing units first and then story alone puts
// units back to its default. Only pointers are copied, so the caller keeps ownership and an
// installed part must outlive its use here.
void installSeams(const GameSeams& parts) {
    installed.units = orStandIn(parts.units, &unitsStandIn);
    installed.tactical = orStandIn(parts.tactical, &tacticalStandIn);
    installed.battle = orStandIn(parts.battle, &battleStandIn);
    installed.bindings = orStandIn(parts.bindings, &bindingsStandIn);
    installed.story = orStandIn(parts.story, &storyStandIn);
    installed.saves = orStandIn(parts.saves, &savesStandIn);
    // The type is spelled out because the two arguments point to different classes, TitleSeam and
    // ShellTitle, and deduction would fail; the same holds for the widgets.
    installed.title = orStandIn<TitleSeam>(parts.title, &titleStandIn);
    installed.widgets = orStandIn<WidgetsSeam>(parts.widgets, &widgetsStandIn);
}

}  // namespace Zorel

#include "shell/seams.h"

namespace Zorel {
namespace {

UnitsSeam unitsStandIn;
TacticalSeam tacticalStandIn;
BattleSeam battleStandIn;
BindingsSeam bindingsStandIn;
StorySeam storyStandIn;
SavesSeam savesStandIn;
TitleSeam titleStandIn;
WidgetsSeam widgetsStandIn;

GameSeams installed{&unitsStandIn, &tacticalStandIn, &battleStandIn, &bindingsStandIn,
                    &storyStandIn, &savesStandIn,    &titleStandIn,  &widgetsStandIn};

template <class Seam>
Seam* orStandIn(Seam* given, Seam* standIn) {
    return given ? given : standIn;
}

}  // namespace

GameSeams& seams() { return installed; }

void installSeams(const GameSeams& parts) {
    installed.units = orStandIn(parts.units, &unitsStandIn);
    installed.tactical = orStandIn(parts.tactical, &tacticalStandIn);
    installed.battle = orStandIn(parts.battle, &battleStandIn);
    installed.bindings = orStandIn(parts.bindings, &bindingsStandIn);
    installed.story = orStandIn(parts.story, &storyStandIn);
    installed.saves = orStandIn(parts.saves, &savesStandIn);
    installed.title = orStandIn(parts.title, &titleStandIn);
    installed.widgets = orStandIn(parts.widgets, &widgetsStandIn);
}

}  // namespace Zorel

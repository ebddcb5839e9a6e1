/*
 * Makes the parts first and fills the shared table only afterwards, so a part that read a
 * neighbour in its own constructor would find the slot not yet set.
 */
#include "game/wiring.h"

GameWiring::GameWiring()
    : units(makeUnitsPart()),
      war(makeWarMapPart(parts)),
      skills(makeSkillsPart()),
      effects(makeEffectsPart()),
      fight(makeFightPart(parts)),
      party(makePartyPart()),
      talk(makeTalkPart(parts)),
      campaign(makeCampaignPart(parts)),
      title(makeTitlePart(parts)),
      options(makeOptionsPart()),
      widgets(makeWidgetsPart()),
      movie(makeMoviePart()),
      ending(makeEndingPart(parts)),
      gallery(makeGalleryPart(parts)),
      saves(makeSavesPart(parts)) {
    parts.units = units.get();
    parts.war = war.get();
    parts.skills = skills.get();
    parts.effects = effects.get();
    parts.fight = fight.part.get();
    // A plain pointer beside the owning one in the same struct; the table owns none of what it
    // points to.
    parts.talkFight = fight.talk;
    parts.campaignFight = fight.campaign;
    parts.party = party.get();
    parts.talk = talk.get();
    parts.campaign = campaign.part.get();
    parts.talkCampaign = campaign.talk;
    parts.intermissionSaves = campaign.saves;
    parts.title = title.get();
    parts.options = options.get();
    parts.widgets = widgets.get();
    parts.music = &music;
    parts.movie = movie.get();
    parts.ending = ending.get();
    parts.gallery = gallery.get();
    parts.saves = saves.get();
}

// Members go in reverse order of declaration, the table last, so the references parts keep to it
// outlive them.
GameWiring::~GameWiring() = default;

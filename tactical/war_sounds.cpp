// The sounds and music changes of the war map through the engine's playback,
// and the rescue items leaving the party's bag after a won map.
#include "engine/sound_playback.h"
#include "tactical/war.h"
#include "units/party_stock.h"

void WarMusic::stopAll() {
    Zorel::fadeOutBgm(0);
    Zorel::clearBgmCompanion();
}

void WarMusic::fadeOut(int frames) { Zorel::fadeOutBgm(frames); }

void WarMusic::crossFadePair(bool toCompanion) { Zorel::crossFadeBgmCompanion(toCompanion); }

void WarMusic::playSe(int n) { Zorel::playSe(n); }

void WarMusic::playVoice(const Zorel::String& category, int voiceSet) {
    Zorel::playSeDelayed(Zorel::getVoice(category, voiceSet, -1), 0);
}

void WarCampaign::removeRescueItems() {
    std::erase_if(partyStock().bag(3), [](const ItemObject& item) { return item.itemId == 8017; });
}

#pragma once
// Objects every including source file owns for itself, built before main and
// destroyed at exit: its own random generator (seeded from the clock, so
// files started in the same second draw alike until used differently), its
// own easing table, the data-folder paths and the time service's address.
#include "engine/easing.h"
#include "engine/random.h"
#include "engine/string.h"

namespace {

// This file's generator: draws in one file never move another file's sequence.
Zorel::RandomGen randomGen;
Zorel::EasingTable easingTable;

const Zorel::String charaPath = "data/chara/";
const Zorel::String chara2Path = "data/chara2/";
const Zorel::String battlerPath = "data/battler/";
const Zorel::String fontPath = "data/font/";
const Zorel::String systemPath = "data/system/";
const Zorel::String system2Path = "data/system2/";
const Zorel::String system3Path = "data/system3/";
const Zorel::String back1280Path = "data/back/1280/";
const Zorel::String dbPath = "data/db/";
const Zorel::String music3Path = "data/music3/";
const Zorel::String soundPath = "data/sound/";
const Zorel::String voicePath = "data/voice/";
const Zorel::String voice2Path = "data/voice2/";
const Zorel::String scenarioPath = "data/scenario/";
const Zorel::String mapPath = "data/map/";
const Zorel::String music2Path = "data/music2/";
const Zorel::String cutinPath = "data/cutin/";
const Zorel::String transitionPath = "data/transition/";
// The public time service; plain HTTP. The game server (banners, medals) has
// no fixed address: it is configured, see gameServerAddress() in
// shell/banners.h (empty by default, and then nothing is requested).
const Zorel::String timeServiceUrl = "http://localhost/cgi-bin/time";

}  // namespace

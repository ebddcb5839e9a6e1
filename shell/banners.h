#pragma once
// The title banner: a picture, its hover picture and a link, named by the game
// server's banner list; pictures the data folder lacks are downloaded once.
#include "engine/string.h"

// The game server's address: ZOREL_SERVER, else the line "server=ADDRESS" of
// zorel.cfg in the game folder; empty (no server, no request) by default. Only
// http:// and https:// addresses count; a missing final "/" is added.
Zorel::String gameServerAddress();

// Fills the banner names and link from the server and sets the user name of a
// store launch ("SteamUser").
void fetchTitleBanners();

// A picture name a server may give: [A-Za-z0-9_.-] only, no leading dot, at
// most 64 bytes, ending ".png".
bool isPlainPictureName(const Zorel::String& name);

#pragma once
// HTTP GET for the few places the game talks to its server: the title
// banners and the medal table.
#include "engine/string.h"

namespace Zorel {

// The engine's name, sent as the user agent of every request.
extern const String engineName;

// Fetches `url` and stores the body at the start of `buffer`, which the caller
// has sized to the largest body it accepts; the size is not changed and bytes
// beyond it are dropped. Returns the number of bytes stored, 0 when nothing
// arrived. Blocks until the transfer ends (bounded by time-outs).
int httpGet(const String& url, String& buffer);

}  // namespace Zorel

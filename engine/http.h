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
// httpGet for a file kept only when whole: 0 (with a log line) when the
// transfer broke off, the status was not 2xx or fewer bytes arrived than the
// reply declared.
int httpDownload(const String& url, String& buffer);

}  // namespace Zorel

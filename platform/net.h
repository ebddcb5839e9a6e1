#pragma once
// The game's two network services: a blocking HTTP GET of a body into a
// caller's buffer, and handing a web link to the desktop's browser.
// URLs are byte strings as the game holds them.
namespace platform {

// Fetches `url` with a plain GET (agent "Zorel", never from a cache, redirects
// followed within http and https) and stores the body at the start of `buffer`,
// at most `capacity` bytes; bytes beyond that are dropped. Returns the number
// of bytes stored; 0 when nothing arrived. HTTP status codes are not examined:
// an error page's body is stored like any other. Blocks until the transfer
// ends or a connect or total time-out passes.
int HttpGet(const char* url, char* buffer, int capacity);

// HttpGet for a file that is kept only when whole: 0, with a warning, unless
// the transfer ended cleanly with a 2xx status and every byte the reply's
// Content-Length declared arrived. Stored bytes follow HttpGet's rules.
int HttpDownload(const char* url, char* buffer, int capacity);

// Opens an http:// or https:// link in the browser. Any other text (another
// scheme, a plain path, control bytes) is refused with a warning and -1.
int OpenUrl(const char* url);

}  // namespace platform

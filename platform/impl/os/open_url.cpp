// Opening a web link in the desktop's browser.
#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/impl/common/paths.h"
#include "platform/kit.h"
#include "platform/net.h"
#include "platform/sjis.h"
#include "platform/testing_os.h"

namespace platform {
namespace {

std::vector<std::string>& openedLinks() {
    static std::vector<std::string> links;
    return links;
}

bool startsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Links come from the game server, so only web addresses are let through;
// local files, other schemes and control bytes never reach the desktop.
bool isWebLink(const char* url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return false;
    for (const char* p = url; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// The desktop's opener is itself a shell script, so the address (in UTF-8)
// may hold only what a URL can: letters, digits, "-._~:/?#[]@!$&()*+,;=%" and
// non-ASCII text. Blanks, quotes, backquotes, backslashes and "$(" are refused.
bool hasOnlyUrlCharacters(const std::string& address) {
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&()*+,;=%";
    for (size_t i = 0; i < address.size(); ++i) {
        const auto byte = static_cast<unsigned char>(address[i]);
        if (byte >= 0x80 || std::isalnum(byte)) continue;
        if (allowed.find(char(byte)) == std::string_view::npos) return false;
        if (byte == '$' && i + 1 < address.size() && address[i + 1] == '(') return false;
    }
    return true;
}

// With no display there is no browser to start: the link is only recorded.
bool hasDisplay() {
    if (CurrentPlatformOptions().headless) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

// The refused text is shown with its control bytes masked, so it cannot
// steer the terminal.
void warnRefused(const char* url) {
    std::string shown = url ? url : "(null)";
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    impl::Warn("not a web link, not opened: " + shown);
}

}  // namespace

int OpenUrl(const char* url) {
    if (!url || !isWebLink(url)) {
        warnRefused(url);
        return -1;
    }
    const std::optional<std::string> address = ToUtf8(url);
    if (!address || !hasOnlyUrlCharacters(*address)) {
        warnRefused(url);
        return -1;
    }
    openedLinks().emplace_back(url);
    if (!hasDisplay()) return 0;
    // SDL hands the address to the desktop's opener as one argument, never
    // through a shell.
    return SDL_OpenURL(address->c_str()) == 0 ? 0 : -1;
}

namespace testing {

const std::vector<std::string>& OpenUrlLog() { return openedLinks(); }
void ClearOpenUrlLog() { openedLinks().clear(); }

}  // namespace testing
}  // namespace platform

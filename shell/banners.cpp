#include "shell/banners.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/http.h"
#include "shell/game_env.h"

namespace {

constexpr int listCapacity = 1024;
constexpr int pictureCapacity = 102400;
constexpr size_t longestName = 64;
constexpr int configTextLimit = 65536;
constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isWebAddress(const std::string& text) { return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0; }

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Only the first 64 KiB of the settings file are read, as for its archive key.
std::string serverFromConfigFile() {
    const Zorel::Bytes bytes = Zorel::readFileHead("zorel.cfg", configTextLimit);
    const std::string text(bytes.begin(), bytes.end());
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, 7, "server=") == 0) return trimmed(text.substr(start + 7, end - start - 7));
        start = end + 1;
    }
    return {};
}

// The reply's fields over exactly the bytes received, each trimmed.
std::vector<std::string> fieldsOf(const Zorel::String& reply, int received) {
    std::vector<std::string> fields;
    const std::string text(reply.data(), static_cast<size_t>(received));
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        fields.push_back(trimmed(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return fields;
}

// Downloads "banner/<name>" into data/<name> when the data folder lacks it.
// Nothing is written unless a whole PNG arrived; the file is replaced in one
// step (written aside, then renamed), so it is never seen half written.
void downloadPicture(const Zorel::String& server, const Zorel::String& name) {
    const Zorel::String path = "data/" + name;
    if (Zorel::fileExists(path)) return;
    Zorel::String("バナー " + name + " をダウンロード").logInfo();
    Zorel::String body(pictureCapacity + 1, '\0');  // one byte more shows a cut reply
    // Only a whole transfer counts: a picture cut off on the way is not
    // stored, so the next start fetches it again.
    const int received = Zorel::httpDownload(server + "banner/" + name, body);
    if (received <= 0 || received > pictureCapacity || received < static_cast<int>(sizeof pngSignature) ||
        body.compare(0, sizeof pngSignature, reinterpret_cast<const char*>(pngSignature), sizeof pngSignature) != 0) {
        Zorel::String("banner picture not stored: " + name).logWarn();
        return;
    }
    const Zorel::Bytes bytes(body.begin(), body.begin() + received);
    Zorel::writeFile(path, bytes, received);
}

}  // namespace

bool isPlainPictureName(const Zorel::String& name) {
    if (name.empty() || name.size() > longestName || name[0] == '.' || name.size() < 5) return false;
    if (name.compare(name.size() - 4, 4, ".png") != 0) return false;
    for (const char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '-';
        if (!plain) return false;
    }
    return true;
}

Zorel::String gameServerAddress() {
    const char* fromEnvironment = std::getenv("ZOREL_SERVER");
    std::string address = fromEnvironment && *fromEnvironment ? trimmed(fromEnvironment) : serverFromConfigFile();
    if (!isWebAddress(address)) return {};
    if (address.back() != '/') address += '/';
    return address;
}

void fetchTitleBanners() {
    gameEnv->bannerNames = {};
    gameEnv->bannerLink.clear();
    if (gameEnv->steam) gameEnv->userName = "SteamUser";
    const Zorel::String server = gameServerAddress();
    if (server.empty()) return;
    Zorel::String reply(listCapacity, '\0');
    const int received = Zorel::httpGet(server + "banner/banner.txt", reply);
    if (received <= 0 || reply[0] != '0') return;
    const std::vector<std::string> fields = fieldsOf(reply, received);
    if (fields.size() < 3 || !isPlainPictureName(fields[1]) || !isPlainPictureName(fields[2])) return;
    downloadPicture(server, fields[1]);
    downloadPicture(server, fields[2]);
    gameEnv->bannerNames = {fields[1], fields[2]};
    gameEnv->bannerLink = fields.size() > 3 ? fields[3] : std::string();
}

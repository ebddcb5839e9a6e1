/*
 * Fetches the medal statistics as raw text, splits them into a player count and one count per
 * medal, and turns a medal's count into a percentage. Fetching and parsing are separate steps
 * joined by the caller.
 */
#include "saves/medal_stats.h"

#include <algorithm>
#include <string>

#include "engine/http.h"
#include "shell/banners.h"

MedalStatistics parseMedalStatistics(std::string_view reply) {
    reply = reply.substr(0, std::min(reply.size(), medalReplyLimit));
    std::vector<std::string_view> lines;
    while (!reply.empty()) {
        const size_t end = reply.find('\n');
        lines.push_back(reply.substr(0, end));
        if (end == std::string_view::npos) break;
        reply.remove_prefix(end + 1);
    }
    MedalStatistics statistics;
    if (lines.empty()) return statistics;
    const std::string_view first = lines[0].substr(0, lines[0].find(','));
    statistics.playerCount = Zorel::String(std::string(first)).toInt();
    // Starts after the player line and stops before the closing one: "200,7\n50\n8\nend" gives
    // counts 50 and 8, so medal 0 shows 25.00%.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        statistics.counts.push_back(Zorel::String(std::string(lines[i])).toInt());
    return statistics;
}

Zorel::String MedalStatistics::rateText(int medal) const {
    if (playerCount <= 0 || medal < 0 || medal >= int(counts.size())) return "取得率：    --";
    return Zorel::String("取得率：%6.2f%%", double(counts[size_t(medal)]) / double(playerCount) * 100);
}

Zorel::String fetchMedalStatisticsFromServer() {
    const Zorel::String server = gameServerAddress();
    if (server.empty()) return {};
    Zorel::String buffer(int(medalReplyLimit), '\0');
    const int got = Zorel::httpGet(server + "api/getmedal.pl", buffer);
    // Cuts the buffer to the bytes received; a negative result leaves it empty.
    buffer.resize(size_t(std::clamp(got, 0, int(medalReplyLimit))));
    return buffer;
}

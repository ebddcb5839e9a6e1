#pragma once
// The game server's medal statistics ("api/getmedal.pl"): line 1 holds the
// number of players (further fields after a "," are ignored), each following
// line the number of players holding medal 0, 1, ..., and a closing line
// that is not read. A piece after the last line feed does not count as a line.
#include <string_view>
#include <vector>

#include "engine/string.h"

// Only this much of a reply is read.
constexpr size_t medalReplyLimit = 4096;

struct MedalStatistics {
    int playerCount = -1;     // -1 when the reply had no first line
    std::vector<int> counts;  // per medal

    // The acquisition rate text of a medal: "取得率：%6.2f%%", or dashes when
    // the count or the number of players is missing or 0 players are known.
    Zorel::String rateText(int medal) const;
};

MedalStatistics parseMedalStatistics(std::string_view reply);

// The statistics reply of the configured game server, at most
// medalReplyLimit bytes; empty, without a request, when no server is set.
Zorel::String fetchMedalStatisticsFromServer();

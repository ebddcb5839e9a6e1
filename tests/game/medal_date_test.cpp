// A medal's date in the gallery of the real game on a copy of the demo
// folder: the medal is won through the campaign, and its page shows the local
// date and time it was won, in a time zone nine hours ahead of UTC and in one
// behind it; the stored stamp is the one the party wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/date.h"
#include "game/game.h"
#include "game_loop_run.h"
#include "saves/gallery.h"
#include "shell/services.h"
#include "story/player.h"
#include "support/scoped.h"

namespace {

// The time zone of the process for the helper's lifetime.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) previous = was;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous;
};

std::string dateText(const Zorel::Date& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return text;
}

class MedalDate : public gamerun::GameLoopRun {};

// The medal is won through the campaign, as a map's extra medal is; the
// gallery's medal page then shows the time of the player's clock.
TEST_F(MedalDate, TheGalleryShowsTheLocalTimeAMedalWasWon) {
    for (const char* zone : {"JST-9", "EST+5"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone timeZone(zone);
        CPlayer& player = *gameEnv->player;
        player.medals[0] = 0;
        const Zorel::Date before;
        wiring.parts.campaign->awardMedal(0);
        const Zorel::Date after;
        const int stamp = player.medals[0];
        ASSERT_TRUE(stamp == before.toSeconds() || stamp == after.toSeconds())
            << "the party stores the local time read as UTC";
        const std::string shown = medalDateText(stamp).c_str();
        EXPECT_TRUE(shown == dateText(before) || shown == dateText(after))
            << shown << " for a medal won at " << dateText(before);

        if (gameEnv->mode != GameMode::Gallery) {
            click(422, 440);
            run(34);
            ASSERT_EQ(gameEnv->mode, GameMode::Gallery);
        }
        run(34);
        click(112, 48);  // the medal page
        run(2);
        look();
        keepShot(zone[0] == 'J' ? "medal_date_east.png" : "medal_date_west.png");
        EXPECT_EQ(player.medals[0], stamp) << "showing the date leaves the stored stamp alone";
    }
}

}  // namespace

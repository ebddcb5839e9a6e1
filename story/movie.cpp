/*
 * Plays one video file through a platform graph handle: play() frees the previous handle and opens
 * the next, update() and draw() act on whichever is held, and the destructor frees it.
 */
#include "story/movie.h"

#include "engine/game_services.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/movie.h"
#include "shell/dialog.h"

namespace {

constexpr int escapeKey = 1;

}  // namespace

// Dividing by 100.0 keeps the fraction that integer division would lose; the cast then cuts the
// result down, so a setting of 50 gives 127.5 and returns 127.
int movieVolumeFor(int bgmVolume) { return int(bgmVolume / 100.0 * 255); }

CMovie::~CMovie() { platform::DeleteGraph(handle); }

void CMovie::play(const Zorel::String& name) {
    platform::DeleteGraph(handle);
    platform::SetAsyncLoading(0);  // the movie is open when LoadGraph returns
    handle = platform::LoadGraph(Zorel::String("data\\movie\\%s.mp4", name.c_str()).c_str());
    const int volume = platform::SetGraphMovieVolume(movieVolumeFor(Zorel::gameServices().setting("bgmVol")), handle);
    const int started = platform::PlayGraphMovie(handle, 1, 0);
    Zorel::String("%d %d %d", handle, volume, started).logInfo();
    if (handle == -1 || volume == -1 || started == -1)
        openDialog(
            "ムービー再生に失敗しました。\n"
            "ゲームの再起動等をお試し頂き、\n"
            "ギャラリーから動画を閲覧してください。\n"
            "（何度か試すことで再生できると思われます）",
            0, 0);
}

bool CMovie::playing() const { return platform::IsGraphMoviePlaying(handle) == 1; }

void CMovie::update() {
    const Zorel::InputRecords& input = Zorel::gameServices().input();
    // The comparison with the previous key state makes a held key act once, not on each update.
    if (input.keyState[escapeKey] && !input.prevKeyState[escapeKey]) platform::PauseGraphMovie(handle, 0);
}

void CMovie::draw() { platform::DrawGraphAt(0, 0, handle, 0); }

#pragma once
// CMovie: the full-screen movie over whatever scene runs: the campaign's
// openings, the end of the first ending and the gallery's replays. While it
// plays the top-level scene gives it the frame alone and draws it on top.
#include "engine/string.h"
#include "shell/game_env.h"

// The movie's sound volume (0..255) for the "bgmVol" setting (0..100).
int movieVolumeFor(int bgmVolume);

class CMovie : public CObject<GameEnv> {
public:
    CMovie() = default;
    ~CMovie() override;
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // Starts "data\movie\<name>.mp4"; a failure opens the four-line message
    // and the game goes on as if the movie had ended.
    void play(const Zorel::String& name);
    bool playing() const;

    // Escape newly pressed stops the movie.
    void update() override;
    // The movie at (0, 0), unscaled.
    void draw() override;

private:
    int handle = -1;
};

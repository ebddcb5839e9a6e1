#pragma once
// CEnding: the ending scene of mode 6. Variant 0 is a slide show of four
// pictures that ends in the movie "op2" and the story's next scenario;
// variant 1 shows nothing and has no exit of its own; variant 2 is the staff
// roll, scrolled with background-music track 31 and captioned with the
// song's lines, which returns to the title when the song has played 250 s.
#include <array>
#include <cstdint>

#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"

// What the ending asks of the rest of the game.
class EndingHost {
public:
    virtual ~EndingHost() = default;
    virtual void playMovie(const Zorel::String& name) = 0;
    // The scenario's chapter advance after the given number of frames.
    virtual void startScenarioAdvance(int frames) = 0;
    // The title screen back to its start state.
    virtual void resetTitle() = 0;
};

// The staff roll's song, by default background-music track 31 of the engine.
class EndingSong {
public:
    virtual ~EndingSong() = default;
    virtual void play() = 0;
    virtual void stopAllMusic() = 0;
    // Play position in whole milliseconds; -1 when the track is missing or not playing.
    virtual int64_t positionMs() = 0;
};

struct LyricLine {
    int start;  // ms of the song's position
    int end;
    const char* text;
};
constexpr int lyricLineCount = 24;
extern const std::array<LyricLine, lyricLineCount> endingLyrics;

class CEnding : public CObject<GameEnv> {
public:
    // The four slide pictures load here; song null: track 31 of the engine.
    CEnding(EndingHost& host, EndingSong* song = nullptr);
    ~CEnding() override;
    CEnding(const CEnding&) = delete;
    CEnding& operator=(const CEnding&) = delete;

    // The caller sets mode 6.
    void start(int v);
    void update() override;
    void draw() override;

    int getVariant() const { return variant; }
    int getFrame() const { return frame; }
    int64_t getSongPosition() const { return songPosition; }

    static constexpr int movieFrame = 1600;
    static constexpr int songFrame = 180;
    static constexpr int64_t songEndMs = 250000;
    // Frames after the song's start when the roll leaves even if the song never reports its end.
    static constexpr int songFrameLimit = 250 * 60;

    // Staff image i's top for a song position (ms).
    static double staffTop(int i, int64_t positionMs);
    // The lyric line shown at a song position, or -1.
    static int lyricAt(int64_t positionMs);
    // Picture n's opacity at frame c of the slide show (0: not drawn).
    static int slideOpacity(int n, int c);

private:
    void leaveToTitle();
    void drawSlides();
    void drawStaffRoll();

    EndingHost& host;
    EndingSong* song;
    EndingSong* ownSong = nullptr;
    std::array<Zorel::Sprite, 4> pictures;
    std::array<Zorel::Sprite, 8> staff;
    int variant = 0;
    int frame = 0;
    int64_t songPosition = 0;
    bool finished = false;
};

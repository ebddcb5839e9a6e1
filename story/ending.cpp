/*
 * Runs an ending frame by frame. start picks the variant and sets the counters back; update then
 * advances one frame per call, and draw paints from the same frame counter and song position
 * without changing them. The slide show is timed by frames alone, while the staff roll and its
 * captions follow the position polled from the song and so keep in step with the music. Each
 * showing needs its own start, or the finished flag and the old position would carry over.
 */
#include "story/ending.h"

#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/sound.h"

namespace {

constexpr int screenWidth = 1280;
constexpr int screenHeight = 720;
constexpr int endingTrack = 31;
constexpr int staffCount = 7;
constexpr int staffSpacing = 1824;

// Track 31 through the engine's music playback.
class BgmEndingSong : public EndingSong {
public:
    void play() override { Zorel::playBgm(endingTrack, 0, true); }
    void stopAllMusic() override { Zorel::fadeOutBgm(0); }
    int64_t positionMs() override {
        // A sound table too short to hold the track counts as a missing song instead of being read
        // past its end.
        if (endingTrack >= int(Zorel::soundTables().bgmTable.size())) return -1;
        const int handle = Zorel::soundTables().bgmTable[endingTrack].kitHandle();
        const int rate = Zorel::soundTables().bgmTable[endingTrack].frequency;
        if (handle == -1 || rate <= 0 || platform::IsSoundPlaying(handle) != 1) return -1;
        return platform::GetSoundPlaySample(handle) * 1000 / rate;
    }
};

}  // namespace

// Our own song for the staff roll; only the timing is shared with the music.
const std::array<LyricLine, lyricLineCount> endingLyrics = {{
    {21500, 31000, "遠い空の向こうで　名前を呼ぶ声がした"},
    {31000, 41000, "振り返れば　歩いてきた道が光ってる"},
    {41000, 51000, "失くしたものを数えるより"},
    {51000, 61000, "手の中に残った温もりを信じて"},
    {61000, 67500, "風が頁をめくるたび"},
    {67500, 71000, "思い出が歌になる"},
    {71000, 79000, "終わらない旅の途中で"},
    {79000, 82000, "君と出会えた"},
    {82000, 89500, "剣を置いた夜明けには"},
    {89500, 92500, "静かな鐘が鳴る"},
    {92500, 100500, "傷跡さえも　地図の一部"},
    {100500, 106500, "ここまで来たしるしだから"},
    {113000, 122500, "星の数だけ物語があって"},
    {122500, 132500, "そのひとつを僕らは生きた"},
    {132500, 143000, "誰かのために流した涙は"},
    {143000, 153000, "いつか誰かの道を照らす"},
    {153000, 159500, "さよならは言わないで"},
    {159500, 167000, "また会える日まで"},
    {183000, 191000, "長い冬を越えて"},
    {191000, 194000, "花は咲く"},
    {194000, 201500, "約束の丘で　待っているよ"},
    {201500, 204500, "振り向かずに"},
    {204500, 213000, "新しい朝へ　歩き出そう"},
    {213000, 216500, "ありがとう"},
}};

CEnding::CEnding(EndingHost& endingHost, EndingSong* endingSong) : host(endingHost), song(endingSong) {
    // ownSong is set only here, and the destructor deletes only that; a song passed in stays the
    // caller's and must outlive this object.
    if (song == nullptr) song = ownSong = new BgmEndingSong();
    const char* names[4] = {"ed1_1.png", "ed1_15.png", "ed1_2.png", "ed1_3.png"};
    for (int i = 0; i < 4; ++i) pictures[size_t(i)] = Zorel::Sprite(Zorel::String("data/system3/%s", names[i]));
}

CEnding::~CEnding() { delete ownSong; }

void CEnding::start(int v) {
    Zorel::String("ending: variant %d", v).logInfo();
    variant = v;
    frame = 0;
    songPosition = 0;
    finished = false;
    // Only the five endings have a reached flag.
    if (v >= 0 && v < storyFlagCount) gameEnv->storyFlags[size_t(v)] = true;
    if (v != 2) return;
    for (int i = 0; i < staffCount; ++i) staff[size_t(i)] = Zorel::Sprite(Zorel::String("data/system3/staff{}.png", i));
    // The mask takes the slot after the seven staff pictures, index 7, so the array needs
    // staffCount + 1 places.
    staff[staffCount] = Zorel::Sprite(Zorel::String("data/system3/staffmask.png"));
}

void CEnding::leaveToTitle() {
    Zorel::String("ending: back to the title").logInfo();
    // Keeps update from leaving a second time if it is called again before the next start.
    finished = true;
    song->stopAllMusic();
    host.resetTitle();
    gameEnv->setMode(GameMode::Title);
}

void CEnding::update() {
    // The counter passes 1600 once per start, 64 frames after the last slide has gone out at frame
    // 1536.
    if (variant == 0 && frame == movieFrame) {
        song->stopAllMusic();
        host.playMovie("op2");
        gameEnv->setMode(GameMode::Story);
        host.startScenarioAdvance(96);
    }
    if (variant == 2 && !finished) {
        if (frame == songFrame) song->play();
        if (frame > songFrame) {
            // The roll also leaves when the song is missing, stops or loops
            // back, and after 250 s of frames at the latest.
            const int64_t p = song->positionMs();
            const bool lost = p < 0 || p < songPosition;
            // A lost position is not stored, so draw keeps the last good one and never gets -1.
            if (!lost) songPosition = p;
            if (lost || p >= songEndMs || frame >= songFrame + songFrameLimit) leaveToTitle();
        }
    }
    ++frame;
}

// Each slide owns 320 frames: 64 to fade in, then full, then just under 64 to fade out. Slide 1
// starts at 576, has opacity 128 at 608, is full from 640 to 832 and is gone at 896, where slide 2
// starts from 0, so two slides never overlap.
int CEnding::slideOpacity(int n, int c) {
    const int start = 256 + 320 * n;
    if (c >= start && c < start + 64) return 4 * (c - start);
    if (c >= start + 64 && c <= start + 256) return 255;
    if (c > start + 256 && c < start + 320) return 4 * (start + 320 - c);
    return 0;
}

// The roll climbs about 60 pixels a second. Picture 0 starts at 2000, below the screen, and
// reaches the bottom edge at 720 after some 21.3 s; the last one, starting at 12944, has scrolled
// out after about 246 s, before songEndMs.
double CEnding::staffTop(int i, int64_t positionMs) { return 2000 - double(positionMs) / 16.666666 + staffSpacing * i; }

int CEnding::lyricAt(int64_t positionMs) {
    // The end is exclusive: 31000 ms belongs to the second line, not the first. Gaps such as
    // 106500 to 113000 give -1 and show no caption.
    for (int i = 0; i < lyricLineCount; ++i)
        if (endingLyrics[size_t(i)].start <= positionMs && positionMs < endingLyrics[size_t(i)].end) return i;
    return -1;
}

void CEnding::draw() {
    if (variant != 0 && variant != 2) return;
    Zorel::setDrawBlend(0, 255);
    platform::DrawRect(0, 0, screenWidth, screenHeight, platform::GetColor(255, 255, 255), 1);
    // Black grows over the white ground by 2 a frame: 254 at frame 127, capped at 255 from frame
    // 128.
    Zorel::setDrawBlend(17, frame <= 128 ? std::min(255, 2 * frame) : 255);
    platform::DrawRect(0, 0, screenWidth, screenHeight, platform::GetColor(0, 0, 0), 1);
    Zorel::setDrawBlend(0, 255);
    if (variant == 0) drawSlides();
    if (variant == 2) drawStaffRoll();
    Zorel::setDrawBlend(0, 255);
}

void CEnding::drawSlides() {
    for (int n = 0; n < 4; ++n) {
        const int opacity = slideOpacity(n, frame);
        if (opacity <= 0) continue;
        Zorel::setDrawBlend(17, std::min(opacity, 255));
        platform::DrawGraphAt(0, 0, pictures[size_t(n)].getHandle(), 1);
    }
}

void CEnding::drawStaffRoll() {
    for (int i = 0; i < staffCount; ++i) {
        const double y = staffTop(i, songPosition);
        if (y >= -staffSpacing && y < screenHeight) staff[size_t(i)].drawF(320, float(y), 1.0f, 0.0f, false);
    }
    // The mask waits until the ground is fully black. It is drawn after the pictures, so it covers
    // them, and before the lyric, which stays on top.
    if (frame >= 128) platform::DrawGraphAt(0, 0, staff[staffCount].getHandle(), 1);
    const int line = lyricAt(songPosition);
    if (line >= 0) drawTextAt(endingLyrics[size_t(line)].text, "endingLyric", screenWidth / 2.0f, 680, 1, -1);
}

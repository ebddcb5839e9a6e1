#pragma once
// CMovingObject: a game object whose eight animated values (position, depth,
// speed, angle, scale, rotation and opacity) follow a queue of tween
// segments, each with its own length in frames and its own easing curve.
// Units, battle actors and portraits derive from it; the war map's camera and
// the talk and fight scenes hold one. The owner calls step once per frame
// and reads the values when it draws.
#include <utility>
#include <vector>

#include "engine/easing.h"
#include "engine/string.h"
#include "shell/game_env.h"

// Channel numbers, as scripts and callers name them.
enum class MoveChannel : int {
    X = 0,
    Y = 1,
    Z = 2,
    Speed = 3,
    Angle = 4,
    Extend = 5,
    Rotate = 6,
    Alpha = 7,
};

// The eight channel values of one moment; alpha is the one integer channel.
struct MoveValues {
    float x = 0;
    float y = 0;
    float z = 0;
    float speed = 0;
    float angle = 0;
    float extend = 0;
    float rotate = 0;
    int alpha = 0;
};

struct MoveSegment {
    MoveValues start;
    MoveValues end;
    int frame = 0;   // steps already taken
    int frames = 0;  // length in steps, never 0 in the queue
    Zorel::EaseFunction ease = nullptr;
};

using MoveTarget = std::pair<MoveChannel, float>;

class CMovingObject : public CObject<GameEnv> {
public:
    CMovingObject() = default;
    CMovingObject(const CMovingObject&) = default;
    CMovingObject& operator=(const CMovingObject&) = default;
    ~CMovingObject() override = default;

    // Advances the front segment by one step; the segment behind it starts
    // from where this one ended.
    void step();
    // Moves the named channels toward their values over `frames` steps; the
    // other channels hold the value they have now. 0 frames (or fewer) sets
    // all eight at once without touching the queue. A null curve is linear.
    void addMove(int frames, Zorel::EaseFunction ease, const std::vector<MoveTarget>& targets);
    // The same with the targets written as text: "x:100, alpha:0". With 0
    // frames (or fewer) only x, y and z are set at once.
    void addMoveText(const Zorel::String& text, int frames, Zorel::EaseFunction ease);
    // Queues one segment that moves only x to `x` over `frames` steps.
    void tweenX(float x, int frames, Zorel::EaseFunction ease);
    // Jumps to the end values of the last queued segment and empties the queue.
    void finish();

    float getExtend() const { return extend; }

    MoveValues values() const;
    void setValues(const MoveValues& v);

    std::vector<MoveSegment> queue;
    float x = 0;
    float y = 0;
    float z = 0;
    float speed = 0;
    float angle = 0;
    float extend = 0;
    float rotate = 0;
    int alpha = 0;

private:
    void queueSegment(const MoveValues& targets, int frames, Zorel::EaseFunction ease);
};

namespace Zorel {
// Reads a decimal number the way the move texts write it: optional leading
// blanks and sign, digits, an optional fraction and exponent; reading stops at
// the first character that does not fit and no number gives 0. The same in
// every locale.
float parseDecimal(const String& text);
}  // namespace Zorel

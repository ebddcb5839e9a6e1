#include "shell/moving_object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// The channel names of the move texts, compared whole and case-sensitively.
struct ChannelName {
    const char* name;
    MoveChannel channel;
};
constexpr ChannelName channelNames[] = {
    {"x", MoveChannel::X},           {"y", MoveChannel::Y},         {"z", MoveChannel::Z},
    {"speed", MoveChannel::Speed},   {"angle", MoveChannel::Angle}, {"extend", MoveChannel::Extend},
    {"rotate", MoveChannel::Rotate}, {"alpha", MoveChannel::Alpha},
};

// Sets one target; numbers outside 0..7 name no channel.
void setTarget(MoveValues& targets, int channel, float value) {
    switch (channel) {
    case 0:
        targets.x = value;
        break;
    case 1:
        targets.y = value;
        break;
    case 2:
        targets.z = value;
        break;
    case 3:
        targets.speed = value;
        break;
    case 4:
        targets.angle = value;
        break;
    case 5:
        targets.extend = value;
        break;
    case 6:
        targets.rotate = value;
        break;
    case 7:
        targets.alpha = static_cast<int>(value);
        break;
    default:
        break;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten just above a decimal number's first significant digit
// (1 for "0.5e1", 3 for "123"), for numbers too large or too small to read.
long decimalOrder(const char* begin, const char* end) {
    long order = 0;
    bool significant = false, fraction = false;
    const char* p = begin;
    for (; p != end && (isDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (!fraction) {
            if (significant || *p != '0') ++order, significant = true;
        } else if (!significant) {
            if (*p != '0')
                significant = true;
            else
                --order;
        }
    }
    if (p != end) {  // the exponent: e, an optional sign, digits
        const bool negative = p[1] == '-';
        long exponent = 0;
        for (p += p[1] == '-' || p[1] == '+' ? 2 : 1; p != end; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000L);
        order += negative ? -exponent : exponent;
    }
    return order;
}

}  // namespace

namespace Zorel {

float parseDecimal(const String& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The longest prefix that is a decimal number: digits, a fraction, and an
    // exponent only when at least one digit follows its sign.
    const char* begin = p;
    const char* q = p;
    bool digits = false;
    while (isDigit(*q)) ++q, digits = true;
    if (*q == '.') {
        ++q;
        while (isDigit(*q)) ++q, digits = true;
    }
    if (!digits) return 0.0f;
    const char* end = q;
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (isDigit(*e)) {
            while (isDigit(*e)) ++e;
            end = e;
        }
    }
    float value = 0.0f;
    if (std::from_chars(begin, end, value, std::chars_format::general).ec == std::errc::result_out_of_range) {
        // Beyond a float: too large becomes infinity, too small 0 or the
        // nearest tiny value, as a C reader gives them.
        double wide = 0.0;
        if (std::from_chars(begin, end, wide, std::chars_format::general).ec == std::errc::result_out_of_range)
            wide = decimalOrder(begin, end) > 0 ? HUGE_VAL : 0.0;
        value = static_cast<float>(wide);
    }
    return negative ? -value : value;
}

}  // namespace Zorel

MoveValues CMovingObject::values() const { return {x, y, z, speed, angle, extend, rotate, alpha}; }

void CMovingObject::setValues(const MoveValues& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    speed = v.speed;
    angle = v.angle;
    extend = v.extend;
    rotate = v.rotate;
    alpha = v.alpha;
}

void CMovingObject::step() {
    if (queue.empty()) return;
    MoveSegment& front = queue.front();
    if (front.frame >= front.frames) return;
    const float t = static_cast<float>(front.frame + 1);
    const float d = static_cast<float>(front.frames);
    const Zorel::EaseFunction ease = front.ease ? front.ease : Zorel::easeLinear;
    const MoveValues& a = front.start;
    const MoveValues& b = front.end;
    x = ease(t, d, a.x, b.x);
    y = ease(t, d, a.y, b.y);
    z = ease(t, d, a.z, b.z);
    speed = ease(t, d, a.speed, b.speed);
    angle = ease(t, d, a.angle, b.angle);
    extend = ease(t, d, a.extend, b.extend);
    rotate = ease(t, d, a.rotate, b.rotate);
    alpha = static_cast<int>(ease(t, d, static_cast<float>(a.alpha), static_cast<float>(b.alpha)));
    if (++front.frame < front.frames) return;
    queue.erase(queue.begin());
    if (!queue.empty()) queue.front().start = values();
}

void CMovingObject::queueSegment(const MoveValues& targets, int frames, Zorel::EaseFunction ease) {
    queue.push_back({values(), targets, 0, frames, ease ? ease : Zorel::easeLinear});
}

// A negative length counts as 0: the values are set at once instead of
// queueing a segment that could never end.
void CMovingObject::addMove(int frames, Zorel::EaseFunction ease, const std::vector<MoveTarget>& targets) {
    MoveValues goal = values();
    for (const auto& [channel, value] : targets) setTarget(goal, static_cast<int>(channel), value);
    if (frames <= 0) {
        setValues(goal);
        return;
    }
    queueSegment(goal, frames, ease);
}

void CMovingObject::tweenX(float toX, int frames, Zorel::EaseFunction ease) {
    addMove(frames, ease, {{MoveChannel::X, toX}});
}

void CMovingObject::addMoveText(const Zorel::String& text, int frames, Zorel::EaseFunction ease) {
    Zorel::String compact;
    for (char c : std::string(text.c_str()))
        if (c != ' ') compact.push_back(c);
    MoveValues goal = values();
    for (const Zorel::String& piece : compact.split(",")) {
        // Empty pieces and pieces without a value name nothing.
        const size_t colon = piece.find(':');
        if (colon == std::string::npos || colon + 1 >= piece.size()) continue;
        const std::string name = piece.substr(0, colon);
        const Zorel::String value = piece.substr(colon + 1);
        for (const ChannelName& entry : channelNames) {
            if (name != entry.name) continue;
            if (entry.channel == MoveChannel::Alpha)
                goal.alpha = value.toInt();
            else
                setTarget(goal, static_cast<int>(entry.channel), Zorel::parseDecimal(value));
        }
    }
    if (frames <= 0) {
        x = goal.x;
        y = goal.y;
        z = goal.z;
        return;
    }
    queueSegment(goal, frames, ease);
}

void CMovingObject::finish() {
    if (queue.empty()) return;
    setValues(queue.back().end);
    queue.clear();
}

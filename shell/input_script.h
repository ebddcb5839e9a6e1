#pragma once
// Scripted keyboard and mouse for runs driven from outside (headless runs and
// tests). One event per line, "<frame> <event> <arguments>", frames counted
// from 1; '#' starts a comment:
//   12 key P down | 12 key 25 up     hold or release a key (name or kit code)
//   12 press F12                     down in frame 12, up in frame 13
//   12 mouse 640 360                 move the cursor
//   12 button left down              hold or release left, right or middle
//   12 click 640 360                 move, left button down for one frame
//   12 wheel -2                      wheel notches (positive: away from the user)
// States stay as the script leaves them; they add to what the kit reports.
#include <array>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_services.h"

namespace Zorel {

class InputScript {
public:
    // Reads the script; false with `error` naming the first bad line.
    bool parse(const std::string& text, std::string& error);
    // The same, reading the lines one at a time from a stream.
    bool parse(std::istream& lines, std::string& error);
    // The frame's input: the kit's state with the script's events of that
    // frame applied.
    void apply(int frame, InputRecords& input);

private:
    struct Event {
        enum class Kind { Key, Mouse, Button, Wheel } kind;
        int code = 0;  // key code or button number
        bool down = false;
        int x = 0, y = 0;  // position, or wheel notches in x
    };
    bool parseLine(int frame, const std::string& verb, std::istringstream& words);
    void add(int frame, Event event) { events[frame].push_back(event); }

    std::map<int, std::vector<Event>> events;
    std::array<bool, 256> keys{};
    std::array<bool, 3> buttons{};
    bool mouseSet = false;
    int mouseX = 0, mouseY = 0;
};

// The kit key code of a key name ("P", "F12", "Escape", "Left") or of a code
// written as a number; -1 for anything else.
int keyCodeByName(const std::string& name);

}  // namespace Zorel

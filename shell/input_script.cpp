/*
 * Turns a text script into events filed by frame and plays them onto the input record. parse
 * passes the words of each line to parseLine, which checks them and files events through add;
 * apply folds one frame's events into key, button and cursor states kept in the object, then
 * merges those into the record. Events are found only by their exact frame number and holds carry
 * over, so apply has to run for each frame in rising order.
 */
#include "shell/input_script.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "platform/input.h"

namespace Zorel {
namespace {

struct NamedKey {
    const char* name;
    int code;
};

// clang-format off
constexpr NamedKey namedKeys[] = {
    {"Escape", platform::key::Escape}, {"Return", platform::key::Return}, {"Enter", platform::key::Return},
    {"Space", platform::key::Space},   {"Tab", platform::key::Tab},       {"Back", platform::key::Back},
    {"LShift", platform::key::LShift}, {"RShift", platform::key::RShift}, {"LControl", platform::key::LControl},
    {"RControl", platform::key::RControl}, {"Up", platform::key::Up},     {"Down", platform::key::Down},
    {"Left", platform::key::Left},     {"Right", platform::key::Right},   {"F1", platform::key::F1},
    {"F2", platform::key::F2},         {"F3", platform::key::F3},         {"F4", platform::key::F4},
    {"F5", platform::key::F5},         {"F6", platform::key::F6},         {"F7", platform::key::F7},
    {"F8", platform::key::F8},         {"F9", platform::key::F9},         {"F10", platform::key::F10},
    {"F11", platform::key::F11},       {"F12", platform::key::F12},
};
// The letter keys in alphabetical order.
constexpr int letterKeys[26] = {
    platform::key::A, platform::key::B, platform::key::C, platform::key::D, platform::key::E, platform::key::F,
    platform::key::G, platform::key::H, platform::key::I, platform::key::J, platform::key::K, platform::key::L,
    platform::key::M, platform::key::N, platform::key::O, platform::key::P, platform::key::Q, platform::key::R,
    platform::key::S, platform::key::T, platform::key::U, platform::key::V, platform::key::W, platform::key::X,
    platform::key::Y, platform::key::Z,
};
// clang-format on

bool readNumber(const std::string& word, int& out) {
    // Nine characters at most keep std::stoi inside the int range: the extremes are 999999999 and
    // -99999999. A lone "-" or a leading "+" is refused, and out is written only on success.
    if (word.empty() || word.size() > 9) return false;
    size_t start = word[0] == '-' ? 1 : 0;
    if (start == word.size()) return false;
    for (size_t i = start; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    out = std::stoi(word);
    return true;
}

bool readState(const std::string& word, bool& down) {
    if (word != "down" && word != "up") return false;
    down = word == "down";
    return true;
}

int buttonByName(const std::string& name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    return -1;
}

}  // namespace

int keyCodeByName(const std::string& name) {
    int code = 0;
    // Numbers are tried before names, so "5" means code 5. A code such as 256 gives -1, because
    // apply uses the code as an index into the 256 key states.
    if (readNumber(name, code)) return code >= 0 && code < 256 ? code : -1;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return letterKeys[name[0] - 'A'];
    for (const NamedKey& key : namedKeys) {
        if (name == key.name) return key.code;
    }
    return -1;
}

bool InputScript::parseLine(int frame, const std::string& verb, std::istringstream& words) {
    std::string a, b, rest;
    words >> a >> b;
    // A third argument makes the line bad. A missing one leaves a or b empty, which the key,
    // button, state and number readers refuse.
    if (words >> rest) return false;
    Event event{};
    if (verb == "key" || verb == "press") {
        event.kind = Event::Kind::Key;
        event.code = keyCodeByName(a);
        if (event.code < 0) return false;
        if (verb == "key") return readState(b, event.down) && (add(frame, event), true);
        if (!b.empty()) return false;
        event.down = true;
        add(frame, event);
        event.down = false;
        add(frame + 1, event);
        return true;
    }
    if (verb == "mouse" || verb == "click") {
        event.kind = Event::Kind::Mouse;
        if (!readNumber(a, event.x) || !readNumber(b, event.y)) return false;
        add(frame, event);
        if (verb == "mouse") return true;
        Event button{Event::Kind::Button, 0, true};
        add(frame, button);
        button.down = false;
        add(frame + 1, button);
        return true;
    }
    if (verb == "button") {
        event.kind = Event::Kind::Button;
        event.code = buttonByName(a);
        return event.code >= 0 && readState(b, event.down) && (add(frame, event), true);
    }
    if (verb == "wheel") {
        event.kind = Event::Kind::Wheel;
        return b.empty() && readNumber(a, event.x) && (add(frame, event), true);
    }
    return false;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    return parse(lines, error);
}

bool InputScript::parse(std::istream& lines, std::string& error) {
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The comment is cut before the split, so a line with nothing else has no first word and
        // is skipped, yet still counts in the line number.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameWord, verb;
        if (!(words >> frameWord)) continue;
        int frame = 0;
        if (!readNumber(frameWord, frame) || frame < 1 || !(words >> verb) || !parseLine(frame, verb, words)) {
            // Events of the lines before the bad one stay filed.
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    return true;
}

void InputScript::apply(int frame, InputRecords& input) {
    auto found = events.find(frame);
    if (found != events.end()) {
        // Events run in the order they were filed and the last one wins: with "12 press P" above
        // "13 press P", frame 13 gets the release, then the new press, and the key stays down
        // until frame 14.
        for (const Event& event : found->second) {
            switch (event.kind) {
            case Event::Kind::Key:
                keys[static_cast<size_t>(event.code)] = event.down;
                break;
            case Event::Kind::Mouse:
                mouseSet = true;
                mouseX = event.x;
                mouseY = event.y;
                break;
            case Event::Kind::Button:
                buttons[static_cast<size_t>(event.code)] = event.down;
                break;
            // Turns go straight into the record and are not kept, unlike holds, so the next frame
            // does not repeat them.
            case Event::Kind::Wheel: {
                // Turns add up, at most to the ends of the int range.
                const long long turned = static_cast<long long>(input.mouseWheel) + event.x;
                input.mouseWheel = static_cast<int>(std::clamp<long long>(turned, INT_MIN, INT_MAX));
                break;
            }
            }
        }
    }
    // Merged with or: the script can hold a key down, but its "up" cannot release one the record
    // already reports as down.
    for (size_t i = 0; i < keys.size(); ++i) input.keyState[i] = input.keyState[i] || keys[i];
    for (size_t i = 0; i < buttons.size(); ++i) input.mouseButtons[i] = input.mouseButtons[i] || buttons[i];
    // Until the first mouse or click event the record's own cursor stays; afterwards the script's
    // position replaces it on each call.
    if (mouseSet) {
        input.mouseX = mouseX;
        input.mouseY = mouseY;
    }
}

}  // namespace Zorel

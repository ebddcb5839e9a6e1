// Map events: the label lines of a stage's talk file written as event
// headers ("*player(3-odd,h)", "*pos(4,5,6,7,20)", …) and the scene each one
// plays when its trigger comes.
#include "database/database.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "tactical/war.h"

namespace {

// Turns the labels of a stage's talk file into conditions and plays the talk scene whose
// conditions a trigger meets. parseMapEvents rebuilds mapEvents for one map: each label is split
// into keyword and parameters, and the keyword decides how the parameters are read. fireMapEvent
// then walks that list in label order and starts the first event that fits the trigger, so parsing
// has to come first. The two share the game variables as switches: firing sets an event's switch
// to 1, and a non-zero switch keeps the event silent.
constexpr int noSwitch = -1;

struct Header {
    Zorel::String keyword;
    std::vector<Zorel::String> parameters;
};

// The keyword is the text before the first "("; the parameters are the text
// after it, blanks removed and the closing bracket dropped, split at ",".
// Text after a second "(" is lost.
Header readHeader(const Zorel::String& line) {
    Header header;
    std::vector<Zorel::String> pieces = line.split("(");
    // A line without a bracket is all keyword, which is how a bare "*warstart" gets through.
    if (line.find('(') == std::string::npos || pieces.empty()) {
        header.keyword = line;
        return header;
    }
    header.keyword = pieces[0];
    if (pieces.size() < 2) return header;
    Zorel::String text = pieces[1];
    // Blanks go from the parameters only; one before the bracket stays in the keyword, which would
    // then match none of the keys. "*pos(4, 5,6,7,20)" leaves "4,5,6,7,20" after the next line,
    // hence five parameters.
    std::erase(text, ' ');
    if (!text.empty()) text.pop_back();
    header.parameters = text.split(",");
    return header;
}

void report(const char* what, const Zorel::String& line) { Zorel::String(Zorel::String(what) + line).logWarn(); }

// 0 means no restriction: a bad letter is reported, but the event stays and difficultyMatches
// accepts it at either setting.
int readDifficulty(const Zorel::String& text, const Zorel::String& line) {
    if (text == "n" || text == "N") return 1;
    if (text == "h" || text == "H") return 2;
    report("難易度パラメータが不正: ", line);
    return 0;
}

// -1 tells readTurn that the text is no mode word, so a lone parameter is then read as a turn
// number.
int readTurnMode(const Zorel::String& text) {
    if (text == "odd") return static_cast<int>(TurnMode::Odd);
    if (text == "even") return static_cast<int>(TurnMode::Even);
    if (text == "all") return static_cast<int>(TurnMode::All);
    return -1;
}

// N, "odd", "even", "all", or N-"odd", N-"even", N-"all".
void readTurn(MapEvent& event, const std::vector<Zorel::String>& parameters, const Zorel::String& line) {
    if (parameters.empty()) {
        report("マップイベントパラメータが不正: ", line);
        return;
    }
    const Zorel::String& text = parameters[0];
    // Exact is set first so that a plain number, or a suffix that is no mode word, keeps it.
    // "3-odd" ends as turn 3 with mode Odd.
    event.turnMode = static_cast<int>(TurnMode::Exact);
    if (text.find('-') == std::string::npos) {
        int mode = readTurnMode(text);
        if (mode >= 0)
            event.turnMode = mode;
        else
            event.turn = text.toInt();
        return;
    }
    std::vector<Zorel::String> halves = text.split("-");
    event.turn = halves.empty() ? 0 : halves[0].toInt();
    int mode = halves.size() >= 2 ? readTurnMode(halves[1]) : -1;
    if (mode >= 0)
        event.turnMode = mode;
    else
        report("ターンパラメータ指定が不正: ", line);
}

// The whole header of one event; false when the line declares none.
bool readEvent(MapEvent& event, const Zorel::String& line) {
    Header header = readHeader(line);
    const std::vector<Zorel::String>& p = header.parameters;
    const Zorel::String& key = header.keyword;
    // The index is not checked here, so each branch tests the size of p before it calls this.
    auto param = [&p](size_t i) -> const Zorel::String& { return p[i]; };
    if (key == "*warstart") {
        event.type = static_cast<int>(MapEventType::WarStart);
        if (!p.empty()) event.difficulty = readDifficulty(param(0), line);
        return true;
    }
    if (key == "*player" || key == "*enemy" || key == "*npc") {
        event.type = static_cast<int>(key == "*player"  ? MapEventType::Player
                                      : key == "*enemy" ? MapEventType::Enemy
                                                        : MapEventType::Npc);
        readTurn(event, p, line);
        if (p.size() == 2) event.difficulty = readDifficulty(param(1), line);
        return true;
    }
    if (key == "*pos") {
        event.type = static_cast<int>(MapEventType::Pos);
        if (p.size() < 4) {
            report("マップイベントパラメータが不正: ", line);
            return false;
        }
        // The order is left, top, right, bottom, both ends included: "*pos(4,5,6,7,20)" covers
        // columns 4 to 6 and rows 5 to 7, with variable 20 as its switch.
        for (size_t i = 0; i < 4; ++i) event.area[i] = param(i).toInt();
        if (p.size() >= 5) event.switchVar = param(4).toInt();
        if (p.size() >= 6) event.difficulty = readDifficulty(param(5), line);
        return true;
    }
    if (key == "*dead" || key == "*battle" || key == "*battleend") {
        event.type = static_cast<int>(key == "*dead"     ? MapEventType::Dead
                                      : key == "*battle" ? MapEventType::Battle
                                                         : MapEventType::BattleEnd);
        if (p.empty()) {
            report("マップイベントパラメータが不正: ", line);
            return false;
        }
        event.uid = param(0);
        if (p.size() >= 2) event.switchVar = param(1).toInt();
        // The third parameter depends on the keyword: a chara name for "*battle", which takes no
        // difficulty, and a difficulty for the other two.
        if (key == "*battle") {
            if (p.size() >= 3) event.charaId = charaIds[param(2)];
            if (p.size() >= 4) event.skillName = param(3);
        } else if (p.size() >= 3) {
            event.difficulty = readDifficulty(param(2), line);
        }
        return true;
    }
    report("マップイベントタイプが不正: ", line);
    return false;
}

// In Exact mode the number is the one turn that fits; in the other modes it is the first turn that
// may fit. So "3-even" fires on 4, 6, 8 and so on, and -1 lifts the limit.
bool turnMatches(const MapEvent& event, int turn) {
    if (event.turnMode == static_cast<int>(TurnMode::Exact)) return event.turn == -1 || event.turn == turn;
    if (event.turn != -1 && turn < event.turn) return false;
    if (event.turnMode == static_cast<int>(TurnMode::Odd)) return turn % 2 == 1;
    if (event.turnMode == static_cast<int>(TurnMode::Even)) return turn % 2 != 1;
    return true;
}

bool difficultyMatches(const MapEvent& event, int difficulty) {
    if (event.difficulty == 1) return difficulty == 0;
    if (event.difficulty == 2) return difficulty != 0;
    return true;
}

}  // namespace

// A switch must name a game variable; a header whose switch does not is
// reported and dropped, so firing never writes outside the variables.
void CWar::parseMapEvents(int mapNumber) {
    // Without this the events of the map parsed before would still fire.
    mapEvents.clear();
    const Zorel::String name = gameDatabase().map.get(mapNumber, "name");
    for (const Zorel::String& line : talk().labels(name)) {
        MapEvent event;
        event.label = line;
        if (!readEvent(event, line)) continue;
        if (event.switchVar != noSwitch && (event.switchVar < 0 || event.switchVar >= Zorel::gameVarCount)) {
            report("マップイベントのスイッチ番号が不正: ", line);
            continue;
        }
        mapEvents.push_back(event);
    }
}

// At most one scene starts per call, so the order of the labels is their priority. When two events
// with different switches fit the same trigger, the first plays and sets its switch, and the next
// such trigger reaches the second.
void CWar::fireMapEvent(int type, const Zorel::String& uid, int charaId, const Zorel::String& skillName, int x, int y) {
    const int level = difficulty();
    for (const MapEvent& event : mapEvents) {
        if (event.type != type || !turnMatches(event, turn) || !difficultyMatches(event, level)) continue;
        const auto& area = event.area;
        // -1 in area[0] turns the cell test off, so x and y matter only to events with an area.
        if (area[0] != -1 && !(area[0] <= x && x <= area[2] && area[1] <= y && y <= area[3])) continue;
        if (event.switchVar != noSwitch && Zorel::gameServices().var(event.switchVar) != 0) continue;
        // An empty uid, a charaId of -1 and an empty skillName each accept whatever the trigger
        // brings.
        if (!event.uid.empty() && event.uid != uid) continue;
        if (event.charaId != -1 && event.charaId != charaId) continue;
        if (!event.skillName.empty() && event.skillName != skillName) continue;
        talk().start(gameDatabase().map.get(mapId, "name"), event.label);
        if (event.switchVar != noSwitch) Zorel::gameServices().var(event.switchVar) = 1;
        return;
    }
}

#pragma once
// The talk commands that act on the war map and its units: win conditions,
// reinforcements and their AI, unit ids, states, hit points, moves, the
// camera and target markers, terrain destruction, formations, range and
// ability refreshes, victory, and a scripted fight. A talk line's fields are
// split at "、" (field 0 is the command); values within a field at ",".
//
// "Script cells" count x from the map's left and y from its bottom: script
// cell (x, y) is grid cell (x + offset x, 47 - offset y - y).
#include <memory>
#include <vector>

#include "engine/string.h"
#include "story/campaign_links.h"

class CWar;
class CChara;
class CPlayer;

// The veil frames after a scripted fight, as the talk counts them.
constexpr int scriptedFightFrames = 64;

class TalkWarCommands {
public:
    TalkWarCommands(CWar& war, CPlayer& player, CampaignFight& fight);
    ~TalkWarCommands();
    TalkWarCommands(const TalkWarCommands&) = delete;
    TalkWarCommands& operator=(const TalkWarCommands&) = delete;

    // The command names this table handles.
    static const std::vector<Zorel::String>& names();
    static bool isWarCommand(const Zorel::String& name);

    // Runs the line when its command is one of these; false otherwise. A
    // scripted fight sets `battleFrames` (the talk's veil) to 64; the lines
    // after it are read at once.
    bool run(const std::vector<Zorel::String>& fields);

    // The units a scripted fight made for "character,level" belong to the
    // talk: they are deleted once the fight is no longer active (call every
    // frame), or at once when the talk is reset (force). Members who left the
    // party are deleted once no fight runs, never earlier.
    void releaseFightUnits(bool force);

    // A member who has left the party (CPlayer::leaverRelease): it leaves the
    // war map at once; a fight that holds it plays on with it, and it is
    // deleted once no fight runs.
    void releaseLeaver(std::unique_ptr<CChara> unit);

    int battleFrames = 0;
    std::vector<std::unique_ptr<CChara>> fightUnits;
    std::vector<std::unique_ptr<CChara>> leavers;

private:
    friend struct TalkWarCommandTable;

    CChara* firstUnitOf(const Zorel::String& chara) const;
    std::vector<CChara*> unitsOf(const Zorel::String& chara) const;
    std::vector<CChara*> enemies() const;
    void breakScriptCell(int x, int y);
    void scriptedFight(const std::vector<Zorel::String>& fields);
    CChara* fighter(const Zorel::String& field);

    CWar& war;
    CPlayer& player;
    CampaignFight& fight;
};

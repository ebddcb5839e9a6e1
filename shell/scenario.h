#pragma once
// CScenario: the scenario and chapter-card object. It holds the current part
// and scenario numbers; the scenario's row of scenario.csv is read through
// the readers below at the moment of each call. Advancing scenarios, the
// chapter cards and the talk scripts come with the story code.
#include "engine/string.h"
#include "shell/game_env.h"

class CScenario : public CObject<GameEnv> {
public:
    CScenario() = default;
    ~CScenario() override = default;

    void set(int newPart, int newScenario) {
        part = newPart;
        scenario = newScenario;
    }

    // Cells of the current scenario's row.
    int getMapId() const;             // "map" through the map name table
    bool isSortieSelectable() const;  // "irekae" is 1
    bool isNoIntermission() const;    // "noim" is 1
    int getMax() const;               // "max": the sortie limit
    Zorel::String getImback() const;  // "imback": the intermission background
    Zorel::String getForce() const;   // "force": the forced sortie list
    Zorel::String getNg() const;      // "ng": the sortie exclusion list
    Zorel::String getShop() const;    // "shop": the shop list
    // Save-slot captions of any scenario.
    static Zorel::String getScenarioName(int scenario);
    static Zorel::String getName(int scenario);

    int part = 0;
    int scenario = 0;
};

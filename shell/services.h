#pragma once
// The game services the engine reads, answered from the game environment and
// the input state of the frame loop.
#include "engine/game_services.h"

namespace Zorel {

class ShellServices : public GameServices {
public:
    int& setting(const String& key) override;
    int& var(int index) override;
    int frameCount() const override;
    bool systemFlag(int array, int index) const override;
    void setSystemFlag(int array, int index, bool on) override;
    InputRecords& input() override;

private:
    int outOfRangeVar = 0;
};

// The keyboard and mouse as the frame loop read them in this frame.
InputRecords& inputState();

}  // namespace Zorel

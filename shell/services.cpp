/*
 * Answers the engine's requests for settings, variables and flags from gameEnv, and for input from
 * one record that inputState() returns too, so both sides see the same data. Indices out of range
 * never reach the arrays.
 */
#include "shell/services.h"

#include "shell/game_env.h"

namespace Zorel {
namespace {

InputRecords records;

// The array number is tested first because it then indexes systemFlagSizes.
bool flagInRange(int array, int index) {
    return array >= 0 && array < static_cast<int>(systemFlagSizes.size()) && index >= 0 &&
           index < systemFlagSizes[static_cast<size_t>(array)];
}

}  // namespace

InputRecords& inputState() { return records; }

int& ShellServices::setting(const String& key) { return gameEnv->settings[key]; }

int& ShellServices::var(int index) {
    if (index < 0 || index >= gameVarCount) {
        // Cleared at each bad access, so a value written through an earlier bad reference is not
        // read back.
        outOfRangeVar = 0;
        return outOfRangeVar;
    }
    return gameEnv->vars[static_cast<size_t>(index)];
}

int ShellServices::frameCount() const { return gameEnv->frameCount; }

bool ShellServices::systemFlag(int array, int index) const {
    return flagInRange(array, index) && gameEnv->systemFlags[static_cast<size_t>(array)][static_cast<size_t>(index)];
}

void ShellServices::setSystemFlag(int array, int index, bool on) {
    if (flagInRange(array, index)) gameEnv->systemFlags[static_cast<size_t>(array)][static_cast<size_t>(index)] = on;
}

InputRecords& ShellServices::input() { return records; }

}  // namespace Zorel

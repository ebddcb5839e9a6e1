#include "engine/game_services.h"

namespace Zorel {

namespace {

GameServices* installed = nullptr;

bool flagInRange(int array, int index) {
    return array >= 0 && array < static_cast<int>(systemFlagSizes.size()) && index >= 0 &&
           index < systemFlagSizes[static_cast<size_t>(array)];
}

}  // namespace

LocalGameServices::LocalGameServices() {
    for (size_t i = 0; i < systemFlags.size(); ++i)
        systemFlags[i].assign(static_cast<size_t>(systemFlagSizes[i]), false);
}

int& LocalGameServices::var(int index) {
    if (index < 0 || index >= gameVarCount) {
        // A bad index gets a scratch slot, cleared on each such call, so it reads as 0 and a write
        // to it reaches no game variable.
        outOfRangeVar = 0;
        return outOfRangeVar;
    }
    return vars[static_cast<size_t>(index)];
}

bool LocalGameServices::systemFlag(int array, int index) const {
    return flagInRange(array, index) && systemFlags[static_cast<size_t>(array)][static_cast<size_t>(index)];
}

void LocalGameServices::setSystemFlag(int array, int index, bool on) {
    if (flagInRange(array, index)) systemFlags[static_cast<size_t>(array)][static_cast<size_t>(index)] = on;
}

GameServices& gameServices() {
    static LocalGameServices standIn;
    return installed ? *installed : standIn;
}

// Only the pointer is kept: the caller still owns the object and must install null or another one
// before destroying it.
void setGameServices(GameServices* services) { installed = services; }

}  // namespace Zorel

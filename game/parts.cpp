#include "game/parts.h"

#include "shell/seams.h"

// Every part not built yet keeps the shell's stand-in.
void installGameParts() { Zorel::installSeams({}); }

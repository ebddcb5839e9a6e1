#pragma once
// What a part may lack while the game is put together: a stand-in answers for
// it and writes "not built yet: <part>" to the log the first time it is asked
// anything (the log is on in developer mode).
#include "engine/missing_part.h"

using Zorel::MissingPart;

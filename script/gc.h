#pragma once
// The cycle collector. Reference counting frees everything except cells that
// hold each other; `collectGarbage` finds those by marking what the global
// object reaches, then counting the references every other cell holds to
// the others: a cell whose count holds references that none of them explains
// is held from outside (native code, a machine's stack, a scope, compiled
// code) and survives.
// It only runs when a script asks for it.

#include "script/values/pool.h"

namespace PSL {

void collectGarbage(CellList& cells);

}  // namespace PSL

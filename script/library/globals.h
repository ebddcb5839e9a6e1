#pragma once
// The built-in globals every script sees, installed into the shared global
// object. Each host machine installs them again: names set by assignment get
// their built-in values back, names got-or-inserted keep what they hold.

#include "script/values/variable.h"

namespace PSL {

class PSLVM;

// int, float, string, true, false, nil, hex, ref, pointer, nullptr, thread,
// version, object, null, print, type.
void defineGlobals(PSLVM& machine);
// range, foreach, map, filter, reduce, new, eval, GarbageCollection and the
// library objects.
void defineLibraries(PSLVM& machine);

// The library installers, each filling the object it is given.
void installStringLibrary(variable& library);
void installArrayLibrary(variable& library);
void installTableLibrary(variable& library);
void installFileLibrary(variable& library);
void installBinaryLibrary(variable& library);
void installTimeLibrary(variable& library);
void installMathLibrary(variable& library);

// Sets the object's member of that name to the value, sharing its cell; the
// libraries install their natives this way.
void setMember(variable& object, const char* name, const variable& value);

// Calls a script value from native code on a temporary machine over the
// global object; the result holds its own reference.
variable callValue(const variable& callee, const variable& argument);

}  // namespace PSL

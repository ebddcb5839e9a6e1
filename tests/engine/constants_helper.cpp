// A second source file with its own per-file objects, for constants_test.cpp.
#include "engine/constants.h"

namespace constants_helper {

Zorel::RandomGen& otherRandomGen() { return randomGen; }
const Zorel::EasingTable& otherEasingTable() { return easingTable; }
const Zorel::String& otherMusic3Path() { return music3Path; }

}  // namespace constants_helper

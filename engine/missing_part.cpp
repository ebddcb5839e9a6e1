#include "engine/missing_part.h"

#include <cstdlib>

#include "engine/string.h"

namespace Zorel {

void MissingPart::note() const {
    if (noted) return;
    noted = true;
    String("not built yet: %s", name).logInfo();
}

void notBuilt(const char* part) {
    String("not built yet: %s", part).logError();
    std::abort();
}

}  // namespace Zorel

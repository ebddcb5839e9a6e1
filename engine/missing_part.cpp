#include "engine/missing_part.h"

#include "engine/string.h"

namespace Zorel {

void MissingPart::note() const {
    if (noted) return;
    noted = true;
    String("not built yet: %s", name).logInfo();
}

}  // namespace Zorel

#include "engine/sound.h"

#include "platform/impl/common/handles.h"  // until the kit's image header lands: DeleteGraph

namespace Zorel {

Sound::Sound(int kitHandle, int frequency, float volumeFactor)
    : handle(new int(kitHandle),
             [](int* owned) {
                 platform::impl::ReleaseHandle(*owned);  // what DeleteGraph does for a sound
                 delete owned;
             }),
      frequency(frequency),
      volumeFactor(volumeFactor) {}

}  // namespace Zorel

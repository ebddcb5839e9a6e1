#include "engine/sound.h"

#include "platform/image.h"

namespace Zorel {

Sound::Sound(int kitHandle, int frequency, float volumeFactor)
    : handle(new int(kitHandle),
             [](int* owned) {
                 platform::DeleteGraph(*owned);  // frees a kit handle of any kind
                 delete owned;
             }),
      frequency(frequency),
      volumeFactor(volumeFactor) {}

}  // namespace Zorel

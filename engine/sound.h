#pragma once
// A kit sound shared by value: copies share one kit handle, and the last copy
// releases it.
#include <memory>

namespace Zorel {

class Sound {
public:
    Sound() = default;
    // Takes ownership of the kit handle (-1 for a sound that failed to load).
    Sound(int kitHandle, int frequency, float volumeFactor);
    virtual ~Sound() = default;

    // The kit handle, or -1 for an empty Sound.
    int kitHandle() const { return handle ? *handle : -1; }

    std::shared_ptr<int> handle;
    int frequency = 0;          // Hz, as the kit reported it right after loading
    float volumeFactor = 1.0f;  // multiplies the volume setting
};

}  // namespace Zorel

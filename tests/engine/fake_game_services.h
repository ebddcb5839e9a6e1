#pragma once
// Game services for engine tests: in-memory values the test sets directly,
// installed for the fake's lifetime.
#include "engine/game_services.h"

namespace Zorel {

class FakeGameServices : public LocalGameServices {
public:
    FakeGameServices() { setGameServices(this); }
    ~FakeGameServices() override { setGameServices(nullptr); }
    FakeGameServices(const FakeGameServices&) = delete;
    FakeGameServices& operator=(const FakeGameServices&) = delete;
};

}  // namespace Zorel

#pragma once
// Holders of a shared kit handle for 3-D lights and models. The battle map
// keeps a fixed set of them; nothing gives them a handle, so they stay empty.
#include <memory>

namespace Zorel {

class Light {
public:
    Light() = default;
    virtual ~Light() = default;
    std::shared_ptr<int> handle;
};

class Model {
public:
    Model() = default;
    virtual ~Model() = default;
    std::shared_ptr<int> handle;
};

}  // namespace Zorel

#include "world/worldobj.h"

#include "support/slicer.h"

// A list would go on naming a member deleted behind its back.
WorldObject::~WorldObject() {
    if (registered_) Fatal("%s (%d): Unexpected error", "src/worldobj", __LINE__);
}

std::weak_ptr<const void> WorldObject::LifeToken() const {
    if (!life_) life_ = std::make_shared<const char>('\0');
    return life_;
}

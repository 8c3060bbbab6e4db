#include "worldobj.h"

#include "support/slicer.h"

// A list would go on naming a member deleted behind its back.
WorldObject::~WorldObject() {
    if (registered_) Fatal("%s (%d): Unexpected error", "src/worldobj", __LINE__);
}

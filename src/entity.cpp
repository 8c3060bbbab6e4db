#include "entity.h"

bool Entity::Save(PACKFILE* stream) {
    return ScriptedObject::Save(stream) && Save32(stream, static_cast<uint32_t>(icon_index_)) != -1;
}

bool Entity::Load(PACKFILE* stream) {
    if (!ScriptedObject::Load(stream)) return false;
    icon_index_ = Load32Signed(stream);
    return StreamOk(stream);
}

/*
 * Saves the icon index after the scripted object's own state; a failed load keeps the previous
 * index.
 */
#include "entity.h"

void Entity::Save(SaveStream& stream) {
    ScriptedObject::Save(stream);
    stream.Save32Signed(icon_index_);
}

void Entity::Load(LoadStream& stream) {
    ScriptedObject::Load(stream);
    const int32_t index = stream.Load32Signed();
    if (stream.ok()) icon_index_ = index;
}

/*
 * Holds one objects'-sprite-cache reference for the icon index, moved whenever the index is set or
 * loaded and released on destruction.
 */
#include "world/entity.h"

#include "world/sprmngr.h"

Entity::~Entity() { SetIconIndex(-1); }

void Entity::SetIconIndex(int32_t index) {
    // Taking the new reference before releasing the old one means re-setting the same index never
    // lets its reference go.
    if (index != -1) ObjectSprites().AddRef(index);
    if (icon_index_ != -1) ObjectSprites().Release(icon_index_);
    icon_index_ = index;
}

void Entity::Save(SaveStream& stream) {
    ScriptedObject::Save(stream);
    stream.Save32Signed(icon_index_);
}

void Entity::Load(LoadStream& stream) {
    ScriptedObject::Load(stream);
    const int32_t index = stream.Load32Signed();
    if (!stream.ok()) return;
    if (index != -1 && !ObjectSprites().IsArchiveItem(index)) return stream.Fail();
    SetIconIndex(index);
}

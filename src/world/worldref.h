// A safe reference to a world object: the only way anything keeps another
// world object past the call it was handed in. Objects are deleted by the
// item manager whenever a hook, a death or a map change says so, and nobody
// is told; a WorldRef notices by itself, so a deletion costs no search for
// the pointers to the object.
#pragma once

#include <memory>

#include "world/worldobj.h"

template <class T>
class WorldRef {
public:
    WorldRef() = default;
    explicit WorldRef(T* object) : object_(object) {
        if (object) token_ = object->LifeToken();
    }

    // The object, or null once it is deleted or waits for deletion, even
    // when a new object has since taken its address. The object is read only
    // while its token shows it is still there.
    T* Get() const { return object_ && !token_.expired() && !object_->dead() ? object_ : nullptr; }
    // Made from no object at all (as against one that has gone).
    bool Empty() const { return object_ == nullptr; }
    // Whether it names `object`, still there.
    bool Is(const T* object) const { return object && Get() == object; }

private:
    T* object_ = nullptr;
    std::weak_ptr<const void> token_;
};

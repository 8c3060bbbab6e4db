/*
 * Keeps one replaceable function that answers a character's view traits; while none is set,
 * ViewTraitsOf answers the defaults.
 */
#include "charview.h"

#include <utility>

namespace {

ViewTraitsSource& Source() {
    static ViewTraitsSource source;
    return source;
}

}  // namespace

CharacterViewTraits ViewTraitsOf(const CharacterItem* character) {
    return Source() ? Source()(character) : CharacterViewTraits{};
}

void SetViewTraitsSource(ViewTraitsSource source) { Source() = std::move(source); }

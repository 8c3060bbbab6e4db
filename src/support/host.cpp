/*
 * Keeps the installed host by value; each HostScope saves the host it replaces and restores it on
 * destruction, failing fatally if it is not the innermost scope.
 */
#include "support/host.h"

#include "support/slicer.h"

namespace {

Host installed;
const HostScope* innermost = nullptr;

}  // namespace

const Host& TheHost() { return installed; }

HostScope::HostScope(const Host& host) : previous_(installed), outer_(innermost) {
    innermost = this;
    installed = host;
}

HostScope::~HostScope() {
    if (innermost != this) Fatal("%s (%d): Unexpected error", "src/host", __LINE__);
    innermost = outer_;
    installed = previous_;
}

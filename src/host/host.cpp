#include "host/host.h"

#include "support/slicer.h"

namespace {

Host installed;
const HostScope* innermost = nullptr;

// The script runtime lies below the core and keeps its own hook for where
// errors are shown; the host is the only one that sets it.
void Install(const Host& host) {
    installed = host;
    SetScriptErrorShower(host.show_script_error);
}

}  // namespace

const Host& TheHost() { return installed; }

HostScope::HostScope(const Host& host) : previous_(installed), outer_(innermost) {
    innermost = this;
    Install(host);
}

HostScope::~HostScope() {
    if (innermost != this) Fatal("%s (%d): Unexpected error", "src/host", __LINE__);
    innermost = outer_;
    Install(previous_);
}

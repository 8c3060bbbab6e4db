// The host as the core sees it: the host itself lies below every layer
// (support/host.h); here it comes with the interfaces of the core's seams.
#pragma once

#include "host/cmdqueue.h"
#include "host/screenseam.h"
#include "script/luastate.h"
#include "support/host.h"

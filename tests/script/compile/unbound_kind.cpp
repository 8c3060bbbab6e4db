// Binds a function whose parameter (TAMREL_UNBOUND_PARAMETER) or result
// (TAMREL_UNBOUND_RESULT) has no script kind: neither must compile. Built with
// TAMREL_BOUND_KIND both are numbers and it must, which shows that the
// failures come from the binder and not from the way the check compiles.
#include "script/luabinder.h"

namespace {

struct NoScriptKind {};

#if defined(TAMREL_BOUND_KIND)
using Parameter = int32_t;
using Result = int32_t;
#elif defined(TAMREL_UNBOUND_RESULT)
using Parameter = int32_t;
using Result = NoScriptKind;
#else
using Parameter = NoScriptKind;
using Result = int32_t;
#endif

Result Take(Parameter) { return {}; }

}  // namespace

lua_CFunction bound = ScriptFunction<Take>;

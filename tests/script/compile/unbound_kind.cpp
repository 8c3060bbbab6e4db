// Binds a function whose parameter has no argument kind: this must not
// compile. Built with TAMREL_BOUND_KIND the parameter is a number and it
// must, which shows that the failure comes from the binder and not from
// the way the check compiles it.
#include "script/luabinder.h"

namespace {

struct NoScriptKind {};

#ifdef TAMREL_BOUND_KIND
using Parameter = int32_t;
#else
using Parameter = NoScriptKind;
#endif

int32_t Take(Parameter) { return 0; }

}  // namespace

lua_CFunction bound = ScriptFunction<Take>;

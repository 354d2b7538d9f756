// Stand-in for the generated binding table: registers nothing yet, so the
// scripts run with the standard libraries only. This file is replaced by the
// generated table and removed when that lands.
#include "script/Bindings.h"

int OpenLuaBindings(lua_State*)
{
    return 0;
}

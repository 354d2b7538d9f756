// The binding table: the game and kit functions, types and constants that a
// script can reach. Every Lua state of the game receives it.
#pragma once

struct lua_State;

// Registers the whole table into the globals of L (right after the standard
// libraries, before any script runs). Returns 1.
int OpenLuaBindings(lua_State* L);

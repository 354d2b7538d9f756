// The wiring of the floors: the program's shell hands the floors below it what
// only the shell may name, the scene table to the scene base and the binding
// table to the Lua host. Every program that links the whole game (tavrin_game)
// is wired before main runs: Wiring.cpp is compiled into each one, so the
// tests drive scenes and scripts wired as the game is, without its start-up.
#pragma once

void ConnectFloors();

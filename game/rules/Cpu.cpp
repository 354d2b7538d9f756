/*
 * Takes the stage's pointers as given and owns none of them; the constructor does not enter the
 * lock.
 */
#include "rules/Cpu.h"

Cpu::Cpu(int mapId, std::vector<Person*>* units, MapState* terrain, ShienkaiwaTable* supportTable, double* cursorX,
         double* cursorY, CRITICAL_SECTION* lock, int thinkDelay)
    : mapId(mapId), units(units), terrain(terrain), supportTable(supportTable), thinkDelay(thinkDelay),
      cursorX(cursorX), cursorY(cursorY), lock(lock)
{
}

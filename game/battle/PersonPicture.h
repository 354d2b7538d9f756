// A unit's map picture drawn stretched into a rectangle of the screen, as the
// unit list and the preparation screens show their units.
#pragma once

class Person;

// The cell (row, frame) of the map sheet of the last unit of the transform
// chain that starts at `unit`, stretched into (x1, y1)-(x2, y2), transparent.
// Row 4 (facing the viewer) becomes row 0 for a unit whose front-row flag is 0.
void DrawPersonImgExtend(const Person* unit, int x1, int y1, int x2, int y2, int row, int frame);

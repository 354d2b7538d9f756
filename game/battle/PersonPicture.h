// A unit's pictures drawn into a rectangle of the screen: its map picture
// stretched, as the unit list and the preparation screens show their units,
// and its portrait, as the message windows and the panels show a speaker.
#pragma once

class Person;

// The cell (row, frame) of the map sheet of the last unit of the transform
// chain that starts at `unit`, stretched into (x1, y1)-(x2, y2), transparent.
// Row 4 (facing the viewer) becomes row 0 for a unit whose front-row flag is 0.
void DrawPersonImgExtend(const Person* unit, int x1, int y1, int x2, int y2, int row, int frame);
// The portrait of the unit's form in effect in the square (x, y) of edge
// `size`; mirrored unless asStored, and always for a transformed unit.
void DrawTatie(Person* unit, int x, int y, int size, bool asStored);
// The portrait of a message window's speaker (none for null): on the left,
// mirrored, for a unit facing left or up, else on the right as stored.
void DrawSpeakerTatie(Person* speaker);

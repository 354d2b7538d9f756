// The image managers and text lists that every scene uses: made in one order
// by the loader (and by test fixtures), deleted by the shutdown.
#pragma once

// Makes, in this order: the general and person images, the map images (loaded),
// the models (loaded; only when models), the three text lists, the script text
// lists 10099 and 10098 (only when scriptLists) and the three text-image sheets
// (loaded). A load that throws leaves what was made so far.
void CreateManagers(bool models, bool scriptLists);

// Deletes the three text-image sheets, the three text lists and the script text
// lists, clearing each global.
void DeleteTextManagers();
// Deletes the models, the map, person and general images, clearing each global.
void DeleteImageManagers();

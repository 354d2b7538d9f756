// The groups of the art, each written under the output folder and listed.
#pragma once

#include "ArtFiles.h"

namespace art {

// General images 100001-100184 and their English twins.
void MakeGeneralImages(Context& c);
// The story cast's unit images and the intro sheet.
void MakeUnitImages(Context& c);
void MakeIntroSheet(Context& c);
// Unit images of the character table's rows beyond the story cast.
void MakeCharaTableUnitImages(Context& c);
// Map tiles, their models and textures; the tiles of map one.
void MakeMap(Context& c);
void MakeMapOneTiles(Context& c);

} // namespace art

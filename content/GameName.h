// The game's name in Japanese, as the art, the title picture and the opening
// logo show it: one spelling for every picture that carries it.
#pragma once

#define TAVRIN_JAPANESE_NAME_U8 u8"タヴリン・モルヴァード"
#define TAVRIN_JAPANESE_NAME_U32 U"タヴリン・モルヴァード"

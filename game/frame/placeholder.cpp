// Defines a single global integer, zero at start, and nothing else.
int game_placeholder_symbol = 0;

// Defines a single global integer with external linkage, initialised to zero.
int kit_placeholder_symbol = 0;

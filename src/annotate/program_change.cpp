#include "annotate/program_change.h"

void note_program_change(uint8_t, uint8_t) {}

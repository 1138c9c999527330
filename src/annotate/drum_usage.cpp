/*
 * Gives the three drum usage functions empty bodies that change nothing.
 */
#include "annotate/drum_usage.h"

void clear_drum_usage() {}
void note_drum_hit(uint8_t) {}
void print_drum_report() {}

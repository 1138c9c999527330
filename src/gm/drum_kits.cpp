#include "gm/drum_kits.h"

#include <cstring>

namespace {

struct kit_range {
    uint8_t last_program;
    int kit;
};

// Checked in this order; the first range that holds the program decides.
// Program 24 alone is the TR-808 kit; 25 to 39 are the electric kit.
const kit_range kit_ranges[] = {
    {15, 0}, {23, 1}, {24, 3}, {39, 2}, {47, 4}, {55, 5}, {127, unknown_drum_kit},
};

} // namespace

int drum_kit_for_program(uint8_t program)
{
    for (const kit_range &r : kit_ranges)
        if (program <= r.last_program) return r.kit;
    return unknown_drum_kit;
}

const char *program_name(bool drum_channel, uint8_t program)
{
    if (drum_channel) return drum_kit_names[drum_kit_for_program(program)];
    return instrument_names[program & 0x7F];
}

void clear_drum_usage(drum_usage_record &usage)
{
    std::memset(usage.struck, 0, sizeof usage.struck);
    usage.kit = 0;
}

void select_drum_kit(drum_usage_record &usage, uint8_t program)
{
    int kit = drum_kit_for_program(program);
    usage.kit = static_cast<int16_t>(kit == unknown_drum_kit ? 0 : kit);
}

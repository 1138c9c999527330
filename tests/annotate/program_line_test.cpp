/*
 * Checks which drum kit a program number selects, first through the lookup function alone, then
 * through a sink that is handed program events directly, without a file being scanned. The sink
 * keeps its current kit from one event to the next, so the events of each case build on each
 * other.
 */
#include "annotate/listing_sink.h"
#include "gm/drum_kits.h"
#include "gm/gm_names.h"

#include <gtest/gtest.h>

namespace {

struct kit_case {
    int program;
    int kit;             // as selected
    const char *name;    // as printed
    // Differs from kit only for the unknown set: program 56 selects 6 for the name, but leaves the
    // sink on kit 0.
    int current_kit;     // drum_kit afterwards
};

TEST(DrumKitSelection, EveryBoundary)
{
    // Both ends of each range, such as 16 and 23 for kit 1; program 24 is a range of its own.
    const kit_case cases[] = {
        {0, 0, "Standard Drum Set", 0},          {15, 0, "Standard Drum Set", 0},
        {16, 1, "Power Drum Set", 1},            {23, 1, "Power Drum Set", 1},
        {24, 3, "TR-808 Drum Set", 3},           {25, 2, "Electric Drum Set", 2},
        {39, 2, "Electric Drum Set", 2},         {40, 4, "Brush Percussion Set", 4},
        {47, 4, "Brush Percussion Set", 4},      {48, 5, "Orchestra Percussion Set", 5},
        {55, 5, "Orchestra Percussion Set", 5},  {56, 6, "Unknown Drum Set", 0},
        {127, 6, "Unknown Drum Set", 0},
    };
    for (const kit_case &c : cases) {
        int kit = drum_kit_for_program(uint8_t(c.program));
        EXPECT_EQ(kit, c.kit) << "program " << c.program;
        EXPECT_STREQ(drum_kit_names[kit], c.name) << "program " << c.program;
        listing_settings settings;
        settings.instruments = true;
        listing_sink sink;
        file_output out;
        sink.settings = settings;
        sink.start(out);
        // Starting from 4, a row that expects 0 passes only if the event itself stores 0.
        sink.drums.kit = 4;
        sink.on_program(smf::program_event{10, uint8_t(c.program), 0, 0, 0});
        EXPECT_EQ(sink.drums.kit, c.current_kit) << "program " << c.program;
        sink.on_program(smf::program_event{1, uint8_t(c.program), 0, 0, 0});
        EXPECT_EQ(sink.drums.kit, c.current_kit) << "channel 1 leaves the kit alone";
        // Without -i a program change neither makes a line nor chooses a kit.
        sink.settings.instruments = false;
        // Program 25 would choose kit 2, so a change shows in each row that expects another kit.
        sink.on_program(smf::program_event{10, 25, 0, 0, 0});
        EXPECT_EQ(sink.drums.kit, c.current_kit) << "program " << c.program;
        clear_output(out);
    }
}

} // namespace

#include "annotate/drum_report.h"

#include "output/output.h"

namespace {

constexpr int entries_per_row = 3;

// Prints one entry of 25 characters, opening a new row when the current
// one holds three entries already.
void print_drum_entry(int kit, int note, int &free_places)
{
    if (free_places == 0) {
        out_printf("\n  ");
        free_places = entries_per_row - 1;
    } else {
        --free_places;
    }
    out_printf("%c%2d:%-20s ", drum_kit_letters[kit], note, drum_note_name(kit, note));
}

} // namespace

// Entries run kit by kit and, within a kit, by rising note number, so a
// note struck under two kits is shown twice.
void print_drum_report(const drum_usage_record &usage)
{
    out_printf(" Drums Used (General Midi):\n  ");
    int free_places = entries_per_row;
    for (int kit = 0; kit < drum_kit_count; ++kit)
        for (int note = first_drum_note; note <= last_drum_note; ++note)
            if (usage.struck[kit][note - first_drum_note])
                print_drum_entry(kit, note, free_places);
    if (free_places == entries_per_row) out_printf("\n   <None>\n");
    out_printf("\n");
}

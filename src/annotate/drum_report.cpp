#include "annotate/drum_report.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int entries_per_row = 3;

void append_text(file_output &out, const char *text)
{
    append_body(out, text, std::strlen(text));
}

// Appends one entry of 25 characters, opening a new row when the current
// one holds three entries already.
void append_drum_entry(file_output &out, int kit, int note, int &free_places)
{
    if (free_places == 0) {
        append_text(out, "\n  ");
        free_places = entries_per_row - 1;
    } else {
        --free_places;
    }
    char entry[32];
    std::snprintf(entry, sizeof entry, "%c%2d:%-20s ", drum_kit_letters[kit], note,
                  drum_note_name(kit, note));
    append_text(out, entry);
}

} // namespace

// Entries run kit by kit and, within a kit, by rising note number, so a
// note struck under two kits is shown twice.
void append_drum_report(const drum_usage_record &usage, file_output &out)
{
    append_text(out, " Drums Used (General Midi):\n  ");
    int free_places = entries_per_row;
    for (int kit = 0; kit < drum_kit_count; ++kit)
        for (int note = first_drum_note; note <= last_drum_note; ++note)
            if (usage.struck[kit][note - first_drum_note])
                append_drum_entry(out, kit, note, free_places);
    if (free_places == entries_per_row) append_text(out, "\n   <None>\n");
    append_text(out, "\n");
}

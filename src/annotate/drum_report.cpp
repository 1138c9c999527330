#include "annotate/drum_report.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int entries_per_row = 3;

// An entry is 25 characters; the buffer leaves room for a name longer
// than its column, cut as the entry's own buffer cuts it.
constexpr size_t entry_room = 32;

void append_text(file_output &out, const char *text)
{
    append_body(out, text, std::strlen(text));
}

// A row of entries, kept until it is whole: the output stores or drops a
// piece whole, so a row that is stored is never missing an entry or its
// line feed.
struct drum_row {
    char text[2 + entries_per_row * (entry_room - 1) + 2] = "  ";
    size_t len = 2;
    int entries = 0;
};

void end_row(drum_row &row, file_output &out)
{
    row.text[row.len++] = '\n';
    append_body(out, row.text, row.len);
    row.len = 2;
    row.entries = 0;
}

void add_entry(drum_row &row, int kit, int note, file_output &out)
{
    char entry[entry_room];
    int n = std::snprintf(entry, sizeof entry, "%c%2d:%-20s ", drum_kit_letters[kit], note,
                          drum_note_name(kit, note));
    size_t len = n < 0 ? 0 : static_cast<size_t>(n) < sizeof entry ? static_cast<size_t>(n)
                                                                    : sizeof entry - 1;
    std::memcpy(row.text + row.len, entry, len);
    row.len += len;
    if (++row.entries == entries_per_row) end_row(row, out);
}

} // namespace

// Entries run kit by kit and, within a kit, by rising note number, so a
// note struck under two kits is shown twice. Each line goes to the output
// as one piece.
void append_drum_report(const drum_usage_record &usage, file_output &out)
{
    append_text(out, " Drums Used (General Midi):\n");
    drum_row row;
    bool any = false;
    for (int kit = 0; kit < drum_kit_count; ++kit)
        for (int note = first_drum_note; note <= last_drum_note; ++note)
            if (usage.struck[kit][note - first_drum_note]) {
                add_entry(row, kit, note, out);
                any = true;
            }
    if (row.entries > 0 || !any) end_row(row, out);
    if (!any) append_text(out, "   <None>\n\n");
}

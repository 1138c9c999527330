/*
 * Lays out one listing row as three pieces added in order to the head of a file's output: the
 * padded name, a middle of size, format, track count and time, and the name column ended by a line
 * feed. Names are padded first and passed through make_shown afterwards, and only when the listing
 * goes to a terminal.
 */
#include "catalogue/listing.h"

#include "output/formatters.h"
#include "output/output.h"
#include "platform/name_width.h"

#include <cstdio>
#include <cstring>

size_t build_display_name(const std::string &file_name, char *out)
{
    size_t len = 0;
    size_t n = file_name.size() < shown_name_max ? file_name.size() : shown_name_max;
    for (size_t i = 0; i < n; ++i) {
        char c = file_name[i];
        // A leading dot, or a dot in a name too long for the columns, is
        // part of the name itself; any other fills the base to 9 columns.
        if (c == '.' && len != 0) {
            // For "SONG.MID" the base has 4 columns, so 5 blanks take the place of the dot and
            // "MID" follows. Once filled, the name is at least 9 columns wide, so a later dot gets
            // no blanks and is kept: "A.B.MID" ends in "B.MID".
            size_t blanks = blanks_to_fill(out, len, 9);
            if (blanks != 0) {
                std::memset(out + len, ' ', blanks);
                len += blanks;
                continue;
            }
        }
        out[len++] = c;
    }
    out[len] = 0;
    return len;
}

void print_header()
{
    out_printf("Filename                     Size F #T  Time Midi Name\n"
               "----------------------------------------------------------------------------\n");
}

namespace {

void append_piece(file_output &out, const char *text, size_t len)
{
    append_head(out, text, len);
}

// The name by the terminal rule, filled with blanks to 14 columns.
void append_shown_name(file_output &out, const std::string &file_name, bool terminal)
{
    char shown[shown_name_max + 16];
    size_t len = build_display_name(file_name, shown);
    // Counted before make_shown may change bytes, so the number of blanks is the same on a
    // terminal or off it.
    size_t blanks = blanks_to_fill(shown, len, 14);
    if (terminal) make_shown(shown, len);
    std::memset(shown + len, ' ', blanks);
    append_piece(out, shown, len + blanks);
}

} // namespace

void append_listing_line(const std::string &file_name, uint64_t file_size,
                         const smf::scan_result &scan, bool terminal, file_output &out)
{
    char time_text[play_time_max + 1];
    char size_text[8];
    format_play_time(scan.file_time_usec, time_text);
    format_file_size(file_size, size_text);
    append_shown_name(out, file_name, terminal);
    char middle[64];
    int n = std::snprintf(middle, sizeof middle, "            %s %c %2d %s ", size_text,
                          scan.format_char, scan.track_count, time_text);
    append_piece(out, middle, static_cast<size_t>(n));
    char name[smf::message_max + 2];
    size_t len = std::strlen(scan.name_column);
    std::memcpy(name, scan.name_column, len);
    if (terminal) make_shown(name, len);
    // Added after make_shown, because the terminal rule replaces bytes below 0x20 and would take
    // the line feed too.
    name[len++] = '\n';
    append_piece(out, name, len);
}

#include "annotate/listing_line.h"

#include "output/formatters.h"
#include "output/output.h"
#include "platform/name_width.h"

#include <cstdio>
#include <cstring>

size_t build_display_name(std::string_view file_name, char *out)
{
    size_t len = 0;
    size_t n = file_name.size() < shown_name_max ? file_name.size() : shown_name_max;
    for (size_t i = 0; i < n; ++i) {
        char c = file_name[i];
        // A leading dot, or a dot in a name too long for the columns, is
        // part of the name itself; any other fills the base to 9 columns.
        if (c == '.' && len != 0) {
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

int write_column_header()
{
    static const char header[] =
        "Filename                     Size F #T  Time Midi Name\n"
        "----------------------------------------------------------------------------\n";
    return write_shown(header, sizeof header - 1, false);
}

namespace {

// The name by the terminal rule, filled with blanks to 14 columns; returns
// its length.
size_t shown_name(std::string_view file_name, bool terminal, char *line)
{
    size_t len = build_display_name(file_name, line);
    size_t blanks = blanks_to_fill(line, len, 14);
    if (terminal) make_shown(line, len);
    std::memset(line + len, ' ', blanks);
    return len + blanks;
}

} // namespace

bool append_listing_line(const found_file &file, const smf::scan_result &scan, bool terminal,
                         file_output &out)
{
    char time_text[play_time_max + 1];
    char size_text[8];
    format_play_time(scan.file_time_usec, time_text);
    format_file_size(file.size, size_text);
    char line[listing_line_max];
    size_t len = shown_name(file.name, terminal, line);
    // The format is '-' until the header is accepted.
    const char format = scan.header_accepted ? static_cast<char>('0' + scan.format) : '-';
    int n = std::snprintf(line + len, listing_middle_max, "            %s %c %2d %s ", size_text,
                          format, scan.track_count, time_text);
    len += static_cast<size_t>(n);
    size_t name_len = std::strlen(scan.name_column);
    std::memcpy(line + len, scan.name_column, name_len);
    if (terminal) make_shown(line + len, name_len);
    len += name_len;
    line[len++] = '\n';
    return append_head(out, line, len);
}

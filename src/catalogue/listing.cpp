#include "catalogue/listing.h"

#include "output/formatters.h"
#include "output/output.h"

void build_display_name(const std::string &file_name, std::string &shown)
{
    shown.clear();
    for (char c : file_name) {
        if (c != '.') {
            shown.push_back(c);
        } else if (shown.empty() || shown.size() >= 9) {
            // A leading dot, or a dot in a name too long for the columns,
            // is part of the name itself.
            shown.push_back(c);
        } else {
            shown.resize(9, ' ');
        }
    }
}

void print_header()
{
    out_printf("Filename                     Size F #T  Time Midi Name\n"
               "----------------------------------------------------------------------------\n");
}

void print_listing_line(const std::string &file_name, uint64_t file_size,
                        const smf::scan_result &scan, bool terminal, listing_scratch &scratch)
{
    char time_text[play_time_max + 1];
    char size_text[8];
    format_play_time(scan.file_time_usec, time_text);
    format_file_size(file_size, size_text);
    build_display_name(file_name, scratch.display_name);
    out_printf("%-14s            %s %c %2d %s %s\n",
               shown_text(scratch.display_name.c_str(), terminal, scratch.shown_name),
               size_text, scan.format_char, scan.track_count, time_text,
               shown_text(scan.name_column, terminal, scratch.shown_midi_name));
}

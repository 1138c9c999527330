#include "catalogue/listing.h"

#include "catalogue/file_summary.h"
#include "catalogue/formatters.h"
#include "catalogue/output.h"

namespace {
// Reused from file to file.
std::string display_name;
std::string shown_name;
std::string shown_midi_name;
char time_text[6];
char size_text[8];
}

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

void print_listing_line()
{
    format_play_time(file_summary.file_time_usec, time_text);
    format_file_size(file_summary.file_size, size_text);
    build_display_name(file_summary.file_name, display_name);
    out_printf("%-14s            %s %c %2d %s %s\n",
               shown_text(display_name.c_str(), shown_name), size_text,
               file_summary.format_char, file_summary.track_count, time_text,
               shown_text(file_summary.midi_name, shown_midi_name));
}

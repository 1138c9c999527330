#include "catalogue/catalogue.h"

#include "annotate/annotation_list.h"
#include "annotate/drum_usage.h"
#include "catalogue/file_summary.h"
#include "catalogue/listing.h"
#include "catalogue/options.h"
#include "catalogue/output.h"
#include "platform/dir_search.h"
#include "smf/midi_scanner.h"

file_summary_record file_summary;
std::string arg_drive;
std::string arg_dir;

namespace {

// Scans one match and prints what the options ask for.
void catalogue_file(search_item &match)
{
    arg_dir.swap(match.dir);
    file_summary.file_name.swap(match.name);
    file_summary.file_size = match.size;
    clear_annotations();
    int result = scan_midi_file();
    bool shown = !(options.opt_valid_only && result == 1);
    if (shown) {
        print_listing_line();
        print_annotations();
    }
    free_annotations();
    if (shown && options.opt_drums) print_drum_report();
}

void catalogue_argument(const char *arg)
{
    dir_search search;
    search_item match;
    start_search(search, arg, search_settings());
    // The directory part that a match comes with holds the drive.
    arg_drive.clear();
    while (next_item(search, match))
        if (!match.dir_error) catalogue_file(match);
}

} // namespace

int run_quivern(int argc, char **argv)
{
    init_output();
    print_banner();
    reset_options();
    int first = scan_options(argc, argv);
    if (options.opt_header) print_header();
    for (int i = first; i < argc; ++i) catalogue_argument(argv[i]);
    return finish_output();
}

#include "catalogue/catalogue.h"

#include "annotate/drum_report.h"
#include "annotate/listing_sink.h"
#include "catalogue/listing.h"
#include "catalogue/options.h"
#include "catalogue/usage.h"
#include "output/output.h"
#include "platform/dir_search.h"
#include "platform/file_input.h"
#include "smf/scanner.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

// Everything one run keeps: the settings it was given and what it reuses
// from file to file.
struct run_state {
    options_record options;
    output_setup output;
    listing_sink sink;
    smf::scan_state scan;
    listing_scratch scratch;
    std::string annotation_scratch;
    std::string arg_drive;
    std::string arg_dir;
    std::string path;
    dir_match match;
};

// Scans one match and prints what the options ask for.
void catalogue_file(run_state &run)
{
    join_path(run.arg_drive, run.arg_dir, run.match.name, run.path);
    input_handle file = open_input(run.path.c_str());
    reset_listing_sink(run.sink);
    const smf::scan_result &scan = smf::scan_smf(run.scan, run.sink, file, run.match.size);
    close_input(file);
    bool shown = !(run.options.opt_valid_only && scan.result == 1);
    if (shown) {
        print_listing_line(run.match.name, run.match.size, scan, run.output.terminal,
                           run.scratch);
        print_annotations(run.sink.lines, run.output.terminal, run.annotation_scratch);
    }
    free_annotations(run.sink.lines);
    if (shown && run.options.opt_drums) print_drum_report(run.sink.drums);
}

void catalogue_argument(run_state &run, const char *arg)
{
    split_argument(arg, run.arg_drive, run.arg_dir);
    for (bool found = find_first_match(arg, run.match); found;
         found = find_next_match(run.match))
        catalogue_file(run);
}

} // namespace

int run_quivern(int argc, char **argv)
{
    // The scan's window is too large for the stack of every system.
    std::unique_ptr<run_state> run(new (std::nothrow) run_state);
    if (!run) {
        std::fputs("quivern: out of memory\n", stderr);
        return 2;
    }
    init_output(run->output);
    info_request info = find_info_request(argc, argv);
    if (info != info_request::none) {
        if (info == info_request::help)
            print_help();
        else
            print_version();
        return finish_output();
    }
    print_banner();
    int first = scan_options(argc, argv, run->options, run->output.error_terminal);
    init_listing_sink(run->sink, listing_settings_of(run->options));
    if (run->options.opt_header) print_header();
    for (int i = first; i < argc; ++i) catalogue_argument(*run, argv[i]);
    return finish_output();
}

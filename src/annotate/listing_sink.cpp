/*
 * Turns the scan of a file into its listing. start must come first: it ties the annotation lines
 * to the file's output and clears the drum marks. Program events then add lines to the body, and
 * finish puts the listing line in the head before any drum report goes to the body.
 */
#include "annotate/listing_sink.h"

#include "annotate/drum_report.h"
#include "annotate/listing_line.h"
#include "annotate/program_line.h"
#include "annotate/text_lines.h"

void listing_sink::start(file_output &out)
{
    // A fresh value also forgets the line head cached for the file before.
    lines = annotation_output{};
    lines.to = &out;
    lines.timed = settings.time;
    lines.terminal = settings.terminal;
    clear_drum_usage(drums);
}

void listing_sink::on_program(const smf::program_event &e)
{
    if (!settings.instruments) return;
    // The kit is chosen before the line is stored, so it holds even when
    // the line is lost for want of memory.
    if (e.channel == smf::drum_channel) select_drum_kit(drums, e.program);
    append_program_line(lines, e);
}

bool listing_sink::finish(const smf::scan_result &scan, const found_file &file, file_output &out)
{
    if (!append_listing_line(file, scan, settings.terminal, out)) return false;
    if (settings.drums) append_drum_report(drums, out);
    return true;
}

bool plain_listing_sink::finish(const smf::scan_result &scan, const found_file &file,
                                file_output &out)
{
    return append_listing_line(file, scan, terminal, out);
}

bool shows_lines(const listing_settings &settings)
{
    for (bool text : settings.text)
        if (text) return true;
    return settings.instruments || settings.drums;
}

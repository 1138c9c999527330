#include "annotate/listing_sink.h"

#include "annotate/program_line.h"
#include "annotate/text_lines.h"

void init_listing_sink(listing_sink &sink, const listing_settings &settings)
{
    sink.settings = settings;
    init_annotations(sink.lines);
    clear_drum_usage(sink.drums);
}

void reset_listing_sink(listing_sink &sink)
{
    free_annotations(sink.lines);
    clear_drum_usage(sink.drums);
}

void listing_sink::on_text(const smf::text_event &e)
{
    if (settings.text[e.type] && e.len != 0) append_text_lines(*this, e);
}

void listing_sink::on_program(const smf::program_event &e)
{
    if (!settings.instruments) return;
    // The kit is chosen before the line is stored, so it holds even when
    // the line is lost for want of memory.
    if (e.channel == smf::drum_channel) select_drum_kit(drums, e.program);
    append_program_line(*this, e);
}

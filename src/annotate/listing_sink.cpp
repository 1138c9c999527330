#include "annotate/listing_sink.h"

#include "annotate/program_line.h"
#include "annotate/text_lines.h"
#include "output/output.h"

#include <cstring>

void reset_listing_sink(listing_sink &sink, file_output &out)
{
    sink.out = &out;
    clear_drum_usage(sink.drums);
}

void append_annotation(listing_sink &sink, const char *line, size_t len)
{
    char printed[annotation_line_room + 3];
    if (len > annotation_line_room) len = annotation_line_room;
    printed[0] = ' ';
    printed[1] = ' ';
    std::memcpy(printed + 2, line, len);
    if (sink.settings.terminal) make_shown(printed + 2, len);
    printed[len + 2] = '\n';
    append_body(*sink.out, printed, len + 3);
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

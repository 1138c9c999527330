// Scans bytes with the listing's sink, as the catalogue does, and keeps
// what the sink collected: the annotation lines as printed, and the drum
// marks.
#ifndef QUIVERN_TESTS_SCAN_LISTING_H
#define QUIVERN_TESTS_SCAN_LISTING_H

#include "annotate/listing_sink.h"
#include "support/scan_file.h"
#include "support/streams.h"

#include <memory>
#include <string>

// Everything a file's output holds, head and body, as it would be printed;
// the output is emptied.
inline std::string output_text(file_output &out)
{
    stream_ptr f = temporary_stream();
    if (!f) return "(no temporary file)";
    int error = write_out(out, f.get());
    return (error ? "(write failed)" : "") + stream_text(f.get());
}

struct listing_outcome {
    scan_outcome scan;
    std::string lines;   // the annotation lines, each "  LINE\n"
    drum_usage_record drums;
};

inline listing_outcome scan_listing(const std::string &data,
                                    const listing_settings &settings = listing_settings())
{
    std::unique_ptr<listing_sink> sink(new listing_sink);
    std::unique_ptr<file_output> out(new file_output);
    sink->settings = settings;
    sink->start(*out);
    listing_outcome o;
    o.scan = scan_bytes(data, *sink);
    o.lines = output_text(*out);
    o.drums = sink->drums;
    return o;
}

#endif

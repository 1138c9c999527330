// Scans bytes with the listing's sink, as the catalogue does, and keeps
// what the sink collected.
#ifndef QUIVERN_TESTS_SCAN_LISTING_H
#define QUIVERN_TESTS_SCAN_LISTING_H

#include "annotate/listing_sink.h"
#include "support/scan_file.h"

#include <memory>
#include <string>
#include <vector>

struct listing_outcome {
    scan_outcome scan;
    std::vector<std::string> lines;
    drum_usage_record drums;
};

inline std::vector<std::string> stored_lines(const annotation_list &list)
{
    std::vector<std::string> lines;
    for (const annotation_entry *e = list.head.next; e; e = e->next) lines.push_back(e->text);
    return lines;
}

inline listing_outcome scan_listing(const std::string &data,
                                    const listing_settings &settings = listing_settings())
{
    std::unique_ptr<listing_sink> sink(new listing_sink);
    init_listing_sink(*sink, settings);
    listing_outcome o;
    o.scan = scan_bytes(data, *sink);
    o.lines = stored_lines(sink->lines);
    o.drums = sink->drums;
    free_annotations(sink->lines);
    return o;
}

#endif

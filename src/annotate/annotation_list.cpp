#include "annotate/annotation_list.h"

#include "catalogue/formatters.h"
#include "catalogue/options.h"
#include "catalogue/output.h"
#include "smf/midi_scanner.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

annotation_list_record annotation_list = {{nullptr, nullptr}, &annotation_list.head};

namespace {
std::string shown_line;   // reused for every printed line
}

void clear_annotations()
{
    free_annotations();
}

void append_annotation(const char *line, size_t len)
{
    // Running out of storage costs the line and nothing else.
    annotation_entry *entry = new (std::nothrow) annotation_entry;
    if (!entry) return;
    char *text = new (std::nothrow) char[len + 1];
    if (!text) {
        delete entry;
        return;
    }
    std::memcpy(text, line, len);
    text[len] = 0;
    entry->text = text;
    entry->next = nullptr;
    annotation_list.tail->next = entry;
    annotation_list.tail = entry;
}

void print_annotations()
{
    for (annotation_entry *e = annotation_list.head.next; e; e = e->next)
        out_printf("  %s\n", shown_text(e->text, shown_line));
}

void free_annotations()
{
    annotation_entry *e = annotation_list.head.next;
    while (e) {
        annotation_entry *next = e->next;
        delete[] e->text;
        delete e;
        e = next;
    }
    annotation_list.head.next = nullptr;
    annotation_list.tail = &annotation_list.head;
}

int format_line_head(char *buf)
{
    int n = 0;
    if (options.opt_time) {
        // The event's own delta time is still pending: count it in.
        flush_ticks();
        format_play_time(track_clock.track_time_usec, buf);
        buf[5] = ' ';
        n = 6;
    }
    // Tracks from 100 on (at most 32766) widen the head instead of losing
    // a digit.
    return n + std::snprintf(buf + n, line_head_max + 1 - n, "%2d",
                             static_cast<int>(track_index));
}

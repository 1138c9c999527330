#include "annotate/annotation_list.h"

#include "catalogue/formatters.h"
#include "catalogue/options.h"
#include "catalogue/output.h"
#include "smf/midi_scanner.h"

#include <cstring>
#include <new>
#include <string>

annotation_list_record annotation_list = {{nullptr, nullptr}, &annotation_list.head};

namespace {

std::string shown_line;   // reused for every printed line

// The track number as "%2d" writes it: a blank before a single digit, and
// every digit from track 100 on (at most 32766) rather than losing one.
// Written by hand, as this runs for every annotation line.
int write_track_number(char *buf, int32_t track)
{
    char digits[10];
    int count = 0;
    uint32_t value = static_cast<uint32_t>(track);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int n = 0;
    if (count == 1) buf[n++] = ' ';
    while (count > 0) buf[n++] = digits[--count];
    buf[n] = 0;
    return n;
}

} // namespace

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
    return n + write_track_number(buf + n, track_index);
}

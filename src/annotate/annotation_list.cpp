/*
 * Keeps lines in a linked list behind a head entry without text, so appending needs no case for an
 * empty list. init_annotations must run first; freeing ends by running it again, which leaves the
 * list ready for new lines.
 */
#include "annotate/annotation_list.h"

#include "output/output.h"

#include <cstring>
#include <new>

void init_annotations(annotation_list &list)
{
    list.head.text = nullptr;
    list.head.next = nullptr;
    list.tail = &list.head;
}

void append_annotation(annotation_list &list, const char *line, size_t len)
{
    // Running out of storage costs the line and nothing else.
    annotation_entry *entry = new (std::nothrow) annotation_entry;
    if (!entry) return;
    char *text = new (std::nothrow) char[len + 1];
    // The entry is not linked yet, so the list is untouched.
    if (!text) {
        delete entry;
        return;
    }
    std::memcpy(text, line, len);
    text[len] = 0;
    entry->text = text;
    entry->next = nullptr;
    list.tail->next = entry;
    list.tail = entry;
}

void print_annotations(const annotation_list &list, bool terminal, std::string &scratch)
{
    for (const annotation_entry *e = list.head.next; e; e = e->next)
        out_printf("  %s\n", shown_text(e->text, terminal, scratch));
}

void free_annotations(annotation_list &list)
{
    annotation_entry *e = list.head.next;
    while (e) {
        // Taken first, as the entry is gone after the delete.
        annotation_entry *next = e->next;
        delete[] e->text;
        delete e;
        e = next;
    }
    init_annotations(list);
}

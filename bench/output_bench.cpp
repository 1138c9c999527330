// The cost of keeping a file's annotation lines until its listing line is
// known, and of printing them after it: 75-character lines stored in the
// per-file output and written out, against a list with two allocations
// per line printed with printf (how the lines were kept before). Both
// write to /dev/null through a 64 KiB stream buffer, as standard output
// is set up. 1,000 lines stay in memory; 100,000 (7.7 MB) go past the
// budget and through the temporary file.
#include "output/file_output.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const size_t line_length = 75;

struct null_output {
    FILE *file;
    char buffer[1 << 16];
};

FILE *open_null(null_output &out)
{
    out.file = std::fopen("/dev/null", "w");
    if (!out.file) {
        std::perror("/dev/null");
        std::exit(1);
    }
    std::setvbuf(out.file, out.buffer, _IOFBF, sizeof out.buffer);
    return out.file;
}

// Line i of a file: 75 characters that change from line to line.
void make_line(char *line, size_t i)
{
    std::memset(line, 'a' + static_cast<int>(i % 26), line_length);
    line[line_length] = 0;
}

struct listed_line {
    char *text;
    listed_line *next;
};

// The list: an entry and a copy of the text for each line, printed as
// "  %s\n" and released.
void list_file(FILE *to, size_t lines)
{
    listed_line head = {nullptr, nullptr};
    listed_line *tail = &head;
    char line[line_length + 1];
    for (size_t i = 0; i < lines; ++i) {
        make_line(line, i);
        listed_line *entry = new (std::nothrow) listed_line;
        char *text = new (std::nothrow) char[line_length + 1];
        if (!entry || !text) std::abort();
        std::memcpy(text, line, line_length + 1);
        *entry = {text, nullptr};
        tail->next = entry;
        tail = entry;
    }
    std::fprintf(to, "listing line\n");
    for (listed_line *e = head.next; e;) {
        std::fprintf(to, "  %s\n", e->text);
        listed_line *next = e->next;
        delete[] e->text;
        delete e;
        e = next;
    }
}

// The per-file output: each line as one piece with its indent and newline.
void buffer_file(file_output &out, FILE *to, size_t lines)
{
    char piece[line_length + 3] = {' ', ' '};
    for (size_t i = 0; i < lines; ++i) {
        make_line(piece + 2, i);
        piece[line_length + 2] = '\n';
        append_body(out, piece, sizeof piece);
    }
    append_head(out, "listing line\n", 13);
    if (write_out(out, to) != 0) std::abort();
}

// Lines, and bytes as printed, for the rates.
void count_lines(benchmark::State &state, size_t lines)
{
    int64_t total = state.iterations() * static_cast<int64_t>(lines);
    state.SetItemsProcessed(total);
    state.SetBytesProcessed(total * static_cast<int64_t>(line_length + 3));
}

void bm_list(benchmark::State &state)
{
    null_output null;
    FILE *to = open_null(null);
    size_t lines = static_cast<size_t>(state.range(0));
    for (auto _ : state) list_file(to, lines);
    std::fclose(to);
    count_lines(state, lines);
}

void bm_file_output(benchmark::State &state)
{
    null_output null;
    FILE *to = open_null(null);
    size_t lines = static_cast<size_t>(state.range(0));
    file_output out;
    for (auto _ : state) buffer_file(out, to, lines);
    std::fclose(to);
    count_lines(state, lines);
}

} // namespace

BENCHMARK(bm_list)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_file_output)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

/*
 * Builds one line of the CSV table by appending to a string the caller keeps. Each group function
 * writes its cells with commas only between them, and append_csv_row puts the commas between the
 * groups, so a missing value leaves an empty cell and the columns stay in place. Text of the file,
 * the path and the message pass through the scratch string before they are quoted. The order of
 * the calls must match the names in csv_header_row.
 */
#include "csv/csv_row.h"

#include "csv/csv_cell.h"
#include "output/base64.h"
#include "output/output.h"
#include "record/text_encoding.h"
#include "smf/time_base.h"

#include <charconv>
#include <cstring>

const char csv_header_row[] =
    "path,path_base64,size,md5,fingerprint,valid,message,format,tracks,"
    "ticks_per_quarter,frames_per_second,ticks_per_frame,time,duration_us,encoding,name,"
    "tempo_first,tempo_min,tempo_max,tempo_count,time_signature,key_signature,notes,"
    "channels,texts,lyrics,programs,drum_notes\n";

int write_csv_header() { return write_shown(csv_header_row, sizeof csv_header_row - 1, false); }

namespace {

// The row as it is made, and room for a string's UTF-8 on its way into a
// cell.
struct row_text {
    std::string &row;
    std::string &scratch;
};

// Room for n more bytes at the end of the row; the caller gives back what
// it did not use.
char *grow(std::string &row, size_t n)
{
    // The pointer returned holds only until the row next changes size, so the caller writes and
    // then calls shrink_to at once.
    size_t start = row.size();
    row.resize(start + n);
    return &row[start];
}

void shrink_to(std::string &row, const char *end)
{
    row.resize(static_cast<size_t>(end - row.data()));
}

void separator(row_text &t) { t.row += ','; }

void number(row_text &t, uint64_t v)
{
    // UINT64_MAX has 20 digits, so to_chars cannot run out of room and its error goes untested.
    char digits[20];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    t.row.append(digits, static_cast<size_t>(r.ptr - digits));
}

void signed_number(row_text &t, int64_t v)
{
    char digits[21];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    t.row.append(digits, static_cast<size_t>(r.ptr - digits));
}

// Text that is already UTF-8: the program's own, or a string decoded.
void utf8_cell(row_text &t, const char *text, size_t len)
{
    // Takes room for the worst case and cuts the row back to the end of the cell: 4 plain bytes
    // take 14 and give back 10.
    shrink_to(t.row, put_csv_cell(grow(t.row, csv_cell_room(len)), text, len));
}

// The file's bytes (a text of the file, by its encoding).
void file_text_cell(row_text &t, const unsigned char *data, size_t len, file_encoding encoding)
{
    t.scratch.resize(file_text_growth * len);
    char *end = put_file_text(&t.scratch[0], data, len, encoding);
    utf8_cell(t, t.scratch.data(), static_cast<size_t>(end - t.scratch.data()));
}

// Bytes from outside the program that are no text of the file: the path,
// the message.
void outside_text_cell(row_text &t, const void *data, size_t len)
{
    file_text_cell(t, static_cast<const unsigned char *>(data), len, file_encoding::windows_1252);
}

void name_cell(row_text &t, const char *name)
{
    // The name goes in unquoted, so it must hold no comma, quote or line break.
    if (name) t.row += name;
}

void path_cells(row_text &t, std::string_view path)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(path.data());
    outside_text_cell(t, bytes, path.size());
    separator(t);
    // Filled only when the path is not UTF-8, as the cell before cannot then give its exact bytes.
    // Base64 has no comma or quote, so it needs no quoting.
    if (!is_utf8_text(bytes, path.size()))
        shrink_to(t.row, put_base64(grow(t.row, base64_size(path.size())), bytes, path.size()));
}

void header_cells(row_text &t, const csv_values &v)
{
    if (v.header_accepted) number(t, v.format);
    separator(t);
    if (v.header_accepted) signed_number(t, v.tracks);
    separator(t);
    // Either ticks_per_quarter or the two SMPTE cells are filled: a division of 480 fills the
    // first and leaves the other two empty.
    bool smpte = smf::is_smpte(v.division);
    if (v.header_accepted && !smpte) number(t, v.division);
    separator(t);
    if (v.header_accepted && smpte) number(t, smf::smpte_frames(v.division));
    separator(t);
    if (v.header_accepted && smpte) number(t, smf::smpte_ticks_per_frame(v.division));
}

void tempo_cells(row_text &t, const csv_values &v)
{
    // Each value brings its comma, even when empty, so the count after the loop needs none before
    // it.
    const uint64_t values[3] = {v.tempo_first, v.tempo_min, v.tempo_max};
    for (uint64_t value : values) {
        if (v.tempo_count > 0) number(t, value);
        separator(t);
    }
    if (v.tempo_count > 0) number(t, v.tempo_count);
}

// The channels that carry events, ascending, one blank between them.
void channels_cell(row_text &t, uint16_t channels)
{
    // A mask of 0x0201 gives "1 10"; a mask of 0 leaves the cell empty.
    bool first = true;
    for (unsigned c = 1; c <= 16; ++c) {
        if (!(channels & (1u << (c - 1)))) continue;
        if (!first) t.row += ' ';
        number(t, c);
        first = false;
    }
}

void file_cells(row_text &t, const csv_values &v)
{
    path_cells(t, v.path);
    separator(t);
    number(t, v.size);
    separator(t);
    t.row.append(v.md5.data(), v.md5.size());
    separator(t);
    t.row.append(v.fingerprint.data(), v.fingerprint.size());
    separator(t);
    t.row += v.valid ? "true" : "false";
    separator(t);
    if (v.message) outside_text_cell(t, v.message, std::strlen(v.message));
}

void time_cells(row_text &t, const csv_values &v)
{
    utf8_cell(t, v.time.data(), v.time.size());
    separator(t);
    if (v.has_duration) number(t, v.duration_us);
    separator(t);
    name_cell(t, encoding_name(v.encoding));
    separator(t);
    if (v.name) file_text_cell(t, v.name, v.name_len, v.encoding);
}

void music_cells(row_text &t, const csv_values &v)
{
    tempo_cells(t, v);
    separator(t);
    name_cell(t, v.time_signature);
    separator(t);
    name_cell(t, v.key_signature);
    separator(t);
    number(t, v.notes);
    separator(t);
    channels_cell(t, v.channels);
    const uint64_t counts[4] = {v.texts, v.lyrics, v.programs, v.drum_notes};
    for (uint64_t count : counts) {
        separator(t);
        number(t, count);
    }
}

} // namespace

// The groups give 7, 5, 4 and 12 cells, for the 28 names of the header row. The row is not cleared
// first, and an exception can leave part of one behind.
void append_csv_row(std::string &row, std::string &scratch, const csv_values &v)
{
    row_text t{row, scratch};
    file_cells(t, v);
    separator(t);
    header_cells(t, v);
    separator(t);
    time_cells(t, v);
    separator(t);
    music_cells(t, v);
    row += '\n';
}

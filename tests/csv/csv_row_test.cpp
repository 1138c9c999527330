// Rows of the CSV table from the values of a record.
#include "csv/csv_row.h"

#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds csv_values by hand and compares the row append_csv_row makes of them, to the last comma,
// with the expected text. Two sets of values serve the cases: not_midi for a file that was
// refused, full for one with its cells filled; with changes a copy for the case at hand. Names are
// held as a pointer and a length, so their bytes have to outlive the making of the row. The last
// test ties the header row to the rows by their number of commas.
std::string row_of(const csv_values &v)
{
    std::string row, scratch;
    append_csv_row(row, scratch, v);
    return row;
}

// Leaves the other members at their defaults, and the expected rows show how these are written:
// unset texts and durations as empty cells, counts such as notes as 0.
csv_values not_midi()
{
    csv_values v;
    v.path = "notes.txt";
    v.size = 21;
    v.message = "** unknown type";
    v.time = "0:00";
    return v;
}

csv_values full()
{
    csv_values v;
    v.path = "songs/jig.mid";
    v.size = 1234;
    v.md5 = "0123456789abcdef0123456789abcdef";
    v.fingerprint = "fedcba9876543210";
    v.valid = true;
    v.header_accepted = true;
    v.format = 1;
    v.tracks = 3;
    v.division = 480;
    v.time = "2:05";
    v.has_duration = true;
    v.duration_us = 125000000;
    v.name = reinterpret_cast<const unsigned char *>("Jig");
    v.name_len = 3;
    v.tempo_count = 4;
    v.tempo_first = 500000;
    v.tempo_min = 400000;
    v.tempo_max = 600000;
    v.time_signature = "6/8";
    v.key_signature = "G major";
    v.notes = 812;
    // Bit n stands for channel n + 1: bits 0, 1, 9 and 15 are written as 1 2 10 16.
    v.channels = 1u | 2u | (1u << 9) | (1u << 15);
    v.texts = 7;
    v.lyrics = 2;
    v.programs = 3;
    v.drum_notes = 5;
    return v;
}

struct row_case {
    const char *what;
    csv_values values;
    std::string row;
};

// Takes the values by copy, so a change touches only its own case. The parameter is a plain
// function pointer, so the lambdas passed may capture nothing, and bytes they point to need static
// storage.
csv_values with(csv_values v, void (*change)(csv_values &))
{
    change(v);
    return v;
}

const unsigned char sjis_name[] = "\x83\x4a\x83\x89, \"x\"";   // カラ, "x"

TEST(CsvRow, CellsInOrder)
{
    const row_case cases[] = {
        {"a file that is no MIDI file", not_midi(),
         "notes.txt,,21,,,false,** unknown type,,,,,,0:00,,,,,,,,,,0,,0,0,0,0\n"},
        {"every cell", full(),
         "songs/jig.mid,,1234,0123456789abcdef0123456789abcdef,fedcba9876543210,true,,1,3,"
         "480,,,2:05,125000000,,Jig,500000,400000,600000,4,6/8,G major,812,1 2 10 16,7,2,3,5\n"},
        {"SMPTE time base: frames and ticks per frame", with(full(), [](csv_values &v) {
             // The high byte 0xE7 is -25 in two's complement, written as 25 frames; the low byte
             // 0x28 is 40 ticks. Both go into cells of their own, and the cell for ticks a quarter
             // note stays empty.
             v.division = 0xE728;   // 25 frames of 40 ticks
             v.channels = 0;
             v.md5 = v.fingerprint = {};
         }),
         "songs/jig.mid,,1234,,,true,,1,3,,25,40,2:05,125000000,,Jig,500000,400000,600000,4,"
         "6/8,G major,812,,7,2,3,5\n"},
        {"29 frames is written as 29", with(full(), [](csv_values &v) {
             // 0xE3 is -29, written as 29, and the low byte gives 3 ticks.
             v.division = 0xE303;
             v.has_duration = false;
             v.tempo_count = 0;
             v.time_signature = v.key_signature = nullptr;
             v.md5 = v.fingerprint = {};
         }),
         "songs/jig.mid,,1234,,,true,,1,3,,29,3,2:05,,,Jig,,,,,,,812,1 2 10 16,7,2,3,5\n"},
        {"a negative track count", with(not_midi(), [](csv_values &v) {
             v.header_accepted = true;
             // The header was accepted though the file is not valid, so format, tracks and
             // division are written, the track count with its sign.
             v.tracks = -32768;
             v.message = nullptr;
         }),
         "notes.txt,,21,,,false,,0,-32768,0,,,0:00,,,,,,,,,,0,,0,0,0,0\n"},
        {"a name in Shift-JIS, quoted", with(full(), [](csv_values &v) {
             v.encoding = file_encoding::shift_jis;
             v.name = sjis_name;
             v.name_len = sizeof sjis_name - 1;
             v.md5 = v.fingerprint = {};
         }),
         "songs/jig.mid,,1234,,,true,,1,3,480,,,2:05,125000000,shift_jis,"
         "\"\xe3\x82\xab\xe3\x83\xa9, \"\"x\"\"\",500000,400000,600000,4,6/8,G major,812,"
         "1 2 10 16,7,2,3,5\n"},
        {"the same bytes in Windows-1252", with(full(), [](csv_values &v) {
             v.encoding = file_encoding::windows_1252;
             v.name = sjis_name;
             // Takes the four bytes 83 4A 83 89 alone, without the comma and the quotes.
             // Windows-1252 reads them as four characters, Shift-JIS as two.
             v.name_len = 4;
             v.md5 = v.fingerprint = {};
         }),
         "songs/jig.mid,,1234,,,true,,1,3,480,,,2:05,125000000,windows-1252,"
         "\xc6\x92J\xc6\x92\xe2\x80\xb0,500000,400000,600000,4,6/8,G major,812,"
         "1 2 10 16,7,2,3,5\n"},
        {"an empty name is an empty cell", with(full(), [](csv_values &v) {
             v.name_len = 0;
             v.md5 = v.fingerprint = {};
         }),
         "songs/jig.mid,,1234,,,true,,1,3,480,,,2:05,125000000,,,500000,400000,600000,4,6/8,"
         "G major,812,1 2 10 16,7,2,3,5\n"},
        {"control bytes and a line feed in a name", with(full(), [](csv_values &v) {
             static const unsigned char name[] = {'a', 0, '\x1b', '\n', 'b'};
             v.name = name;
             v.name_len = sizeof name;
             v.md5 = v.fingerprint = {};
         }),
         "songs/jig.mid,,1234,,,true,,1,3,480,,,2:05,125000000,,"
         "\"a\xef\xbf\xbd\xef\xbf\xbd\nb\",500000,400000,600000,4,6/8,G major,812,"
         "1 2 10 16,7,2,3,5\n"},
        {"a path that is no UTF-8, with a comma", with(not_midi(), [](csv_values &v) {
             // The byte E9 alone is no UTF-8: the path cell shows it as é, and the next cell holds
             // the path's own bytes in base64, so the exact name can be recovered.
             v.path = "Caf\xe9, 2.mid";
         }),
         "\"Caf\xc3\xa9, 2.mid\",Q2Fm6SwgMi5taWQ=,21,,,false,** unknown type,,,,,,0:00,,,,,,"
         ",,,,0,,0,0,0,0\n"},
        {"a path of UTF-8 has no base64", with(not_midi(), [](csv_values &v) {
             v.path = "Caf\xc3\xa9.mid";
         }),
         "Caf\xc3\xa9.mid,,21,,,false,** unknown type,,,,,,0:00,,,,,,,,,,0,,0,0,0,0\n"},
        {"a path with a quote and a line feed", with(not_midi(), [](csv_values &v) {
             v.path = "a\"b\nc.mid";
         }),
         "\"a\"\"b\nc.mid\",,21,,,false,** unknown type,,,,,,0:00,,,,,,,,,,0,,0,0,0,0\n"},
    };
    for (const row_case &c : cases)
        EXPECT_EQ(row_of(c.values), c.row) << c.what;
}

// The header row names the 28 columns, as many as each row has cells.
TEST(CsvRow, HeaderNamesEveryCell)
{
    std::string header = csv_header_row;
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.back(), '\n');
    size_t commas = 0;
    // Counting bare commas gives the number of cells less one only because no cell of full() holds
    // a comma itself.
    for (char c : header) commas += c == ',';
    EXPECT_EQ(commas, 27u);
    std::string row = row_of(full());
    size_t row_commas = 0;
    for (char c : row) row_commas += c == ',';
    EXPECT_EQ(row_commas, commas);
}

} // namespace

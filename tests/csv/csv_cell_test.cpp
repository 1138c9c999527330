// A cell of the CSV table: quoted when it must be, control bytes shown as
// U+FFFD.
#include "csv/csv_cell.h"

#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs put_csv_cell over single texts and compares the bytes it writes with the expected cell. The
// caller supplies the memory: csv_cell_room gives the size to reserve for a text of a given
// length, and put_csv_cell returns the end of what it wrote. The first test checks the contents,
// the second that the room is enough.
struct cell_case {
    const char *what;
    std::string text;
    std::string cell;
};

TEST(CsvCell, QuotingAndControls)
{
    const cell_case cases[] = {
        {"empty", "", ""},
        {"plain", "Jig 1/2", "Jig 1/2"},
        {"blanks at the ends stay unquoted", " a b ", " a b "},
        {"UTF-8 as it is", "Caf\xc3\xa9 \xe3\x82\xab", "Caf\xc3\xa9 \xe3\x82\xab"},
        {"a comma", "Bach, J. S.", "\"Bach, J. S.\""},
        {"a quote is doubled", "The \"Jig\"", "\"The \"\"Jig\"\"\""},
        {"only a quote", "\"", "\"\"\"\""},
        {"a line feed", "one\ntwo", "\"one\ntwo\""},
        {"a carriage return", "one\rtwo", "\"one\rtwo\""},
        {"CR LF", "one\r\ntwo", "\"one\r\ntwo\""},
        {"a tab stays, unquoted", "a\tb", "a\tb"},
        {"a zero byte", std::string("a\0b", 3), "a\xef\xbf\xbd" "b"},
        {"escape and bell", "\x1b[2J\x07", "\xef\xbf\xbd[2J\xef\xbf\xbd"},
        {"0x01 and 0x1F", "\x01\x1f", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"DEL stays", "\x7f", "\x7f"},
        {"controls in a quoted cell", std::string("\0,\"", 3), "\"\xef\xbf\xbd,\"\"\""},
        {"a semicolon needs no quotes", "a;b", "a;b"},
    };
    for (const cell_case &c : cases) {
        std::string out(csv_cell_room(c.text.size()), '\0');
        char *end = put_csv_cell(&out[0], c.text.data(), c.text.size());
        // The room is an upper bound, so the string is cut to the returned end before it is
        // compared.
        out.resize(static_cast<size_t>(end - out.data()));
        EXPECT_EQ(midi::hex_dump(out), midi::hex_dump(c.cell)) << c.what << "\n"
                                                               << midi::hex_dump(c.text);
    }
}

// The room asked for is enough for the worst of texts.
TEST(CsvCell, RoomForTheWorstText)
{
    // A zero byte grows to the three bytes of U+FFFD and a quote to two, with two more around a
    // quoted cell: the mixed text of 41 bytes becomes 60 + 40 + 1 + 2 = 103.
    const std::string worst[] = {std::string(40, '\0'), std::string(40, '"'),
                                 std::string(20, '\0') + std::string(20, '"') + ","};
    for (const std::string &text : worst) {
        // The 16 '#' past the room are a guard: a write beyond it would change them, and the last
        // check would show it.
        std::string out(csv_cell_room(text.size()) + 16, '#');
        char *end = put_csv_cell(&out[0], text.data(), text.size());
        EXPECT_LE(static_cast<size_t>(end - out.data()), csv_cell_room(text.size()));
        EXPECT_EQ(out.substr(csv_cell_room(text.size())), std::string(16, '#'));
    }
}

} // namespace

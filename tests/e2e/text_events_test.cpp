// Text meta events: the name column, the selected text lines and their
// wrapping, line heads, and the lines of files whose scan fails.
#include "support/e2e.h"
#include "support/fixtures.h"
#include "support/midi_builder.h"

#include <map>

namespace {

using namespace midi;

// The listing line of a file of these bytes, shown as the name given.
std::string listed(const bytes &file, char format, int tracks, const char *time,
                   const std::string &midi_name, const char *shown = "A        MID")
{
    // The default for shown matches A.MID, the name one_file gives its file. A case with another
    // file name has to pass its own padded form, as LinesOfFailedScans does.
    return listing_line(shown, file, format, tracks, time, midi_name);
}

// n data bytes that show where a line was broken: a to z, over and over.
bytes letters(size_t n)
{
    // A break one byte early or late changes the letters on both sides of it: byte 65 is an n,
    // byte 66 an o.
    bytes s;
    for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

// Two printed lines: head and the first k bytes of data, then the
// continuation indent (with the two blanks of printing) and the rest.
std::string two_lines(const std::string &head, const bytes &data, size_t k, bool timed)
{
    // This builds a single break, so the data after k must fit one continuation line: at most 70
    // bytes untimed or 64 timed. A k beyond the end of data would make substr throw.
    return head + data.substr(0, k) + "\n" + std::string(timed ? 13 : 7, ' ') + data.substr(k) +
           "\n";
}

e2e_case one_file(const char *what, const bytes &file, const std::string &options,
                  const std::string &out)
{
    // The options travel as one argument, so a case joins its letters into one group, such as
    // -h1t.
    return {what, {{"A.MID", file}}, {options, "A.MID"}, out};
}

TEST(TextEvents, LabelsAndOptionGroups)
{
    bytes events;
    // Every text carries the number of its own type, so a line printed under the wrong label, or
    // for a type not selected, shows at once.
    for (int type = 1; type <= 15; ++type) events += text(0, type, "t" + std::to_string(type));
    const bytes file = smf(0, 500, {events + end_of_track()});
    // The index is the type of the event. Entry 0 is a filler because the types here begin at 1,
    // and "Cue " keeps its blank so that all labels are four characters wide.
    const char *labels[16] = {"",     "Text", "Copy", "Name", "Inst", "Lyri", "Mark", "Cue ",
                              "????", "????", "????", "????", "????", "????", "????", "????"};
    // The name column reads t3 in every case, since the name event fills it whether or not its
    // line is selected. Types must be given in ascending order, the order of the events in the
    // file: -h75 still prints type 5 before type 7.
    auto lines = [&](std::initializer_list<int> types) {
        std::string out = listed(file, '0', 1, " 0:00", "t3");
        for (int t : types)
            out += std::string("   0 ") + labels[t] + ": t" + std::to_string(t) + "\n";
        return out;
    };
    const e2e_case cases[] = {
        one_file("no text option", file, "-h", lines({})),
        one_file("-1 Text", file, "-h1", lines({1})),
        one_file("-2 Copy", file, "-h2", lines({2})),
        one_file("-3 Name", file, "-h3", lines({3})),
        one_file("-4 Inst", file, "-h4", lines({4})),
        one_file("-5 Lyri", file, "-h5", lines({5})),
        one_file("-6 Mark", file, "-h6", lines({6})),
        one_file("-7 Cue with its blank", file, "-h7", lines({7})),
        one_file("-? the types without a name", file, "-h?", lines({8, 9, 10, 11, 12, 13, 14, 15})),
        one_file("-+", file, "-h+", lines({1, 2, 3, 4, 6})),
        one_file("-*", file, "-h*", lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})),
        one_file("two types", file, "-h75", lines({5, 7})),
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(TextEvents, WrappingAt75Characters)
{
    auto file_with = [](int type, const bytes &data) {
        return smf(0, 500, {text(0, type, data) + end_of_track()});
    };
    auto expect_text = [&](const char *what, const bytes &data, const char *options,
                           const std::string &lines) {
        const bytes file = file_with(1, data);
        expect_case(one_file(what, file, options, listed(file, '0', 1, " 0:00", "") + lines));
    };
    // A printed line is 77 characters wide, two blanks and then 75. The head "   0 Text: " takes
    // 11 and leaves 66 for data; the timed head takes 17 and leaves 60. Continuation lines are
    // indented by 7 or 13, which leaves 70 or 64. The lengths 67 and 61 are therefore the shortest
    // that need a second line.
    const bytes d67 = letters(67), d61 = letters(61), d255 = letters(255);
    expect_text("66 bytes fill one line", d67.substr(0, 66), "-h1",
                "   0 Text: " + d67.substr(0, 66) + "\n");
    expect_text("67 bytes make two", d67, "-h1",
                two_lines("   0 Text: ", d67, 66, false));
    expect_text("60 bytes fill one timed line", d61.substr(0, 60), "-h1t",
                "   0:00  0 Text: " + d61.substr(0, 60) + "\n");
    expect_text("61 bytes make two timed", d61, "-h1t",
                two_lines("   0:00  0 Text: ", d61, 60, true));
    // The breaks fall at 66, 136 and 206, which leaves 49 bytes for the last line.
    expect_text("255 bytes make four lines", d255, "-h1",
                "   0 Text: " + d255.substr(0, 66) + "\n       " + d255.substr(66, 70) +
                    "\n       " + d255.substr(136, 70) + "\n       " + d255.substr(206) + "\n");
    // The breaks fall at 60, 124, 188 and 252, which leaves 3 bytes for a fifth line.
    expect_text("255 bytes timed make five", d255, "-h1t",
                "   0:00  0 Text: " + d255.substr(0, 60) + "\n             " +
                    d255.substr(60, 64) + "\n             " + d255.substr(124, 64) +
                    "\n             " + d255.substr(188, 64) + "\n             " +
                    d255.substr(252) + "\n");
    // Every byte counts as one character and is written as it is; blanks
    // at a break are kept.
    const bytes odd = "tab\there\r\nline\xff\xe9" + letters(50) + "   " + "  xy";
    // The first 16 bytes and the 50 letters fill the 66 places exactly, so the five blanks open
    // the second line, where trimming would be noticed. The line feed inside the data does not
    // restart the count.
    expect_text("control and high bytes unchanged", odd, "-h1",
                two_lines("   0 Text: ", odd, 66, false));
    // Not even the line head is printed for an empty text.
    expect_text("an empty text makes no line", "", "-h1", "");

    // The copyright notice of 100 characters.
    const bytes c100 = letters(100);
    const bytes copy = file_with(2, c100);
    const std::string line = listed(copy, '0', 1, " 0:00", "");
    expect_case(one_file("100 bytes", copy, "-h2",
                         line + two_lines("   0 Copy: ", c100, 66, false)));
    expect_case(one_file("100 bytes timed", copy, "-h2t",
                         line + two_lines("   0:00  0 Copy: ", c100, 60, true)));
}

TEST(TextEvents, LongEventsKeepTheirFirst255Bytes)
{
    const bytes d300 = letters(300);
    // The second event proves that the 45 bytes past the limit are skipped and not read as events.
    // The end of track at 1000 ticks, 1000 microseconds each, gives the 0:01.
    const bytes file = smf(0, 500, {text(0, 5, d300) + text(0, 5, "after") + end_of_track(1000)});
    // The pieces are 66, 70, 70 and 49 bytes, 255 in all.
    expect_case(one_file("300 bytes", file, "-h5",
                         listed(file, '0', 1, " 0:01", "") + "   0 Lyri: " + d300.substr(0, 66) +
                             "\n       " + d300.substr(66, 70) + "\n       " +
                             d300.substr(136, 70) + "\n       " + d300.substr(206, 49) +
                             "\n   0 Lyri: after\n"));
}

TEST(TextEvents, TheNameColumn)
{
    // The midi_name is what the name column shows, which may be a scan message in place of a name.
    // The lines are the text lines expected below the listing line.
    struct name_case {
        const char *what;
        bytes file;
        char format;
        int tracks;
        const char *options;
        std::string midi_name;
        std::string lines;
    };
    const bytes forty = "Forty characters of name, cut at 34: xyz";
    // The lengths are passed explicitly because a string built from the bare literal would end at
    // its first zero byte.
    const bytes with_zeros =
        name(0, bytes("Jig\0in\0G", 8)) + text(0, 1, bytes("a\0b", 3)) + end_of_track();
    const bytes first = name(0, "First") + end_of_track();
    const bytes second = name(0, "Second") + end_of_track();
    // After an unknown status byte the next byte is read as a status, with
    // no delta time in front of it.
    const bytes name_after_unknown =
        event(0, {0xF4}) + raw({0xFF, 0x03, 3}) + "Jig" + end_of_track();
    // The end of track is written without a delta time, since the byte after the unknown status is
    // itself read as a status.
    const bytes unknown_after_star = name(0, "*Star") + event(0, {0xF4}) + raw({0xFF, 0x2F, 0});
    // With no end of track, the scan runs off the end of the file after the note.
    const bytes cut_after_name = name(0, "Jig") + note_on(0, 0x90, 60, 1);
    // In formats 1 and 2 the first track alone sets the column, even if it has no name; in format
    // 0 a later track may replace it. The Name lines are printed for any track. The offset in the
    // unknown-status message is hexadecimal: 14 bytes of file header, 8 of track header and 1 of
    // delta time put F4 at byte 23, which is 17 in hex.
    const name_case cases[] = {
        {"name in the first track", smf(1, 500, {name(0, "Jig in G") + end_of_track()}),
         '1', 1, "-h", "Jig in G", ""},
        {"zero bytes become underscores", smf(1, 500, {with_zeros}),
         '1', 1, "-h13", "Jig_in_G", "   0 Name: Jig_in_G\n   0 Text: a_b\n"},
        {"zero bytes of an unselected name", smf(1, 500, {with_zeros}),
         '1', 1, "-h", "Jig_in_G", ""},
        {"an empty name empties the column",
         smf(1, 500, {name(0, "Jig") + name(0, "") + end_of_track()}),
         '1', 1, "-h3", "", "   0 Name: Jig\n"},
        {"the last name wins", smf(0, 500, {name(0, "One") + name(0, "Two") + end_of_track()}),
         '0', 1, "-h", "Two", ""},
        {"second track of format 1 leaves the column", smf(1, 500, {first, second}),
         '1', 2, "-h3", "First", "   0 Name: First\n   1 Name: Second\n"},
        {"second track of format 2 leaves the column", smf(2, 500, {end_of_track(), second}),
         '2', 2, "-h", "", ""},
        {"second track of format 0 sets it", smf(0, 500, {first, second}),
         '0', 2, "-h3", "Second", "   0 Name: First\n   1 Name: Second\n"},
        {"40 characters: 34 in the column, 40 in the line",
         smf(1, 500, {name(0, forty) + end_of_track()}),
         '1', 1, "-h3", forty.substr(0, 34), "   0 Name: " + forty + "\n"},
        {"a name replaces the unknown-status message", smf(1, 500, {name_after_unknown}),
         '1', 1, "-h", "Jig", ""},
        {"the message without that name", smf(1, 500, {event(0, {0xF4}) + end_of_track()}),
         '1', 1, "-h", "** unknown MIDI status 000017:f4", ""},
        {"a name beginning with * keeps the message out", smf(1, 500, {unknown_after_star}),
         '1', 1, "-h", "*Star", ""},
        {"the end of the file replaces a name", smf(1, 500, {cut_after_name}),
         '1', 1, "-h3", "** unexpected end of file", "   0 Name: Jig\n"},
    };
    for (const name_case &c : cases)
        expect_case(one_file(c.what, c.file, c.options,
                             listed(c.file, c.format, c.tracks, " 0:00", c.midi_name) + c.lines));
}
TEST(TextEvents, ATextCutByTheEndOfTheFile)
{
    const bytes whole = smf(0, 500, {text(0, 1, "Hello world")});
    // The six bytes removed are " world". The event still announces 11 bytes, so the scan meets
    // the end of the file inside the text and prints the five it has.
    const bytes cut = whole.substr(0, whole.size() - 6);
    expect_case(one_file("the bytes that are there", cut, "-h1",
                         listed(cut, '0', 1, " 0:00", "** unexpected end of file") +
                             "   0 Text: Hello\n"));
}

TEST(TextEvents, LinesOfFailedScans)
{
    // The header promises three tracks but two follow, so the scan fails where the third should
    // begin, after both texts have been read. The listing line shows the promised 3.
    const bytes bad = header(1, 3, 500) + track(text(0, 1, "one") + end_of_track()) +
                      track(text(0, 1, "two") + end_of_track());
    // No selected text: nothing between its listing line and the next.
    const bytes calm = smf(0, 500, {text(0, 2, "not selected") + end_of_track()});
    const bytes good = smf(0, 500, {text(0, 1, "three") + end_of_track()});
    const std::vector<e2e_file> files = {{"BAD.MID", bad}, {"CALM.MID", calm}, {"GOOD.MID", good}};
    const std::string bad_line =
        listed(bad, '1', 3, " 0:00", "** MTrk not found.  Bad file?", "BAD      MID");
    const std::string good_lines =
        listed(good, '0', 1, " 0:00", "", "GOOD     MID") + "   0 Text: three\n";
    const std::string calm_line = listed(calm, '0', 1, " 0:00", "", "CALM     MID");
    const e2e_case cases[] = {
        {"lines made before the failure are kept", files, {"-h1", "*"},
         bad_line + "   0 Text: one\n   1 Text: two\n" + calm_line + good_lines},
        {"under -v neither the line nor its lines", files, {"-h1v", "*"}, calm_line + good_lines},
        {"only the failed file under -v", files, {"-h1v", "BAD.MID"}, ""},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// A format 1 file of 101 tracks; the tracks named hold the events given.
bytes hundred_and_one_tracks(const std::map<int, bytes> &events)
{
    // The header's count has to match the loop, which runs from 0 to 100 inclusive. Too few tracks
    // would make the scan fail, as in LinesOfFailedScans. A key above 100 in the map is silently
    // left out.
    bytes file = header(1, 101, 500);
    for (int i = 0; i <= 100; ++i) {
        auto e = events.find(i);
        // The end of track is added here, so the events passed in must not bring their own.
        file += track((e == events.end() ? bytes() : e->second) + end_of_track());
    }
    return file;
}

TEST(TextEvents, TrackNumbersInTheLineHead)
{
    // Track numbers are right-aligned in two places, and 100 widens the head by one character.
    const bytes numbers = hundred_and_one_tracks(
        {{0, text(0, 1, "t0")}, {9, text(0, 1, "t9")}, {10, text(0, 1, "t10")},
         {100, text(0, 1, "t100")}});
    const std::string line = listed(numbers, '1', 101, " 0:00", "");
    expect_case(one_file("0, 9, 10 and 100", numbers, "-h1",
                         line + "   0 Text: t0\n   9 Text: t9\n"
                                "  10 Text: t10\n  100 Text: t100\n"));
    expect_case(one_file("the same timed", numbers, "-h1t",
                         line + "   0:00  0 Text: t0\n   0:00  9 Text: t9\n"
                                "   0:00 10 Text: t10\n   0:00 100 Text: t100\n"));
    // The wider head leaves one data byte fewer on the first line.
    const bytes d66 = letters(66);
    // On track 0 these 66 bytes would fill one line. Here the head is 12 characters, or 18 timed,
    // which leaves 65 or 59 of the 77. The indent of the continuation line stays the same.
    const bytes wide = hundred_and_one_tracks({{100, text(0, 1, d66)}});
    const std::string wide_line = listed(wide, '1', 101, " 0:00", "");
    expect_case(one_file("track 100 wraps one byte earlier", wide, "-h1",
                         wide_line + two_lines("  100 Text: ", d66, 65, false)));
    expect_case(one_file("timed track 100", wide, "-h1t",
                         wide_line + two_lines("   0:00 100 Text: ", d66, 59, true)));
}

TEST(TextEvents, TimeStampsFollowTheTempo)
{
    // 500 ticks a quarter note: 1000 microseconds a tick at the starting
    // tempo, 2000 after the change; the second track begins with the tempo
    // the first one ended with.
    const bytes file = smf(1, 500, {tempo(0, 500000) + text(1000, 1, "one") +
                                        tempo(4000, 1000000) + text(3000, 1, "two") +
                                        text(30000, 6, "three") + end_of_track(),
                                    text(5000, 1, "four") + end_of_track(2500)});
    // The total is that of the longest track, not a sum: the first track ends at 71 seconds, the
    // second at 15.
    const std::string line = listed(file, '1', 2, " 1:11", "");
    expect_case(one_file("untimed", file, "-h16", line + "   0 Text: one\n   0 Text: two\n"
                                                        "   0 Mark: three\n   1 Text: four\n"));
    // The first text comes at 1 second and the tempo change at 5. From there 3000 ticks of 2000
    // microseconds add 6 seconds, giving 0:11, and 30000 more add 60, giving 1:11. On the second
    // track 5000 ticks make 0:10; at the starting tempo they would make 0:05.
    expect_case(one_file("timed", file, "-h16t",
                         line + "   0:01  0 Text: one\n   0:11  0 Text: two\n"
                                "   1:11  0 Mark: three\n   0:10  1 Text: four\n"));
    // 480 ticks a quarter note: a tick counts 1041 microseconds, so 57600
    // ticks come to 59.96 seconds.
    const bytes truncated = smf(0, 480, {text(57600, 5, "late") + end_of_track(480)});
    // Without truncation the text would fall at exactly 60 seconds and show 1:00. The 480 ticks
    // after it bring the file to 60.46 seconds, so the listing line does say 1:00.
    expect_case(one_file("times truncate per tick", truncated, "-h5t",
                         listed(truncated, '0', 1, " 1:00", "") + "   0:59  0 Lyri: late\n"));
}

TEST(TextEvents, ControlBytesOnATerminal)
{
    // On a terminal the line feed, tab, escape and 7F each become a question mark, while E9 passes
    // unchanged. With its escape byte replaced, the sequence that would clear the screen prints as
    // plain [2J.
    const bytes file = smf(0, 500, {text(0, 1, "a\nb\tc\x1b[2J\x7f\xe9") + end_of_track()});
    temp_dir dir;
    dir.write("A.MID", file);
    run_options opts;
    opts.cwd = dir.path();
    opts.out = stdout_kind::terminal;
    run_result tty = run_quivern({"-h1", "A.MID"}, opts);
    EXPECT_EQ(visible(tty.out),
              visible(listed(file, '0', 1, " 0:00", "") + "   0 Text: a?b?c?[2J?\xe9\n"));
    // Through a pipe the same bytes must arrive unaltered, so nothing but the kind of standard
    // output changes between the two runs.
    opts.out = stdout_kind::pipe;
    run_result piped = run_quivern({"-h1", "A.MID"}, opts);
    EXPECT_EQ(visible(piped.out),
              visible(listed(file, '0', 1, " 0:00", "") + "   0 Text: a\nb\tc\x1b[2J\x7f\xe9\n"));
}

} // namespace

// Whole records: events fed to the record's sink as the decoder reports
// them, the record written, then read back with RapidJSON's parser and
// checked value by value.
#include "record/record_sink.h"
#include "record/record_writer.h"
#include "record/feed_events.h"
#include "record/json_document.h"
#include "record/text_encoding.h"
#include "support/failing_allocation.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using rapidjson::Value;
using names = std::vector<std::string>;

struct fresh_sink {
    record_sink sink;
    fresh_sink() { reset_record_sink(sink); }
};

// One line, ended by its only line feed, holding valid UTF-8 JSON.
rapidjson::Document parse_line(const std::string &line)
{
    rapidjson::Document d;
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    d.Parse<rapidjson::kParseValidateEncodingFlag>(line.data(), line.size());
    EXPECT_FALSE(d.HasParseError()) << rapidjson::GetParseError_En(d.GetParseError()) << " at "
                                    << d.GetErrorOffset() << ": " << line;
    if (!d.HasParseError()) {
        EXPECT_TRUE(d.IsObject()) << line;
    }
    return d;
}

const char some_md5[] = "0123456789abcdef00112233445566ff";

rapidjson::Document record_of(const record_sink &s, const char *time = " 0:01")
{
    record_summary sum = feed::summary("songs/jig.mid", 1234, true, nullptr, time, some_md5);
    return parse_line(feed::record_line(sum, s));
}

names member_names(const Value &v)
{
    names out;
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
        out.push_back(std::string(m->name.GetString(), m->name.GetStringLength()));
    return out;
}

std::string text_of(const Value &v)
{
    EXPECT_TRUE(v.IsString());
    return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : std::string();
}

std::vector<uint64_t> uints_of(const Value &array)
{
    std::vector<uint64_t> out;
    for (const Value &v : array.GetArray()) out.push_back(v.GetUint64());
    return out;
}

// A file that holds something of every kind the record lists.
void feed_rich_file(record_sink &s)
{
    feed::header(s, 1, 2, 480);
    feed::name(s, 0, 0, "Jig");
    feed::tempo(s, 0, 0, 400000);
    feed::signature(s, 0, 0, smf::meta_time_signature, feed::bytes("\x03\x02\x18\x08", 4));
    feed::signature(s, 0, 0, smf::meta_key_signature, feed::bytes("\x01\x00", 2));
    feed::track_end(s, 0, 0);
    feed::text(s, 1, 240, 5, "la");
    feed::program(s, 1, 0, 10, 24);
    feed::note(s, 10, 36, 1, 240);
    feed::program(s, 1, 480, 1, 0);
    feed::note(s, 1, 60, 1, 480);
    feed::track_end(s, 1, 960);
}

TEST(RecordWriter, MembersInOrder)
{
    fresh_sink f;
    feed_rich_file(f.sink);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(member_names(d),
              (names{"path", "path_base64", "size", "md5", "fingerprint", "valid", "message",
                     "format", "tracks", "division", "time", "duration_us", "encoding", "name",
                     "tempo", "time_signature", "key_signature", "notes", "channels", "texts",
                     "programs", "drums"}));
    EXPECT_EQ(member_names(d["division"]), (names{"ticks_per_quarter"}));
    EXPECT_EQ(member_names(d["tempo"]), (names{"first", "min", "max", "count"}));
    ASSERT_EQ(d["texts"].Size(), 2u);
    EXPECT_EQ(member_names(d["texts"][0]), (names{"track", "tick", "time_us", "type", "text"}));
    ASSERT_EQ(d["programs"].Size(), 2u);
    EXPECT_EQ(member_names(d["programs"][0]),
              (names{"track", "tick", "time_us", "channel", "program", "name"}));
    ASSERT_EQ(d["drums"].Size(), 1u);
    EXPECT_EQ(member_names(d["drums"][0]), (names{"kit", "notes"}));
    EXPECT_EQ(member_names(d["drums"][0]["notes"][0]), (names{"note", "name"}));

    EXPECT_EQ(text_of(d["path"]), "songs/jig.mid");
    EXPECT_TRUE(d["path_base64"].IsNull());
    EXPECT_EQ(d["size"].GetUint64(), 1234u);
    EXPECT_EQ(text_of(d["md5"]), some_md5);
    // The sum the sink made of its two notes, as 16 hex digits.
    uint64_t fingerprint = 0;
    ASSERT_TRUE(fingerprint_of(f.sink.fingerprint, fingerprint));
    char fingerprint_hex[fingerprint_text_size];
    fingerprint_text(fingerprint, fingerprint_hex);
    EXPECT_EQ(text_of(d["fingerprint"]), fingerprint_hex);
    EXPECT_EQ(f.sink.fingerprint.notes, 2u);
    EXPECT_TRUE(d["valid"].IsTrue());
    EXPECT_TRUE(d["message"].IsNull());
    EXPECT_EQ(d["format"].GetInt(), 1);
    EXPECT_EQ(d["tracks"].GetInt(), 2);
    EXPECT_EQ(d["division"]["ticks_per_quarter"].GetInt(), 480);
    EXPECT_EQ(text_of(d["time"]), "0:01");
    // 960 ticks at 400000 us per quarter, 480 ticks per quarter
    EXPECT_EQ(d["duration_us"].GetUint64(), 800000u);
    EXPECT_TRUE(d["encoding"].IsNull());
    EXPECT_EQ(text_of(d["name"]), "Jig");
    EXPECT_EQ(text_of(d["time_signature"]), "3/4");
    EXPECT_EQ(text_of(d["key_signature"]), "G major");
    EXPECT_EQ(d["notes"].GetUint64(), 2u);
    EXPECT_EQ(uints_of(d["channels"]), (std::vector<uint64_t>{1, 10}));
    const Value &lyric = d["texts"][1];
    EXPECT_EQ(lyric["track"].GetInt(), 1);
    EXPECT_EQ(lyric["tick"].GetUint64(), 240u);
    EXPECT_EQ(lyric["time_us"].GetUint64(), 200000u);   // 240 x 400000 / 480
    EXPECT_EQ(lyric["type"].GetInt(), 5);
    EXPECT_EQ(text_of(lyric["text"]), "la");
    EXPECT_EQ(text_of(d["drums"][0]["kit"]), "TR-808 Drum Set");
}

// Nothing reported: a file that could not be opened or is no MIDI file.
TEST(RecordWriter, FileWithoutHeader)
{
    fresh_sink f;
    std::string line = feed::record_line(
        feed::summary("x/notes.txt", 77, false, "** unknown type", " 0:00"), f.sink);
    rapidjson::Document d = parse_line(line);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(text_of(d["path"]), "x/notes.txt");
    EXPECT_EQ(d["size"].GetUint64(), 77u);
    EXPECT_TRUE(d["valid"].IsFalse());
    EXPECT_EQ(text_of(d["message"]), "** unknown type");
    for (const char *m : {"md5", "fingerprint", "format", "tracks", "division", "duration_us",
                          "name", "tempo", "time_signature", "key_signature"})
        EXPECT_TRUE(d[m].IsNull()) << m;
    EXPECT_EQ(text_of(d["time"]), "0:00");
    EXPECT_EQ(d["notes"].GetUint64(), 0u);
    for (const char *m : {"channels", "texts", "programs", "drums"}) {
        ASSERT_TRUE(d[m].IsArray()) << m;
        EXPECT_EQ(d[m].Size(), 0u) << m;
    }
}

struct division_case {
    uint16_t division;
    names members;
    int first, second;          // the values of those members
    bool has_times;
    uint64_t duration;          // of one track of 1000 ticks
};

TEST(RecordWriter, Division)
{
    const division_case cases[] = {
        {0x01E0, {"ticks_per_quarter"}, 480, 0, true, 1041666},   // 1000 x 500000 / 480
        {0x7FFF, {"ticks_per_quarter"}, 32767, 0, true, 15259},   // 1000 x 500000 / 32767
        {0x0000, {"ticks_per_quarter"}, 0, 0, false, 0},
        {0xE728, {"frames_per_second", "ticks_per_frame"}, 25, 40, true, 1000000},
        {0xE350, {"frames_per_second", "ticks_per_frame"}, 29, 80, true, 417083},
        // 1000 x 1001 x 10^6 / (30000 x 80), 29 standing for 30000/1001
        {0xE250, {"frames_per_second", "ticks_per_frame"}, 30, 80, true, 416666},
        {0x8001, {"frames_per_second", "ticks_per_frame"}, 128, 1, true, 7812500},
        {0xFF01, {"frames_per_second", "ticks_per_frame"}, 1, 1, true, 1000000000},
        {0xE700, {"frames_per_second", "ticks_per_frame"}, 25, 0, false, 0},
    };
    for (const division_case &c : cases) {
        fresh_sink f;
        feed::header(f.sink, 0, 1, c.division);
        feed::text(f.sink, 0, 500, 1, "half way");
        feed::program(f.sink, 0, 500, 3, 7);
        feed::track_end(f.sink, 0, 1000);
        rapidjson::Document d = record_of(f.sink);
        ASSERT_TRUE(d.IsObject());
        const Value &div = d["division"];
        ASSERT_TRUE(div.IsObject()) << c.division;
        EXPECT_EQ(member_names(div), c.members) << c.division;
        EXPECT_EQ(div[c.members[0].c_str()].GetInt(), c.first) << c.division;
        if (c.members.size() > 1) {
            EXPECT_EQ(div[c.members[1].c_str()].GetInt(), c.second) << c.division;
        }
        if (!c.has_times) {
            // The ticks stay, the times are unknown.
            EXPECT_TRUE(d["duration_us"].IsNull()) << c.division;
            EXPECT_TRUE(d["texts"][0]["time_us"].IsNull()) << c.division;
            EXPECT_TRUE(d["programs"][0]["time_us"].IsNull()) << c.division;
            EXPECT_EQ(d["texts"][0]["tick"].GetUint64(), 500u);
            continue;
        }
        EXPECT_EQ(d["duration_us"].GetUint64(), c.duration) << c.division;
        // half of the 1000 ticks, rounded down on its own
        EXPECT_EQ(d["texts"][0]["time_us"].GetUint64(), c.duration / 2) << c.division;
        EXPECT_EQ(d["programs"][0]["time_us"].GetUint64(), c.duration / 2) << c.division;
    }
}

TEST(RecordWriter, HeaderValues)
{
    struct header_case {
        uint16_t format;
        int16_t tracks;
    };
    const header_case cases[] = {{0, 1}, {1, 0}, {2, 3}, {1, -1}, {1, -32768}, {0, 32767}};
    for (const header_case &c : cases) {
        fresh_sink f;
        feed::header(f.sink, c.format, c.tracks, 96);
        rapidjson::Document d = record_of(f.sink);
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(d["format"].GetInt(), c.format);
        EXPECT_EQ(d["tracks"].GetInt(), c.tracks);
        // No track was read: nothing lasts.
        EXPECT_EQ(d["duration_us"].GetUint64(), 0u);
    }
}

// Times of events come from the map of the whole file, not the clock of
// the listing, whose tracks begin with the tempo the last track ended with.
TEST(RecordWriter, EventTimesByTheTempoMap)
{
    fresh_sink f;
    feed::header(f.sink, 1, 3, 480);
    feed::tempo(f.sink, 0, 480, 250000);
    feed::track_end(f.sink, 0, 480);
    feed::text(f.sink, 1, 960, 6, "B");
    feed::program(f.sink, 1, 480, 2, 40);
    feed::track_end(f.sink, 1, 1920);
    feed::tempo(f.sink, 2, 1440, 1000000);
    feed::text(f.sink, 2, 1920, 6, "C");
    feed::track_end(f.sink, 2, 1920);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    // 480 ticks at 500000 (500000 us), 960 at 250000 to tick 1440 (500000 us),
    // then 480 at 1000000 (1000000 us)
    EXPECT_EQ(d["texts"][0]["time_us"].GetUint64(), 750000u);
    EXPECT_EQ(d["texts"][1]["time_us"].GetUint64(), 2000000u);
    EXPECT_EQ(d["programs"][0]["time_us"].GetUint64(), 500000u);
    EXPECT_EQ(d["duration_us"].GetUint64(), 2000000u);
    EXPECT_EQ(d["tempo"]["first"].GetUint(), 250000u);
    EXPECT_EQ(d["tempo"]["count"].GetUint64(), 2u);
}

TEST(RecordWriter, FormatTwoTimesEachTrackAlone)
{
    fresh_sink f;
    feed::header(f.sink, 2, 2, 480);
    feed::tempo(f.sink, 0, 0, 250000);
    feed::text(f.sink, 0, 480, 1, "a");
    feed::track_end(f.sink, 0, 960);
    feed::text(f.sink, 1, 480, 1, "b");
    feed::track_end(f.sink, 1, 960);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["texts"][0]["time_us"].GetUint64(), 250000u);   // 480 at 250000
    EXPECT_EQ(d["texts"][1]["time_us"].GetUint64(), 500000u);   // 480 at 500000
    EXPECT_EQ(d["duration_us"].GetUint64(), 1500000u);          // 500000 + 1000000
}

struct string_case {
    const char *what;
    feed::bytes in;
    std::string out;    // as the parser gives it back
};

// Texts, names and paths are the file's bytes: UTF-8 as it is, other bytes
// by Windows-1252, zero bytes kept.
TEST(RecordWriter, StringsAreTheFilesBytes)
{
    const string_case cases[] = {
        {"ASCII", "Jig", "Jig"},
        {"empty", "", ""},
        {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"Latin-1", "Gr\xfc\xdf" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"Windows-1252", "\x93quoted\x94", "\xe2\x80\x9cquoted\xe2\x80\x9d"},
        {"undefined in Windows-1252", "\x81\x8d\x8f\x90\x9d",
         "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
        {"zero bytes", feed::bytes("a\0\0b", 4), std::string("a\0\0b", 4)},
        {"control bytes", "\x01\x1b[2J\x7f", "\x01\x1b[2J\x7f"},
        {"quotes and backslashes", "\"\\/", "\"\\/"},
        {"0xFF data bytes", feed::bytes(4, '\xff'), "\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf"},
    };
    for (const string_case &c : cases) {
        fresh_sink f;
        feed::header(f.sink, 1, 1, 96);
        feed::name(f.sink, 0, 0, c.in);
        feed::text(f.sink, 0, 0, 7, c.in);
        std::string path = "dir/" + c.in + ".mid";
        // The summary takes the path with its length: zero bytes included.
        record_summary sum{path, 1, nullptr, true, nullptr, "0:00"};
        record_scratch out;
        file_output to;
        ASSERT_TRUE(write_record(sum, f.sink, out, to));
        rapidjson::Document d = parse_line(feed::body_of(to));
        ASSERT_TRUE(d.IsObject()) << c.what;
        EXPECT_EQ(text_of(d["name"]), c.out) << c.what;
        EXPECT_EQ(text_of(d["texts"][1]["text"]), c.out) << c.what;
        EXPECT_EQ(text_of(d["path"]), "dir/" + c.out + ".mid") << c.what;
    }
}

// The escapes are exactly JSON's short forms and \u00XX in upper-case hex
// below U+0020, '"' and '\\'; '/' and U+007F stand as they are; no blank
// between tokens. This one record is compared whole, byte for byte.
TEST(RecordWriter, EscapesAndCompactForm)
{
    feed::bytes all_controls;
    for (int c = 0; c < 0x20; ++c) all_controls.push_back(char(c));
    all_controls += "\"\\/\x7f";
    fresh_sink f;
    feed::header(f.sink, 0, 1, 96);
    feed::name(f.sink, 0, 0, all_controls);
    feed::track_end(f.sink, 0, 96);
    std::string line = feed::record_line(
        feed::summary("a/b c.mid", 10, true, "** unexpected end of file", " 0:00",
                      "00112233445566778899aabbccddeeff"),
        f.sink);
    const std::string escaped =
        "\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000B\\f\\r"
        "\\u000E\\u000F\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018"
        "\\u0019\\u001A\\u001B\\u001C\\u001D\\u001E\\u001F\\\"\\\\/\x7f";
    EXPECT_EQ(line,
              "{\"path\":\"a/b c.mid\",\"path_base64\":null,\"size\":10,"
              "\"md5\":\"00112233445566778899aabbccddeeff\",\"fingerprint\":null,\"valid\":true,"
              "\"message\":\"** unexpected end of file\",\"format\":0,\"tracks\":1,"
              "\"division\":{\"ticks_per_quarter\":96},\"time\":\"0:00\","
              "\"duration_us\":500000,\"encoding\":null,\"name\":\"" + escaped + "\",\"tempo\":null,"
              "\"time_signature\":null,\"key_signature\":null,\"notes\":0,\"channels\":[],"
              "\"texts\":[{\"track\":0,\"tick\":0,\"time_us\":0,\"type\":3,\"text\":\"" +
                  escaped + "\"}],"
              "\"programs\":[],\"drums\":[]}\n");
}

// A path of any length is converted and escaped a piece at a time: the
// pieces change nothing, however a UTF-8 sequence, a stray byte or an
// escaped character falls about their ends. The reference is the writer
// itself given the whole string.
TEST(RecordWriter, ALongPathIsWrittenInPieces)
{
    feed::bytes unit;
    for (int c = 0; c < 0x20; ++c) unit.push_back(char(c));
    unit += "\"\\/\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\x80\xc3\xff\x80\x80\x80\x80";
    struct path_case {
        const char *what;
        size_t shift;   // bytes before the units, to move them about the pieces' ends
    };
    const path_case cases[] = {{"aligned", 0}, {"shifted by one", 1}, {"by two", 2},
                               {"by three", 3}, {"by a unit less one", 50}};
    for (const path_case &c : cases) {
        feed::bytes path(c.shift, 'p');
        while (path.size() < 3 * 4096 + 700) path += unit;
        std::string utf8;
        append_utf8_text(utf8, reinterpret_cast<const unsigned char *>(path.data()), path.size());
        rapidjson::StringBuffer reference;
        rapidjson::Writer<rapidjson::StringBuffer> w(reference);
        w.String(utf8.data(), rapidjson::SizeType(utf8.size()));
        fresh_sink f;
        feed::header(f.sink, 0, 1, 96);
        const record_summary sum{path, 10, nullptr, true, nullptr, "0:00"};
        std::string line = feed::record_line(sum, f.sink);
        const std::string expected =
            std::string("{\"path\":") + reference.GetString() + ",\"path_base64\":";
        EXPECT_TRUE(line.compare(0, expected.size(), expected) == 0) << c.what;
        EXPECT_TRUE(parse_line(line).IsObject()) << c.what;
    }
}

// The name column's rule: the last sequence name that names the file wins,
// whole; other texts leave it.
TEST(RecordWriter, SequenceName)
{
    fresh_sink f;
    feed::header(f.sink, 1, 2, 96);
    feed::name(f.sink, 0, 0, "first");
    feed::text(f.sink, 1, 0, smf::meta_sequence_name, "a track's own name", false);
    feed::name(f.sink, 0, 5, feed::bytes(255, 'n'));
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(text_of(d["name"]), std::string(255, 'n'));
    EXPECT_EQ(d["texts"].Size(), 3u);   // every text event is listed, names too
    fresh_sink g;
    feed::header(g.sink, 1, 1, 96);
    feed::name(g.sink, 0, 0, "");
    rapidjson::Document e = record_of(g.sink);
    ASSERT_TRUE(e.IsObject());
    EXPECT_EQ(text_of(e["name"]), "");   // an empty name is a name
}

TEST(RecordWriter, TimeColumn)
{
    const char *const times[][2] = {
        {" 0:08", "0:08"}, {"12:34", "12:34"}, {"120:00", "120:00"}, {"1234:05", "1234:05"},
        {"0:00", "0:00"},
    };
    for (const auto &t : times) {
        fresh_sink f;
        rapidjson::Document d = record_of(f.sink, t[0]);
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(text_of(d["time"]), t[1]);
    }
}

struct program_case {
    uint8_t channel;
    uint8_t program;
    const char *name;
};

TEST(RecordWriter, ProgramNames)
{
    const program_case cases[] = {
        {1, 0, "Acoustic Grand Piano"}, {16, 127, "Gun Shot"},
        {9, 24, "Acoustic Nylon Guitar"}, {11, 24, "Acoustic Nylon Guitar"},
        {10, 0, "Standard Drum Set"},   {10, 16, "Power Drum Set"},
        {10, 24, "TR-808 Drum Set"},    {10, 25, "Electric Drum Set"},
        {10, 40, "Brush Percussion Set"}, {10, 48, "Orchestra Percussion Set"},
        {10, 56, "Unknown Drum Set"},   {10, 127, "Unknown Drum Set"},
    };
    fresh_sink f;
    feed::header(f.sink, 0, 1, 96);
    uint64_t tick = 0;
    for (const program_case &c : cases) feed::program(f.sink, 0, tick++, c.channel, c.program);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    ASSERT_EQ(d["programs"].Size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Value &p = d["programs"][rapidjson::SizeType(i)];
        EXPECT_EQ(p["tick"].GetUint64(), i);   // in file order
        EXPECT_EQ(p["channel"].GetInt(), cases[i].channel);
        EXPECT_EQ(p["program"].GetInt(), cases[i].program);
        EXPECT_EQ(text_of(p["name"]), cases[i].name);
    }
}

struct drum_note {
    uint8_t program;    // chosen on channel 10 before the note; 255 for none
    uint8_t note;
};

struct kit_notes {
    std::string kit;
    std::vector<std::pair<int, std::string>> notes;
};

// The program changes of channel 10 always choose the kit; kits in order,
// notes rising, kits without notes left out.
TEST(RecordWriter, DrumKitsAndNotes)
{
    const drum_note played[] = {
        {255, 36}, {255, 36}, {24, 38}, {255, 36}, {56, 88}, {255, 26}, {255, 89},
        {48, 31},  {48, 88},  {40, 38}, {0, 27},
    };
    fresh_sink f;
    feed::header(f.sink, 0, 1, 96);
    for (const drum_note &n : played) {
        if (n.program != 255) feed::program(f.sink, 0, 0, 10, n.program);
        feed::note(f.sink, 10, n.note);
    }
    feed::program(f.sink, 0, 0, 1, 24);   // another channel's choice changes no kit
    feed::note(f.sink, 10, 35);
    feed::note(f.sink, 1, 60);            // nor do its notes count
    const std::vector<kit_notes> expected = {
        {"Standard Drum Set", {{27, "[High Q]"}, {35, "Ac. Bass [Kick 2]"},
                               {36, "Bass Drum 1 [Kick 1]"}, {88, "[empty]"}}},
        {"TR-808 Drum Set", {{36, "808 Bass Drum"}, {38, "808 Snare Drum"}}},
        {"Brush Percussion Set", {{38, "Brush Swish"}}},
        {"Orchestra Percussion Set", {{31, "[Sticks]"}, {88, "Applause"}}},
    };
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    const Value &drums = d["drums"];
    ASSERT_EQ(drums.Size(), expected.size());
    for (rapidjson::SizeType k = 0; k < drums.Size(); ++k) {
        EXPECT_EQ(text_of(drums[k]["kit"]), expected[k].kit);
        const Value &notes = drums[k]["notes"];
        ASSERT_EQ(notes.Size(), expected[k].notes.size()) << expected[k].kit;
        for (rapidjson::SizeType i = 0; i < notes.Size(); ++i) {
            EXPECT_EQ(notes[i]["note"].GetInt(), expected[k].notes[i].first);
            EXPECT_EQ(text_of(notes[i]["name"]), expected[k].notes[i].second);
        }
    }
    EXPECT_EQ(d["notes"].GetUint64(), sizeof played / sizeof played[0] + 2);
}

TEST(RecordWriter, TempoStatistics)
{
    fresh_sink f;
    feed::header(f.sink, 1, 2, 96);
    feed::tempo(f.sink, 1, 0, 600000);   // file order decides "first"
    feed::tempo(f.sink, 1, 10, 400000);
    feed::tempo(f.sink, 1, 20, 16777215);
    feed::tempo(f.sink, 1, 30, 400000);
    feed::tempo(f.sink, 1, 40, 0);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["tempo"]["first"].GetUint(), 600000u);
    EXPECT_EQ(d["tempo"]["min"].GetUint(), 0u);
    EXPECT_EQ(d["tempo"]["max"].GetUint(), 16777215u);
    EXPECT_EQ(d["tempo"]["count"].GetUint64(), 5u);
}

// The first event that qualifies, later ones ignored.
TEST(RecordWriter, FirstSignatureThatQualifies)
{
    fresh_sink f;
    feed::header(f.sink, 1, 1, 96);
    feed::signature(f.sink, 0, 0, smf::meta_time_signature, "\x04");
    feed::signature(f.sink, 0, 0, smf::meta_time_signature, feed::bytes("\x03\x20", 2));
    feed::signature(f.sink, 0, 0, smf::meta_key_signature, feed::bytes("\x08\x00", 2));
    feed::signature(f.sink, 0, 0, smf::meta_key_signature, feed::bytes("\x00\x02", 2));
    feed::signature(f.sink, 0, 9, smf::meta_time_signature, feed::bytes("\x06\x03\x24\x08", 4));
    feed::signature(f.sink, 0, 9, smf::meta_key_signature, feed::bytes("\xfd\x01", 2));
    feed::signature(f.sink, 0, 99, smf::meta_time_signature, feed::bytes("\x04\x02", 2));
    feed::signature(f.sink, 0, 99, smf::meta_key_signature, feed::bytes("\x00\x00", 2));
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(text_of(d["time_signature"]), "6/8");
    EXPECT_EQ(text_of(d["key_signature"]), "C minor");   // three flats, minor
}

TEST(RecordWriter, ChannelsAndNotes)
{
    fresh_sink f;
    feed::header(f.sink, 0, 1, 96);
    feed::note(f.sink, 16, 60);
    feed::note(f.sink, 1, 60);
    feed::note(f.sink, 10, 36);
    feed::note(f.sink, 1, 61);
    f.sink.on_channel(5);    // a channel event that is no note-on
    f.sink.on_channel(0);    // outside 1 to 16: no channel
    f.sink.on_channel(17);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(uints_of(d["channels"]), (std::vector<uint64_t>{1, 5, 10, 16}));
    EXPECT_EQ(d["notes"].GetUint64(), 4u);
}

// A reset sink keeps nothing of the file before, but keeps its storage.
TEST(RecordWriter, ResetForTheNextFile)
{
    fresh_sink f;
    feed_rich_file(f.sink);
    for (int i = 0; i < 100; ++i) feed::text(f.sink, 1, 0, 1, "more text");
    size_t text_room = f.sink.texts.entries.block_capacity;
    reset_record_sink(f.sink);
    EXPECT_EQ(f.sink.texts.entries.block_capacity, text_room);
    EXPECT_EQ(f.sink.text_count, 0u);
    EXPECT_EQ(store_size(f.sink.texts), 0u);
    feed::header(f.sink, 0, 1, 0xE728);
    feed::track_end(f.sink, 0, 1000);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    for (const char *m : {"name", "tempo", "time_signature", "key_signature"})
        EXPECT_TRUE(d[m].IsNull()) << m;
    for (const char *m : {"channels", "texts", "programs", "drums"})
        EXPECT_EQ(d[m].Size(), 0u) << m;
    EXPECT_EQ(d["notes"].GetUint64(), 0u);
    EXPECT_EQ(d["format"].GetInt(), 0);
    EXPECT_EQ(d["duration_us"].GetUint64(), 1000000u);
    // A kit chosen in the file before no longer holds.
    feed::note(f.sink, 10, 36);
    rapidjson::Document e = record_of(f.sink);
    ASSERT_TRUE(e.IsObject());
    EXPECT_EQ(text_of(e["drums"][0]["kit"]), "Standard Drum Set");
}

// A new sink holds what a reset one holds.
TEST(RecordWriter, NewSinkIsEmpty)
{
    record_sink made;
    fresh_sink reset;
    feed_rich_file(reset.sink);
    reset_record_sink(reset.sink);
    const record_summary sum = feed::summary("a.mid", 1, false, "** can't open file", "0:00");
    rapidjson::Document d = parse_line(feed::record_line(sum, made));
    ASSERT_TRUE(d.IsObject());
    EXPECT_TRUE(d["format"].IsNull());
    EXPECT_TRUE(d["name"].IsNull());
    EXPECT_EQ(d["drums"].Size(), 0u);
    EXPECT_EQ(feed::record_line(sum, made), feed::record_line(sum, reset.sink));
}

// Records are appended to what the file's output holds, one line each.
TEST(RecordWriter, AppendsOneLinePerRecord)
{
    fresh_sink f;
    record_scratch out;
    file_output to;
    ASSERT_TRUE(append_body(to, "before\n", 7));
    feed::header(f.sink, 0, 1, 96);
    ASSERT_TRUE(write_record(feed::summary("one.mid", 1, true, nullptr, "0:00"), f.sink, out, to));
    reset_record_sink(f.sink);
    ASSERT_TRUE(write_record(feed::summary("two.mid", 2, false, "** unknown type", "0:00"),
                             f.sink, out, to));
    const std::string text = feed::body_of(to);
    ASSERT_EQ(text.compare(0, 7, "before\n"), 0);
    size_t first_end = text.find('\n', 7);
    ASSERT_NE(first_end, std::string::npos);
    rapidjson::Document one = parse_line(text.substr(7, first_end - 6));
    rapidjson::Document two = parse_line(text.substr(first_end + 1));
    ASSERT_TRUE(one.IsObject());
    ASSERT_TRUE(two.IsObject());
    EXPECT_EQ(text_of(one["path"]), "one.mid");
    EXPECT_EQ(one["format"].GetInt(), 0);
    EXPECT_EQ(text_of(two["path"]), "two.mid");
    EXPECT_TRUE(two["format"].IsNull());
}

// The record goes into an output of any budget, after any output before
// it: the block fills wherever it happens to and moves on, to the
// temporary file or written through, and a string longer than the whole
// budget (the path, escaped) goes on by itself. What went through and
// what the output still holds make the record, in order.
TEST(RecordWriter, AnyBudgetAnyStartSpilledOrWrittenThrough)
{
    fresh_sink f;
    feed_rich_file(f.sink);
    const std::string path = "songs/" + std::string(300, '"') + ".mid";
    const record_summary sum = feed::summary(path.c_str(), 1, true, nullptr, "0:00");
    const std::string alone = feed::record_line(sum, f.sink);
    ASSERT_GT(alone.size(), 600u);
    for (size_t budget = 1; budget < alone.size() + 9; budget += 7) {
        for (size_t before : {size_t(0), size_t(5), budget}) {
            for (bool through : {false, true}) {
                SCOPED_TRACE(std::to_string(budget) + " " + std::to_string(before) +
                             (through ? " through" : " spilled"));
                record_scratch out;
                file_output to;
                to.body.budget = budget;
                stream_ptr direct = temporary_stream();
                ASSERT_NE(direct, nullptr);
                if (through) to.body.through = direct.get();
                ASSERT_TRUE(append_body(to, std::string(before, 'b').data(), before));
                ASSERT_TRUE(write_record(sum, f.sink, out, to));
                const std::string went = stream_text(direct.get());
                EXPECT_EQ(went + feed::body_of(to), std::string(before, 'b') + alone);
                EXPECT_EQ(to.body.through_size, went.size());
                if (through) {
                    EXPECT_EQ(to.body.spill, nullptr);
                }
                if (budget < before + alone.size()) {
                    EXPECT_TRUE(through ? !went.empty() : to.body.spill != nullptr);
                }
            }
        }
    }
}

// A record whose stores cannot be read back is found lost before any of
// it goes through: a part of a record, once written, could not be taken
// back.
TEST(RecordWriter, AStoreThatCannotBeReadBackIsFoundBeforeTheRecordGoesThrough)
{
    fresh_sink f;
    set_pending_budget(f.sink, 16384);
    feed::header(f.sink, 1, 2, 96);
    for (int i = 0; i < 2000; ++i) feed::text(f.sink, 1, uint64_t(i), 1, std::string(40, 't'));
    ASSERT_NE(f.sink.texts.entries.spill, nullptr);
    // The temporary file now ends before what was stored in it.
    ASSERT_EQ(std::fflush(f.sink.texts.entries.spill), 0);
    ASSERT_EQ(ftruncate(fileno(f.sink.texts.entries.spill), 100), 0);
    record_scratch out;
    file_output to;
    to.body.budget = 64;
    stream_ptr direct = temporary_stream();
    ASSERT_NE(direct, nullptr);
    to.body.through = direct.get();
    int reason = 0;
    EXPECT_FALSE(
        write_record(feed::summary("a.mid", 1, true, nullptr, "0:00"), f.sink, out, to, &reason));
    EXPECT_EQ(reason, EIO);
    EXPECT_EQ(to.body.through_size, 0u);
    EXPECT_EQ(stream_text(direct.get()), "");
    EXPECT_EQ(output_size(to), 0u);
}

// A file of many events: they wait in their stores past the budget, in
// the temporary file, and come back whole and in order, entries split
// between chunks of the read-back included.
TEST(RecordWriter, EventsThroughTheTemporaryFile)
{
    fresh_sink f;
    feed::header(f.sink, 1, 2, 96);
    const int texts = 9000, programs = 100000;
    auto text_at = [](int i) { return std::string(size_t(i % 256), char('a' + i % 26)); };
    for (int i = 0; i < texts; ++i)
        feed::text(f.sink, i % 2, uint64_t(i) * 3, uint8_t(1 + i % 7), text_at(i));
    for (int i = 0; i < programs; ++i)
        feed::program(f.sink, 1, uint64_t(i), uint8_t(1 + i % 16), uint8_t(i % 128));
    ASSERT_FALSE(f.sink.incomplete);
    EXPECT_NE(f.sink.texts.entries.spill, nullptr);
    EXPECT_NE(f.sink.programs.entries.spill, nullptr);
    rapidjson::Document d = record_of(f.sink);
    ASSERT_TRUE(d.IsObject());
    ASSERT_EQ(d["texts"].Size(), unsigned(texts));
    for (int i = 0; i < texts; ++i) {
        const Value &t = d["texts"][unsigned(i)];
        ASSERT_EQ(t["track"].GetInt(), i % 2) << i;
        ASSERT_EQ(t["tick"].GetUint64(), uint64_t(i) * 3) << i;
        // 96 ticks a quarter at 500000 us: a tick is 5208.33 us
        ASSERT_EQ(t["time_us"].GetUint64(), uint64_t(i) * 3 * 500000 / 96) << i;
        ASSERT_EQ(t["type"].GetInt(), 1 + i % 7) << i;
        ASSERT_EQ(text_of(t["text"]), text_at(i)) << i;
    }
    ASSERT_EQ(d["programs"].Size(), unsigned(programs));
    for (int i = 0; i < programs; ++i) {
        const Value &p = d["programs"][unsigned(i)];
        ASSERT_EQ(p["tick"].GetUint64(), uint64_t(i)) << i;
        ASSERT_EQ(p["channel"].GetInt(), 1 + i % 16) << i;
        ASSERT_EQ(p["program"].GetInt(), i % 128) << i;
    }
}

FILE *no_temporary_file(void *) { return nullptr; }

// Events that could not be kept, or that do not all come back, leave the
// record unwritten rather than short.
TEST(RecordWriter, LostEventsLeaveNoRecord)
{
    const record_summary sum = feed::summary("a.mid", 1, true, nullptr, "0:00");
    const size_t past_budget = pending_budget(output_budget) / pending_head_size + 1;
    {
        // Without a temporary file the entries stay in memory.
        fresh_sink f;
        set_store_opener(f.sink.texts, no_temporary_file, nullptr);
        feed::header(f.sink, 0, 1, 96);
        for (size_t i = 0; i < past_budget; ++i) feed::text(f.sink, 0, i, 1, "");
        EXPECT_FALSE(f.sink.incomplete) << "more entries than the budget, and no temporary file";
        EXPECT_EQ(f.sink.texts.entries.spill, nullptr);
        rapidjson::Document d = record_of(f.sink);
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(d["texts"].Size(), unsigned(past_budget));
    }
    {
        // Without memory too, they are lost, and the record with them.
        fresh_sink f;
        set_store_opener(f.sink.texts, no_temporary_file, nullptr);
        feed::header(f.sink, 0, 1, 96);
        failing_allocations fail({1, 2, 3, 4, 5, 6, 7, 8});
        for (size_t i = 0; i < past_budget; ++i) feed::text(f.sink, 0, i, 1, "");
        EXPECT_TRUE(f.sink.incomplete) << "no temporary file and no memory";
        EXPECT_EQ(store_lost(f.sink.texts), ENOMEM);
        // Refused twice, the store asks for no more memory for the file.
        EXPECT_EQ(fail.count(), most_refusals);
    }
    for (bool programs : {false, true}) {
        fresh_sink f;
        feed::header(f.sink, 0, 1, 96);
        feed::text(f.sink, 0, 0, 1, "one");
        feed::program(f.sink, 0, 0, 1, 1);
        ++(programs ? f.sink.program_count : f.sink.text_count);   // one more than the store holds
        record_scratch out;
        file_output to;
        EXPECT_FALSE(write_record(sum, f.sink, out, to)) << programs;
    }
}

// Counts and times that pass 2^32 are written whole.
TEST(RecordWriter, LargeNumbers)
{
    fresh_sink f;
    feed::header(f.sink, 0, 1, 1);
    feed::tempo(f.sink, 0, 0, 16777215);
    feed::text(f.sink, 0, 18446744073709551615u, 1, "end");
    feed::track_end(f.sink, 0, 18446744073709551615u);
    std::string line = feed::record_line(
        feed::summary("big.mid", 18446744073709551615u, true, nullptr, "0:00"), f.sink);
    rapidjson::Document d = parse_line(line);
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["size"].GetUint64(), 18446744073709551615u);
    EXPECT_EQ(d["texts"][0]["tick"].GetUint64(), 18446744073709551615u);
    // (2^64 - 1) x (2^24 - 1) us would pass 2^64 - 1: it stays there
    EXPECT_EQ(d["texts"][0]["time_us"].GetUint64(), 18446744073709551615u);
    EXPECT_EQ(d["duration_us"].GetUint64(), 18446744073709551615u);
}

} // namespace

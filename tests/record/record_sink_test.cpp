// The whole record of a file as the record's sink finishes it: what the
// scan found (valid, message, time) and what the search found (path and
// size) together with what the events told.
#include "record/record_sink.h"
#include "support/finish_file.h"
#include "support/md5_of.h"
#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace midi;

struct record_case {
    const char *what;
    std::string name;
    bytes file;
    std::string record;
};

// The members that name the file's bytes and notes, for a file with no
// note.
std::string identity(const bytes &file)
{
    return ",\"md5\":\"" + md5_of(file) + "\",\"fingerprint\":null";
}

// The members after the time, for a file with no events of note.
std::string plain_rest(const char *duration)
{
    return std::string(",\"duration_us\":") + duration +
           ",\"encoding\":null,\"name\":null,\"tempo\":null,\"time_signature\":null,\"key_signature\":null,"
           "\"notes\":0,\"channels\":[],\"texts\":[],\"programs\":[],\"drums\":[]}\n";
}

TEST(RecordSink, FinishesTheWholeRecord)
{
    const record_case cases[] = {
        {"a quiet file", "A.MID", midi::smf(0, 500, {end_of_track(1000)}),
         "{\"path\":\"A.MID\",\"path_base64\":null,\"size\":27" + identity(midi::smf(0, 500, {end_of_track(1000)})) +
             ",\"valid\":true,\"message\":null,\"format\":0,"
         "\"tracks\":1,\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:01\"" +
             plain_rest("1000000")},
        {"the time member is the listing's time without its blanks", "LONG.MID",
         midi::smf(1, 500, {end_of_track(754000)}),
         "{\"path\":\"LONG.MID\",\"path_base64\":null,\"size\":28" + identity(midi::smf(1, 500, {end_of_track(754000)})) +
             ",\"valid\":true,\"message\":null,\"format\":1,"
         "\"tracks\":1,\"division\":{\"ticks_per_quarter\":500},\"time\":\"12:34\"" +
             plain_rest("754000000")},
        {"a refused header", "BAD.MID", "RIFF....",
         "{\"path\":\"BAD.MID\",\"path_base64\":null,\"size\":8" + identity("RIFF....") +
             ",\"valid\":false,\"message\":\"** unknown type\","
         "\"format\":null,\"tracks\":null,\"division\":null,\"time\":\"0:00\"" +
             plain_rest("null")},
        {"a file cut short is valid, with its message", "CUT.MID",
         midi::smf(0, 500, {end_of_track(1000)}).substr(0, 24),
         "{\"path\":\"CUT.MID\",\"path_base64\":null,\"size\":24" +
             identity(midi::smf(0, 500, {end_of_track(1000)}).substr(0, 24)) + ",\"valid\":true,"
         "\"message\":\"** unexpected end of file\",\"format\":0,\"tracks\":1,"
         "\"division\":{\"ticks_per_quarter\":500},\"time\":\"0:01\"" +
             plain_rest("1000000")},
    };
    std::unique_ptr<record_sink> sink(new record_sink);
    for (const record_case &c : cases)
        EXPECT_EQ(finished_output(c.file, *sink, c.name), c.record)
            << c.what << "\n" << hex_dump(c.file);
}

TEST(RecordSink, ARecordMissingAnEventIsNotKept)
{
    std::unique_ptr<record_sink> sink(new record_sink);
    const bytes file = midi::smf(0, 500, {text(0, 1, "kept") + end_of_track(1000)});
    ASSERT_NE(finished_output(file, *sink), "(not kept)");
    // Storage that ran out during the scan leaves a record that would say
    // something false about the file.
    struct losing_sink : record_sink {
        void on_text(const smf::text_event &) { incomplete = true; }
    };
    std::unique_ptr<losing_sink> losing(new losing_sink);
    EXPECT_EQ(finished_output(file, *losing), "(not kept)");
}

} // namespace

// Records and their texts: one encoding for all texts of a file, declared
// in the record, and the path's bytes in base64 where they are no UTF-8.
#include "support/e2e.h"
#include "support/text_files.h"

#include "record/json_document.h"
#include "support/md5_of.h"

#include <string>

namespace {

using namespace midi;

// The type goes into the JSON as a bare number. The text is pasted in unchanged, so a quote or
// backslash left unescaped here would spoil the expected record.
struct text_member {
    int type;
    std::string text;   // as the record writes it, escaped
};

// The record of a file of file_with_texts, whose name (JSON, escaped) is
// also its first text.
std::string record(const std::string &path, const char *base64, const bytes &file,
                   const char *encoding, const std::string &name,
                   const std::vector<text_member> &texts)
{
    auto string_or_null = [](const char *s) {
        return s ? "\"" + std::string(s) + "\"" : std::string("null");
    };
    // The name opens the array as an event of type 3 and has no comma in front. The texts after it
    // bring their own commas, so the array stays valid JSON when texts is empty.
    std::string events = "{\"track\":0,\"tick\":0,\"time_us\":0,\"type\":3,\"text\":\"" + name +
                         "\"}";
    for (const text_member &t : texts)
        events += ",{\"track\":0,\"tick\":0,\"time_us\":0,\"type\":" + std::to_string(t.type) +
                  ",\"text\":\"" + t.text + "\"}";
    // Size and MD5 follow from the file's bytes, while the rest fits one shape of file: format 0,
    // one track, 96 ticks a quarter note, a single note 60 on channel 1. The 500000 microseconds
    // show as 0:00 because the fraction of a second is dropped.
    return "{\"path\":\"" + path + "\",\"path_base64\":" + string_or_null(base64) +
           ",\"size\":" + std::to_string(file.size()) + ",\"md5\":\"" + md5_of(file) +
           "\",\"fingerprint\":\"" + notes_at_tick_zero({60}) + "\",\"valid\":true,\"message\":null,\"format\":0,\"tracks\":1,"
           "\"division\":{\"ticks_per_quarter\":96},\"time\":\"0:00\",\"duration_us\":500000,"
           "\"encoding\":" + string_or_null(encoding) + ",\"name\":\"" + name +
           "\",\"tempo\":null,\"time_signature\":null,\"key_signature\":null,\"notes\":1,"
           "\"channels\":[1],\"texts\":[" + events + "],\"programs\":[],\"drums\":[]}\n";
}

const std::string karaoke = utf8_karaoke;   // from a constant, ready before this
const std::string sakura = utf8_sakura;

TEST(RecordTexts, WholeRecords)
{
    const bytes sjis = file_with_texts(sjis_karaoke, {{2, "(C) 1998"}, {5, sjis_sakura}});
    const bytes copyright = file_with_texts("Jig", {{2, "\xa9 1998"}});
    const bytes utf8 = file_with_texts(utf8_karaoke, {{1, "Caf\xc3\xa9"}});
    // The raw name holds a quote, a backslash and a line feed, which the record has to escape. A
    // file of pure ASCII texts declares no encoding, hence the null.
    const bytes quoted = file_with_texts("a\"b\\c\nd", {});
    const e2e_case cases[] = {
        {"Shift-JIS texts", {{"sjis.mid", sjis}}, {"--json", "sjis.mid"},
         record("sjis.mid", nullptr, sjis, "shift_jis", karaoke, {{2, "(C) 1998"}, {5, sakura}})},
        {"a copyright sign alone is Windows-1252", {{"c.mid", copyright}}, {"--json", "c.mid"},
         record("c.mid", nullptr, copyright, "windows-1252", "Jig", {{2, "\xc2\xa9 1998"}})},
        {"UTF-8 texts", {{"u.mid", utf8}}, {"--json", "u.mid"},
         record("u.mid", nullptr, utf8, "utf-8", karaoke, {{1, "Caf\xc3\xa9"}})},
        {"ASCII texts with escapes", {{"q'.mid", quoted}}, {"--json", "q'.mid"},
         record("q'.mid", nullptr, quoted, nullptr, "a\\\"b\\\\c\\nd", {})},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

TEST(RecordTexts, PathsThatAreNoUtf8)
{
    const bytes cafe = file_with_texts("Caf\xe9", {});
    // A path that is no UTF-8 is shown with its bytes read as Windows-1252, even where they are
    // Shift-JIS: 83 4A becomes U+0192, written C6 92, and the letter J. The base64 holds the whole
    // path, folder included: 8 bytes make 12 characters with one pad sign. A path in valid UTF-8
    // has null there.
    const e2e_case cases[] = {
        {"a name in Latin-1", {{"Caf\xe9.mid", cafe}}, {"--json", "Caf\xe9.mid"},
         record("Caf\xc3\xa9.mid", "Q2Fm6S5taWQ=", cafe, "windows-1252", "Caf\xc3\xa9", {})},
        {"a directory in Shift-JIS", {{"\x83\x4a/", ""}, {"\x83\x4a/a.mid", cafe}},
         {"--json", "\x83\x4a/a.mid"},
         record("\xc6\x92J/a.mid", "g0ovYS5taWQ=", cafe, "windows-1252", "Caf\xc3\xa9", {})},
        {"a quote and a line feed in a name of UTF-8", {{"\"\n\xc3\xa9.mid", cafe}},
         {"--json", "\"\n\xc3\xa9.mid"},
         record("\\\"\\n\xc3\xa9.mid", nullptr, cafe, "windows-1252", "Caf\xc3\xa9", {})},
    };
    for (const e2e_case &c : cases) expect_case(c);
}

// The encoding of every file of the set, and the path_base64 of those
// whose names are no UTF-8.
TEST(RecordTexts, EncodingsAndPaths)
{
    temp_dir dir;
    const std::vector<text_file> files = all_text_files();
    std::vector<e2e_file> made;
    for (const text_file &f : files) made.push_back({f.name, f.data});
    write_files(dir, made);
    // A name not found here must have a null path_base64, so a new file of the set whose name is
    // no UTF-8 needs its row in this table.
    const std::pair<std::string, const char *> base64[] = {
        {"Caf\xe9.mid", "Q2Fm6S5taWQ="},
        {"\x83\x4a\x83\x89.mid", "g0qDiS5taWQ="},
    };
    for (const text_file &f : files) {
        run_options opts;
        opts.cwd = dir.path();
        run_result r = run_quivern({"--json", "--", f.name}, opts);
        ASSERT_EQ(r.status, 0) << f.name;
        EXPECT_EQ(r.err, banner) << f.name;
        rapidjson::Document d;
        d.Parse(r.out.data(), r.out.size());
        ASSERT_TRUE(d.IsObject()) << f.name << "\n" << r.out;
        if (f.encoding) {
            // The type is asserted first because RapidJSON's GetString must not be called on a
            // value that is no string.
            ASSERT_TRUE(d["encoding"].IsString()) << f.name;
            EXPECT_STREQ(d["encoding"].GetString(), f.encoding) << f.name;
        } else {
            EXPECT_TRUE(d["encoding"].IsNull()) << f.name;
        }
        const char *want = nullptr;
        for (const auto &b : base64)
            if (b.first == f.name) want = b.second;
        if (want) {
            ASSERT_TRUE(d["path_base64"].IsString()) << f.name;
            EXPECT_STREQ(d["path_base64"].GetString(), want) << f.name;
        } else {
            EXPECT_TRUE(d["path_base64"].IsNull()) << f.name;
        }
    }
}

} // namespace

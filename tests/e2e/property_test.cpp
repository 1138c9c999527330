// Cut and altered files, many to one run of quivern -*dit: whatever the
// bytes, every file gets exactly one listing line whose name column is the
// sequence name, empty, or a message of the scanner, followed by well
// formed annotation lines and drum report, and the run exits 0.
#include "annotate/listing_sink.h"
#include "gm/gm_names.h"
#include "output/formatters.h"
#include "support/e2e.h"
#include "support/rich_files.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace midi;

const char msg_eof[] = "** unexpected end of file";
const char msg_no_mtrk[] = "** MTrk not found.  Bad file?";
const char *const fixed_messages[] = {
    "** can't open file", "** unknown type", "** unknown MIDI format", msg_no_mtrk, msg_eof,
};

struct listed_file {
    std::string name;   // e.g. P0001.MID
    bytes data;
};

// What one file's output says, taken apart.
struct file_output {
    std::string listing;
    std::vector<std::string> annotations;   // without the two leading blanks
    std::vector<std::string> drum_rows;     // without the two leading blanks
    bool drums_none = false;
};

std::string numbered_name(char letter, size_t i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%04zu.MID", letter, i);
    return buf;
}

std::vector<std::string> split_lines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Splits the output of a run over files into their parts; a line that
// fits nowhere fails the test.
std::vector<file_output> take_apart(const std::string &out, size_t file_count)
{
    std::vector<std::string> lines = split_lines(out);
    std::vector<file_output> files;
    size_t i = 0;
    while (i < lines.size()) {
        file_output f;
        f.listing = lines[i++];
        while (i < lines.size() && lines[i].compare(0, 2, "  ") == 0)
            f.annotations.push_back(lines[i++].substr(2));
        if (i >= lines.size() || lines[i] != " Drums Used (General Midi):") {
            ADD_FAILURE() << "no drum report after file " << files.size() << ": "
                          << (i < lines.size() ? visible(lines[i]) : "end of output");
            return files;
        }
        ++i;
        if (i < lines.size() && lines[i] == "  ") {
            f.drums_none = i + 2 < lines.size() && lines[i + 1] == "   <None>" &&
                           lines[i + 2].empty();
            EXPECT_TRUE(f.drums_none) << "a drum report without entries is malformed";
            i += 3;
        } else {
            while (i < lines.size() && lines[i].compare(0, 2, "  ") == 0)
                f.drum_rows.push_back(lines[i++].substr(2));
        }
        files.push_back(f);
    }
    EXPECT_EQ(files.size(), file_count) << "one listing line per file";
    return files;
}

std::string expected_head(const listed_file &f)
{
    std::string base = f.name.substr(0, f.name.size() - 4);
    char size_text[8];
    format_file_size(f.data.size(), size_text);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-14s            %s ", (base + "    MID").c_str(), size_text);
    return buf;
}

// The columns of a listing line up to the name column; returns the name
// column.
std::string check_listing(const std::string &line, const listed_file &f)
{
    std::string head = expected_head(f);
    EXPECT_EQ(line.compare(0, head.size(), head), 0) << visible(line);
    // The time: five characters below 100 minutes, the minutes in full
    // from 100 on.
    static const std::regex rest(
        "([-012]) +(-?[0-9]+) ([ 1-9][0-9]:[0-5][0-9]|[1-9][0-9]{2,}:[0-5][0-9]) (.*)");
    std::smatch m;
    std::string tail = line.size() > head.size() ? line.substr(head.size()) : "";
    if (!std::regex_match(tail, m, rest)) {
        ADD_FAILURE() << "listing line " << visible(line);
        return "";
    }
    if (m[1] == "-") {
        EXPECT_EQ(m[2], "0") << visible(line);
        EXPECT_EQ(m[3], " 0:00") << visible(line);
    }
    return m[4];
}

bool is_gm_name(const std::string &name)
{
    for (const auto &n : instrument_names)
        if (name == n) return true;
    for (const auto &n : drum_kit_names)
        if (name == n) return true;
    return false;
}

// Text lines, their continuations and program change lines, with -t.
void check_annotations(const std::vector<std::string> &lines, const std::string &what)
{
    static const std::regex head(
        "([ 1-9][0-9]|[1-9][0-9]{2,}):[0-5][0-9] ( [0-9]|[1-9][0-9]{1,4}) (.*)");
    static const std::regex text("(Text|Copy|Name|Inst|Lyri|Mark|Cue |\\?\\?\\?\\?): .+");
    static const std::regex program("Midi    Channel ( [1-9]|1[0-6]) set (.+)");
    bool continues = false;   // the line before was a full text line
    for (const std::string &l : lines) {
        EXPECT_LE(l.size(), size_t(annotation_line_max)) << what << visible(l);
        std::smatch m, p;
        std::string after_head;
        if (std::regex_match(l, m, head)) after_head = m[3];
        bool is_text = std::regex_match(after_head, text);
        bool is_program = std::regex_match(after_head, p, program) && is_gm_name(p[2]);
        bool is_continuation = continues && l.compare(0, 11, std::string(11, ' ')) == 0 &&
                               l.size() > 11;
        EXPECT_TRUE(is_text || is_program || is_continuation) << what << visible(l);
        continues = (is_text || is_continuation) && l.size() == size_t(annotation_line_max);
    }
}

// Rows of three 25-character entries (the last row may hold fewer), in
// rising order of kit and note, each with the note's name in its kit.
void check_drum_rows(const file_output &f, const std::string &what)
{
    if (f.drums_none) return;
    EXPECT_FALSE(f.drum_rows.empty()) << what;
    int last = -1;
    for (size_t r = 0; r < f.drum_rows.size(); ++r) {
        const std::string &row = f.drum_rows[r];
        size_t entries = row.size() / 25;
        EXPECT_EQ(row.size() % 25, 0u) << what << visible(row);
        if (r + 1 < f.drum_rows.size()) {
            EXPECT_EQ(entries, 3u) << what;
        }
        for (size_t e = 0; e < entries; ++e) {
            std::string entry = row.substr(e * 25, 25);
            const char *letter = std::strchr(drum_kit_letters, entry[0]);
            int note = std::atoi(entry.substr(1, 2).c_str());
            ASSERT_TRUE(letter && entry[0] && note >= first_drum_note && note <= last_drum_note)
                << what << visible(entry);
            int kit = int(letter - drum_kit_letters);
            char expect[32];
            std::snprintf(expect, sizeof expect, "%c%2d:%-20s ", entry[0], note,
                          drum_note_name(kit, note));
            EXPECT_EQ(entry, expect) << what;
            EXPECT_GT(kit * 100 + note, last) << what << " entries out of order";
            last = kit * 100 + note;
        }
    }
}

run_result run_over(const std::vector<listed_file> &files, stdout_kind kind)
{
    temp_dir dir;
    for (const listed_file &f : files) dir.write(f.name, f.data);
    run_options opts;
    opts.cwd = dir.path();
    opts.out = kind;
    return run_quivern({"-*dit", "-h", "*"}, opts);
}

// Runs quivern over the files and checks everything but the name column,
// which it hands back, one per file.
std::vector<std::string> listed_names(const std::vector<listed_file> &files, stdout_kind kind)
{
    run_result r = run_over(files, kind);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner);
    std::vector<file_output> outputs = take_apart(r.out, files.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < outputs.size() && i < files.size(); ++i) {
        std::string what = files[i].name + ": ";
        names.push_back(check_listing(outputs[i].listing, files[i]));
        check_annotations(outputs[i].annotations, what);
        check_drum_rows(outputs[i], what);
    }
    return names;
}

// The name column of a prefix of a whole file: the file's bytes run out
// in the header, inside a track, or where a track chunk is due. A cut that
// leaves out only the length byte of an End of Track event still ends its
// track, as the whole event would.
std::string name_of_prefix(const rich_file &f, size_t len)
{
    if (len < 4) return "** unknown type";
    if (len < 14) return msg_eof;
    const std::vector<size_t> &starts = f.track_starts;
    for (size_t t = 0; t < starts.size(); ++t) {
        bool last = t + 1 == starts.size();
        size_t end = last ? f.data.size() : starts[t + 1];
        if (len >= starts[t] && len < starts[t] + 4) return msg_no_mtrk;
        if (len + 1 >= end && len <= end) {
            if (last) return f.sequence_name;
            if (len + 1 == end) return msg_no_mtrk;
        }
    }
    return msg_eof;
}

TEST(Properties, EveryPrefixOfARichFile)
{
    const rich_file sources[] = {rich_format1(), rich_smpte(), many_tracks(12)};
    std::vector<listed_file> files;
    std::vector<std::string> expected;
    for (const rich_file &f : sources)
        for (size_t len = 0; len <= f.data.size(); ++len) {
            files.push_back({numbered_name('P', files.size()), f.data.substr(0, len)});
            expected.push_back(name_of_prefix(f, len));
        }
    std::vector<std::string> names = listed_names(files, stdout_kind::pipe);
    ASSERT_EQ(names.size(), files.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(visible(names[i]), visible(expected[i])) << files[i].name << " of "
                                                           << files[i].data.size() << " bytes";
}

// One to four bytes overwritten, inserted or removed, at seeded places.
bytes mutated(const bytes &data, std::mt19937 &rng)
{
    bytes out = data;
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !out.empty(); ++e) {
        size_t at = rng() % out.size();
        char value = char(rng() % 256);
        switch (rng() % 3) {
        case 0: out[at] = value; break;
        case 1: out.insert(out.begin() + long(at), value); break;
        default: out.erase(at, 1); break;
        }
    }
    return out;
}

// On a terminal every control byte shows as '?', and a zero byte of a name
// is '_' before that.
std::string as_shown(const bytes &data)
{
    std::string s = data;
    for (char &c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == 0) c = '_';
        else if (u < 0x20 || u == 0x7F) c = '?';
    }
    return s;
}

// A message of the scanner, or a name the file holds.
bool is_possible_name(const std::string &name, const bytes &data)
{
    for (const char *m : fixed_messages)
        if (name == m) return true;
    static const std::regex unknown("\\*\\* unknown MIDI status ([0-9a-f]{6,8}):([0-9a-f]{2})");
    std::smatch m;
    if (std::regex_match(name, m, unknown)) {
        unsigned long offset = std::stoul(m[1], nullptr, 16);
        unsigned long status = std::stoul(m[2], nullptr, 16);
        if (offset < data.size() && static_cast<unsigned char>(data[offset]) == status)
            return true;
    }
    return name.size() <= size_t(34) && as_shown(data).find(name) != std::string::npos;
}

TEST(Properties, SeededByteMutations)
{
    const rich_file sources[] = {rich_format1(), rich_smpte(), rich_format2(), odd_statuses()};
    std::mt19937 rng(20261222);
    std::vector<listed_file> files;
    for (size_t i = 0; i < 2000; ++i)
        files.push_back({numbered_name('M', i), mutated(sources[i % 4].data, rng)});
    // A terminal shows every byte of a name as one printable character, so
    // each file's output stays on its own lines.
    std::vector<std::string> names = listed_names(files, stdout_kind::terminal);
    ASSERT_EQ(names.size(), files.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(is_possible_name(names[i], files[i].data))
            << files[i].name << ": " << visible(names[i]);
}

} // namespace

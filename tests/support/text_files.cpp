/*
 * Builds small one-track files around chosen text bytes and pairs each with the encoding its
 * record should name. The encoding is expected for the file as a whole, so the sequence name and
 * the other texts count together.
 */
#include "support/text_files.h"

#include <utility>

namespace midi {

bytes file_with_texts(const bytes &sequence_name, const std::vector<std::pair<int, bytes>> &texts)
{
    bytes events = name(0, sequence_name);
    for (const auto &t : texts) events += text(0, t.first, t.second);
    // The second note-on has velocity 0 and so ends the note after 96 ticks, one quarter note.
    events += note_on(0, 0x90, 60, 100) + note_on(96, 0x90, 60, 0) + end_of_track();
    return smf(0, 96, {events});
}

namespace {

// 128 pairs of Shift-JIS: a text of 256 bytes, of which a record keeps the
// first 255, cutting the last pair.
bytes long_kana_text()
{
    // 255 is odd, so the kept part holds 127 whole pairs and a lone lead byte 0x82.
    bytes t;
    while (t.size() < 256) t += "\x82\xa0";
    return t;
}

} // namespace

std::vector<text_file> all_text_files()
{
    // The two UTF-8 mixtures differ in whether the name also reads as Shift-JIS. The bytes of
    // utf8_karaoke split into valid pairs and half-width kana, while utf8_sakura ends in 0x89, a
    // lead byte with nothing after it. Literals with zero bytes are given a length, 10 and 3, to
    // keep what follows the zero.
    return {
        {"ascii.mid", file_with_texts("Jig", {{2, "(C) 1998"}}), nullptr},
        {"sjis.mid",
         file_with_texts(sjis_karaoke, {{2, "(C) 1998"}, {5, sjis_sakura}, {5, sjis_karaoke}}),
         "shift_jis"},
        {"sjis-kanji-only.mid", file_with_texts("\x93\xfa\x96\x7b", {}), "windows-1252"},
        {"half-width.mid", file_with_texts("\xb6\xd7\xb5\xb9", {}), "windows-1252"},
        {"copyright.mid", file_with_texts("Jig", {{2, "\xa9 1998"}}), "windows-1252"},
        {"utf8.mid", file_with_texts(utf8_karaoke, {{1, "Caf\xc3\xa9"}}), "utf-8"},
        {"mixed-utf8-sjis.mid", file_with_texts(utf8_sakura, {{5, sjis_karaoke}}),
         "windows-1252"},
        {"mixed-utf8-as-sjis.mid", file_with_texts(utf8_karaoke, {{5, sjis_sakura}}),
         "shift_jis"},
        {"lone-lead.mid", file_with_texts(sjis_karaoke, {{5, bytes(sjis_sakura) + "\x83"}}),
         "windows-1252"},
        {"cut-pair.mid", file_with_texts(sjis_karaoke, {{5, long_kana_text()}}),
         "windows-1252"},
        {"stand-ins.mid", file_with_texts(sjis_karaoke, {{1, "\x80\xa0\xfd\xfe\xff"}}),
         "windows-1252"},
        {"controls.mid",
         file_with_texts(bytes("a\0b\x01\x1b[1m\x1f\x7f", 10), {{1, "tab\there\rCR\nLF"}}),
         nullptr},
        {"quotes.mid", file_with_texts("Bach, J. S. \"Air\"\nline two", {{1, "\",\""}}),
         nullptr},
        {"sjis-controls.mid", file_with_texts(sjis_karaoke + bytes("\0\x02,", 3), {}),
         "shift_jis"},
        {"Caf\xe9.mid", file_with_texts("Caf\xe9", {}), "windows-1252"},
        {"comma, \"quoted\"\nname.mid", file_with_texts("x", {}), nullptr},
        {"\x83\x4a\x83\x89.mid", file_with_texts("y", {}), nullptr},
        {"not-midi.mid", "just text, \"quoted\"\n", nullptr},
    };
}

} // namespace midi

// The encoding of a file's texts, chosen over all of them at once, and the
// texts as UTF-8 by that choice.
#include "record/file_encoding.h"

#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shift-JIS (CP932) bytes of a few words.
const std::string sjis_karaoke = "\x83\x4a\x83\x89\x83\x49\x83\x50";   // カラオケ
// Three pairs, 82 B3, 82 AD and 82 E7, each a full-width hiragana. One such text among ASCII ones
// is enough to make the whole file Shift-JIS.
const std::string sjis_sakura = "\x82\xb3\x82\xad\x82\xe7";            // さくら
// Two valid pairs, 93 FA and 96 7B, with no kana to vouch for them: alone they are expected to
// give Windows-1252, beside sjis_sakura Shift-JIS.
const std::string sjis_nihon = "\x93\xfa\x96\x7b";                     // 日本, no kana
// Four characters of one byte each. Since such bytes are also plain Latin letters and signs, they
// do not count as kana in the choice.
const std::string sjis_half_karaoke = "\xb6\xd7\xb5\xb9";              // ｶﾗｵｹ
// The same words in UTF-8.
const std::string utf8_karaoke = "\xe3\x82\xab\xe3\x83\xa9\xe3\x82\xaa\xe3\x82\xb1";
// Read as CP932, these nine bytes pair up as E3 81, 95 E3, 81 8F, E3 82 and leave 89 without a
// second byte, so this text rules Shift-JIS out. The twelve bytes of utf8_karaoke do decode as
// CP932 and leave it possible.
const std::string utf8_sakura = "\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89";

// Gathers the evidence of all the texts before deciding, so the result belongs to the list and not
// to one text. An empty list reaches the decision with fresh evidence and gives ASCII.
file_encoding encoding_of(const std::vector<std::string> &texts)
{
    encoding_evidence e;
    // Each text is weighed by a call of its own, with its length: a lead byte that ends one text
    // finds no partner in the next, and a zero byte does not end the text.
    for (const std::string &t : texts)
        weigh_text(e, reinterpret_cast<const unsigned char *>(t.data()), t.size());
    return decide_encoding(e);
}

std::string dump(const std::vector<std::string> &texts)
{
    std::string out;
    // The mark after each text keeps the boundaries visible: 83 and 4A in two texts would
    // otherwise look much like the pair 83 4A in one.
    for (const std::string &t : texts) out += midi::hex_dump(t) + "--\n";
    return out;
}

struct choice_case {
    const char *what;
    std::vector<std::string> texts;
    file_encoding encoding;
};

// A text of 254 bytes of kana pairs and the first byte of one more, as a
// text of 256 bytes is kept: its first 255.
std::string cut_kana_text()
{
    // Two bytes a round, so the loop stops at exactly 254, after 127 whole pairs.
    std::string t;
    while (t.size() < 254) t += "\x82\xa0";   // あ
    // Byte 255 is a lead byte with nothing after it, which outweighs the 127 kana before it.
    return t + "\x82";
}

TEST(FileEncoding, ChosenOverAllTexts)
{
    const choice_case cases[] = {
        {"no texts", {}, file_encoding::ascii},
        {"ASCII texts", {"Jig", "Copyright 1998"}, file_encoding::ascii},
        {"zero and control bytes are ASCII", {std::string("a\0b\x01\x1f\x7f", 6)},
         file_encoding::ascii},
        {"a long ASCII text", {std::string(255, 'x')}, file_encoding::ascii},
        {"UTF-8 Latin", {"Caf\xc3\xa9", "Jig"}, file_encoding::utf8},
        {"UTF-8 Japanese", {utf8_sakura, utf8_karaoke}, file_encoding::utf8},
        {"UTF-8 of U+0080 is still UTF-8", {"\xc2\x80"}, file_encoding::utf8},
        {"a high byte after 8 ASCII bytes", {"12345678\xe9"}, file_encoding::windows_1252},
        {"Shift-JIS katakana", {sjis_karaoke}, file_encoding::shift_jis},
        {"Shift-JIS hiragana among ASCII texts", {"Track 1", sjis_sakura, "(C) 1998"},
         file_encoding::shift_jis},
        {"Shift-JIS with a zero byte", {std::string("\x82\xb3\0", 3)},
         file_encoding::shift_jis},
        {"kanji without kana", {sjis_nihon}, file_encoding::windows_1252},
        {"kanji in one text, kana in another", {sjis_nihon, sjis_sakura},
         file_encoding::shift_jis},
        {"half-width katakana are no full-width kana", {sjis_half_karaoke},
         file_encoding::windows_1252},
        {"a copyright sign alone", {"\xa9 1998 Jig"}, file_encoding::windows_1252},
        {"a copyright sign beside kana reads as a half-width katakana",
         {sjis_karaoke, "\xa9 1998"}, file_encoding::shift_jis},
        {"kana and 0x80", {sjis_karaoke, "\x80"}, file_encoding::windows_1252},
        {"kana and 0xA0", {sjis_karaoke + "\xa0"}, file_encoding::windows_1252},
        {"kana and 0xFD", {sjis_karaoke, "\xfd"}, file_encoding::windows_1252},
        {"kana and 0xFE", {"\xfe" + sjis_karaoke}, file_encoding::windows_1252},
        {"kana and 0xFF", {sjis_karaoke, "x\xff"}, file_encoding::windows_1252},
        {"kana and a user-defined character F0 40", {sjis_karaoke, "\xf0\x40"},
         file_encoding::windows_1252},
        {"kana and a lone lead byte at the end of a text", {sjis_karaoke + "\x83"},
         file_encoding::windows_1252},
        {"a lead byte does not pair across texts", {sjis_karaoke, "\x83", "\x4a"},
         file_encoding::windows_1252},
        {"kana and a pair the code page leaves empty", {sjis_karaoke, "\x83\x97"},
         file_encoding::windows_1252},
        {"a text of 255 bytes cut inside a pair", {cut_kana_text()},
         file_encoding::windows_1252},
        {"the same text whole", {cut_kana_text().substr(0, 254)}, file_encoding::shift_jis},
        // Mixed texts: one encoding for the whole file.
        {"UTF-8 that is no CP932 beside Shift-JIS", {utf8_sakura, sjis_karaoke},
         file_encoding::windows_1252},
        {"UTF-8 that decodes as CP932 beside Shift-JIS", {utf8_karaoke, sjis_sakura},
         file_encoding::shift_jis},
        {"the same in the other order", {sjis_sakura, utf8_karaoke}, file_encoding::shift_jis},
        {"UTF-8 Latin before Shift-JIS", {"Caf\xc3\xa9", sjis_karaoke},
         file_encoding::shift_jis},
        {"Latin-1 beside UTF-8", {"Caf\xc3\xa9", "Caf\xe9"}, file_encoding::windows_1252},
    };
    for (const choice_case &c : cases)
        EXPECT_EQ(encoding_of(c.texts), c.encoding) << c.what << "\n" << dump(c.texts);
}

TEST(FileEncoding, Names)
{
    // ASCII gives a null pointer instead of a name, so whoever prints the name has to test for it
    // first.
    EXPECT_EQ(encoding_name(file_encoding::ascii), nullptr);
    EXPECT_STREQ(encoding_name(file_encoding::utf8), "utf-8");
    EXPECT_STREQ(encoding_name(file_encoding::shift_jis), "shift_jis");
    EXPECT_STREQ(encoding_name(file_encoding::windows_1252), "windows-1252");
}

// The encoding is given, not worked out from the input, so a case can also convert bytes that do
// not fit it, such as a lone 83 as Shift-JIS.
struct text_case {
    const char *what;
    file_encoding encoding;
    std::string in;
    std::string out;
};

TEST(FileEncoding, TextsAsUtf8)
{
    const text_case cases[] = {
        {"ASCII as it is", file_encoding::ascii, std::string("Jig\0\x01", 5),
         std::string("Jig\0\x01", 5)},
        {"Shift-JIS katakana", file_encoding::shift_jis, sjis_karaoke, utf8_karaoke},
        {"Shift-JIS hiragana and ASCII", file_encoding::shift_jis, "(" + sjis_sakura + ")",
         "(" + utf8_sakura + ")"},
        {"Shift-JIS keeps zero bytes", file_encoding::shift_jis,
         std::string("\x82\xb3\0\x82\xad", 5), std::string("\xe3\x81\x95\0\xe3\x81\x8f", 7)},
        {"Shift-JIS half-width katakana", file_encoding::shift_jis, "\xb6",
         "\xef\xbd\xb6"},
        {"Shift-JIS 0xA9 is U+FF69", file_encoding::shift_jis, "\xa9", "\xef\xbd\xa9"},
        {"Shift-JIS backslash", file_encoding::shift_jis, "\\", "\\"},
        {"Shift-JIS ideographic space", file_encoding::shift_jis, "\x81\x40", "\xe3\x80\x80"},
        {"Shift-JIS UTF-8 bytes read as CP932", file_encoding::shift_jis, utf8_karaoke,
         "\xe7\xb9\xa7\xef\xbd\xab\xe7\xb9\x9d\xef\xbd\xa9\xe7\xb9\xa7\xef\xbd\xaa"
         "\xe7\xb9\xa7\xef\xbd\xb1"},
        {"Shift-JIS, a byte that is none is U+FFFD", file_encoding::shift_jis, "a\x83",
         "a\xef\xbf\xbd"},
        {"Windows-1252 copyright sign", file_encoding::windows_1252, "\xa9 1998",
         "\xc2\xa9 1998"},
        {"Windows-1252 keeps valid UTF-8", file_encoding::windows_1252, "\xc3\xa9\xe9",
         "\xc3\xa9\xc3\xa9"},
        {"Windows-1252 reads Shift-JIS bytes byte by byte", file_encoding::windows_1252,
         "\x82\xa0", "\xe2\x80\x9a\xc2\xa0"},
        {"UTF-8 as it is", file_encoding::utf8, utf8_sakura, utf8_sakura},
    };
    for (const text_case &c : cases) {
        // put_file_text is not told how much room it has, so the buffer must hold the longest
        // result beforehand. The half-width katakana B6, for one, grows from one byte to three.
        std::string out(file_text_growth * c.in.size(), '\0');
        char *end = put_file_text(&out[0], reinterpret_cast<const unsigned char *>(c.in.data()),
                                  c.in.size(), c.encoding);
        // The returned end gives the length, since zero bytes may be part of the text: 82 B3 00 82
        // AD becomes seven bytes with the zero in the middle. Without the cut, the unused room
        // would be compared too.
        out.resize(static_cast<size_t>(end - out.data()));
        EXPECT_EQ(midi::hex_dump(out), midi::hex_dump(c.out)) << c.what << "\n"
                                                              << midi::hex_dump(c.in);
    }
}

} // namespace

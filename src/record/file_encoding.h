// How a file's texts are read: one encoding for all of them, chosen from
// all of them once the file has ended. The texts are weighed as the scan
// reports them, so the choice needs no second look at their bytes.
#ifndef QUIVERN_RECORD_FILE_ENCODING_H
#define QUIVERN_RECORD_FILE_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <cstring>

enum class file_encoding : uint8_t {
    ascii,          // no byte of any text is 0x80 or more
    utf8,           // every text is valid UTF-8
    shift_jis,      // every text is CP932, with a full-width kana among them
    windows_1252,   // valid UTF-8 sequences as they are, other bytes by 1252
};

// What the texts weighed so far say.
struct encoding_evidence {
    bool high_bytes = false;   // a byte of 0x80 or more
    bool utf8 = true;          // every text is valid UTF-8
    bool cp932 = true;         // every text decodes by CP932, to no stand-in
    bool kana = false;         // a full-width kana (U+3041 to U+30FF) decoded
};

// The part of weigh_text for a text that holds a byte of 0x80 or more.
void weigh_high_text(encoding_evidence &e, const unsigned char *data, size_t len);

// Whether a byte of the len at data is 0x80 or more: the bytes are read a
// word at a time, the last word overlapping the one before it.
inline bool has_high_byte(const unsigned char *data, size_t len)
{
    uint64_t any = 0;
    if (len >= 8) {
        uint64_t word;
        for (size_t i = 0; i + 8 <= len; i += 8) {
            std::memcpy(&word, data + i, 8);
            any |= word;
        }
        std::memcpy(&word, data + len - 8, 8);
        any |= word;
    } else if (len >= 4) {
        uint32_t first, last;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + len - 4, 4);
        any = first | last;
    } else {
        for (size_t i = 0; i < len; ++i) any |= data[i];
    }
    return (any & 0x8080808080808080u) != 0;
}

// Weighs one more text of the file: len bytes at data. Most texts are
// ASCII and say nothing; they are told apart here, inline.
inline void weigh_text(encoding_evidence &e, const unsigned char *data, size_t len)
{
    if (has_high_byte(data, len)) weigh_high_text(e, data, len);
}

// The encoding of a file whose texts were all weighed into e. Shift-JIS
// needs every text to decode by CP932 to no character from U+0080 to
// U+009F or from U+E000 to U+F8FF (what the code page gives for bytes it
// does not define, and its private-use area) and a full-width kana among
// them: a half-width katakana, the Shift-JIS reading of any single Latin-1
// byte from 0xA1 to 0xDF, never counts.
file_encoding decide_encoding(const encoding_evidence &e);

// The record's name for it; nullptr for ascii (the record's null).
const char *encoding_name(file_encoding encoding);

// Whether len bytes at data are valid UTF-8 throughout (a path that is not
// gets its bytes in base64 beside its text).
bool is_utf8_text(const unsigned char *data, size_t len);

// The most bytes of UTF-8 that put_file_text makes of a byte.
const size_t file_text_growth = 3;

// Puts len bytes of a text of a file read in `encoding` as UTF-8 into room
// for file_text_growth x len bytes; returns the end of what it wrote. A
// file in shift_jis has its texts decoded by CP932; every other file's
// texts follow the rule of put_utf8_text.
char *put_file_text(char *out, const unsigned char *data, size_t len, file_encoding encoding);

#endif

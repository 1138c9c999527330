#include "record/file_encoding.h"

#include "platform/utf8.h"
#include "record/cp932.h"
#include "record/text_encoding.h"

#include <cstring>

namespace {

// Where the first byte of 0x80 or more is, or len. Most texts are ASCII,
// so they are read eight bytes at a time.
size_t ascii_prefix(const unsigned char *data, size_t len)
{
    const uint64_t high = 0x8080808080808080u;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word & high) break;
    }
    while (i < len && data[i] < 0x80) ++i;
    return i;
}

// The UTF-8 test for the part of a text from its first byte of 0x80 on.
bool valid_utf8(const unsigned char *data, size_t len)
{
    for (size_t i = 0; i < len;) {
        size_t n = utf8_length(data + i, len - i);
        if (n == 1 && data[i] >= 0x80) return false;
        i += n;
    }
    return true;
}

bool is_stand_in(uint32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || (code >= 0xE000 && code <= 0xF8FF);
}

bool is_full_width_kana(uint32_t code) { return code >= 0x3041 && code <= 0x30FF; }

// Whether every character decodes and none is a stand-in; notes a kana.
bool clean_cp932(const unsigned char *data, size_t len, bool &kana)
{
    uint32_t code;
    for (size_t i = 0; i < len;) {
        size_t n = cp932_char(data + i, len - i, code);
        if (n == 0 || is_stand_in(code)) return false;
        if (is_full_width_kana(code)) kana = true;
        i += n;
    }
    return true;
}

char *put_cp932_text(char *out, const unsigned char *data, size_t len)
{
    uint32_t code;
    for (size_t i = 0; i < len;) {
        size_t n = cp932_char(data + i, len - i, code);
        if (n == 0) {
            // Not met in a file read as Shift-JIS, whose texts all
            // decoded; U+FFFD keeps the output valid all the same.
            code = 0xFFFD;
            n = 1;
        }
        out = put_code_point(out, code);
        i += n;
    }
    return out;
}

} // namespace

void weigh_high_text(encoding_evidence &e, const unsigned char *data, size_t len)
{
    size_t start = ascii_prefix(data, len);
    if (start == len) return;
    e.high_bytes = true;
    // Only the part from the first byte of 0x80 on can fail either test:
    // ASCII is valid UTF-8 and decodes by CP932 to itself. Both tests are
    // made while they may still matter, since a later text that is not
    // UTF-8 asks whether all the earlier ones were CP932.
    data += start;
    len -= start;
    if (e.utf8 && !valid_utf8(data, len)) e.utf8 = false;
    if (e.cp932 && !clean_cp932(data, len, e.kana)) e.cp932 = false;
}

bool is_utf8_text(const unsigned char *data, size_t len)
{
    size_t start = ascii_prefix(data, len);
    return start == len || valid_utf8(data + start, len - start);
}

file_encoding decide_encoding(const encoding_evidence &e)
{
    if (!e.high_bytes) return file_encoding::ascii;
    if (e.utf8) return file_encoding::utf8;
    if (e.cp932 && e.kana) return file_encoding::shift_jis;
    return file_encoding::windows_1252;
}

const char *encoding_name(file_encoding encoding)
{
    switch (encoding) {
    case file_encoding::utf8: return "utf-8";
    case file_encoding::shift_jis: return "shift_jis";
    case file_encoding::windows_1252: return "windows-1252";
    case file_encoding::ascii: break;
    }
    return nullptr;
}

char *put_file_text(char *out, const unsigned char *data, size_t len, file_encoding encoding)
{
    if (encoding == file_encoding::shift_jis) return put_cp932_text(out, data, len);
    return put_utf8_text(out, data, len);
}

/*
 * Turns the first two data bytes of a signature event into text, a time signature formatted into
 * the caller's buffer and a key looked up in constant tables, so its name is never freed.
 */
#include "record/signatures.h"

#include <charconv>

namespace {

// The largest shift that a 32-bit denominator can hold.
constexpr unsigned max_denominator_power = 31;
constexpr int max_accidentals = 7;

// By the number of sharps (positive) or flats (negative), -7 to 7: the
// circle of fifths.
const char *const major_keys[2 * max_accidentals + 1] = {
    "Cb major", "Gb major", "Db major", "Ab major", "Eb major", "Bb major", "F major",
    "C major",
    "G major", "D major", "A major", "E major", "B major", "F# major", "C# major",
};
const char *const minor_keys[2 * max_accidentals + 1] = {
    "Ab minor", "Eb minor", "Bb minor", "F minor", "C minor", "G minor", "D minor",
    "A minor",
    "E minor", "B minor", "F# minor", "C# minor", "G# minor", "D# minor", "A# minor",
};

} // namespace

bool time_signature_text(const unsigned char *data, uint32_t len, char *out)
{
    if (len < 2 || data[1] > max_denominator_power) return false;
    // Keeps the last byte for the terminator, which to_chars does not write.
    char *end = out + time_signature_text_size - 1;
    char *p = std::to_chars(out, end, unsigned(data[0])).ptr;
    *p++ = '/';
    // Bytes 6 and 3 give 1 << 3 = 8, so "6/8".
    p = std::to_chars(p, end, uint32_t(1) << data[1]).ptr;
    *p = '\0';
    return true;
}

const char *key_signature_name(const unsigned char *data, uint32_t len)
{
    if (len < 2 || data[1] > 1) return nullptr;
    // The count is a signed byte: 0xF9 is -7.
    int accidentals = data[0] < 0x80 ? int(data[0]) : int(data[0]) - 256;
    if (accidentals < -max_accidentals || accidentals > max_accidentals) return nullptr;
    const char *const *keys = data[1] == 0 ? major_keys : minor_keys;
    // Shifts -7..7 to index 0..14: 0xFD with mode 1 is -3, index 4, "C minor".
    return keys[accidentals + max_accidentals];
}

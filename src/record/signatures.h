// The time and key signatures a record names.
#ifndef QUIVERN_RECORD_SIGNATURES_H
#define QUIVERN_RECORD_SIGNATURES_H

#include <cstddef>
#include <cstdint>

// "255/2147483648" and a terminator at most.
constexpr size_t time_signature_text_size = 15;

// Writes "N/D" for a Time Signature event's data (the numerator, and 2 to
// the power of the second byte) into out, which holds
// time_signature_text_size bytes. False, with out untouched, when the data
// hold fewer than 2 bytes or a second byte above 31.
bool time_signature_text(const unsigned char *data, uint32_t len, char *out);

// The key that a Key Signature event's data name ("Eb major", "F# minor"),
// or nullptr when they hold fewer than 2 bytes, a count of sharps or flats
// outside -7 to 7, or a mode other than 0 (major) or 1 (minor).
const char *key_signature_name(const unsigned char *data, uint32_t len);

#endif

// What the records of a test's files say of their identity: the MD5 of
// bytes as 32 lower-case hex digits, by the program's own digest (whose
// answers its tests check against the known ones), and the fingerprint of
// notes all struck at tick 0 (the onset 0/1), by their keys (the note
// number, 128 more on channel 10), by the hash its tests check against a
// slow reference.
#ifndef QUIVERN_TESTS_MD5_OF_H
#define QUIVERN_TESTS_MD5_OF_H

#include "fingerprint/fingerprint.h"
#include "platform/digest.h"

#include <initializer_list>
#include <string>

inline std::string md5_of(const std::string &data)
{
    md5_digest d;
    unsigned char digest[md5_size];
    if (!md5_begin(d)) return "no digest";
    md5_update(d, reinterpret_cast<const unsigned char *>(data.data()), data.size());
    if (!md5_end(d, digest)) return "no digest";
    char text[md5_text_size];
    md5_text(digest, text);
    return text;
}

inline std::string notes_at_tick_zero(std::initializer_list<uint64_t> keys)
{
    uint64_t sum = 0;
    for (uint64_t key : keys) sum += note_hash(onset{0, 1}, key);
    char text[fingerprint_text_size];
    fingerprint_text(sum, text);
    return text;
}

#endif

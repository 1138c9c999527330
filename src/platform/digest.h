// The MD5 of a byte stream fed in pieces, by the system's cryptographic
// library: OpenSSL's libcrypto on POSIX systems, CNG on Windows. MD5 is
// what collections and data sets key their files by, not a safeguard.
#ifndef QUIVERN_PLATFORM_DIGEST_H
#define QUIVERN_PLATFORM_DIGEST_H

#include <cstddef>

constexpr size_t md5_size = 16;
// 32 lower-case hex digits and a terminating zero.
constexpr size_t md5_text_size = 2 * md5_size + 1;

// One digest at a time; the library's state is made by the first
// md5_begin and kept for the next, so a run reuses it from file to file.
struct md5_digest {
    void *library = nullptr;   // the library's objects, made by md5_begin
    bool running = false;      // begun and neither ended nor failed
    bool failed = false;       // the library refused a step: no digest

    md5_digest() = default;
    md5_digest(const md5_digest &) = delete;
    md5_digest &operator=(const md5_digest &) = delete;
    ~md5_digest();
};

// Starts a digest of new data; false (with failed set) when the library's
// state cannot be had, for lack of memory.
bool md5_begin(md5_digest &d);

// Adds len bytes; nothing once the digest has failed or ended.
void md5_update(md5_digest &d, const unsigned char *data, size_t len);

// Ends the digest into out; false when it failed at any step, or was not
// begun.
bool md5_end(md5_digest &d, unsigned char out[md5_size]);

// The digest as hex, ended by a zero.
void md5_text(const unsigned char digest[md5_size], char out[md5_text_size]);

#endif

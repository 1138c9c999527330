/*
 * Prints the sets of files with a common key. write_duplicate_sets sorts the store, then walks it
 * with next_duplicate_set, and each set goes out as a heading and its paths. An errno value is
 * handed up through the calls, 0 meaning success, and the first failure ends the loops.
 */
#include "duplicates/duplicate_report.h"

#include "fingerprint/fingerprint.h"
#include "output/output.h"

#include <cerrno>
#include <cstdio>

namespace {

uint64_t big_endian64(const unsigned char *p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    return v;
}

int write_line_end()
{
    // Cleared first so that an errno left by an earlier call is not reported; EIO stands in when
    // the failure sets none.
    errno = 0;
    return std::fputc('\n', stdout) == EOF ? (errno ? errno : EIO) : 0;
}

int write_heading(const duplicate_key &key, size_t count, duplicate_kind kind)
{
    char text[md5_text_size];
    if (kind == duplicate_kind::notes) {
        fingerprint_text(key.low, text);
    } else {
        // Undoes md5_key: the top byte of high becomes digest[0] and the lowest byte of low
        // digest[15].
        unsigned char digest[md5_size];
        for (int i = 0; i < 8; ++i) {
            digest[i] = static_cast<unsigned char>(key.high >> (56 - 8 * i));
            digest[8 + i] = static_cast<unsigned char>(key.low >> (56 - 8 * i));
        }
        md5_text(digest, text);
    }
    const char *name = kind == duplicate_kind::notes ? "fingerprint" : "md5";
    errno = 0;
    if (std::printf("%s %s, %llu files:\n", name, text, static_cast<unsigned long long>(count)) < 0)
        return errno ? errno : EIO;
    return 0;
}

int write_set(const duplicate_store &store, const duplicate_set &set, duplicate_kind kind,
              bool terminal)
{
    int error = write_heading((*store.entries)[set.first].key, set.count, kind);
    for (size_t i = set.first; error == 0 && i < set.first + set.count; ++i) {
        const duplicate_entry &e = (*store.entries)[i];
        error = write_shown(e.path, e.path_len, terminal);
        if (error == 0) error = write_line_end();
    }
    return error;
}

} // namespace

duplicate_key md5_key(const unsigned char digest[md5_size])
{
    return {big_endian64(digest), big_endian64(digest + 8)};
}

int write_duplicate_sets(duplicate_store &store, duplicate_kind kind, bool terminal)
{
    sort_duplicates(store);
    duplicate_set set;
    size_t from = 0;
    int error = 0;
    for (bool first = true; error == 0 && next_duplicate_set(store, from, set); first = false) {
        if (!first) error = write_line_end();
        if (error == 0) error = write_set(store, set, kind, terminal);
        // Moves on past the whole set, since a search from inside it would report its tail as
        // another set.
        from = set.first + set.count;
    }
    return error;
}

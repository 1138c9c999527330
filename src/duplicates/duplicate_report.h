// The report of --duplicates: the sets of files that share a key, written
// once the run has met every file.
//
//   fingerprint 3f09a1c2e4b5d6f7, 2 files:
//   songs/jig.mid
//   songs/old/jig (2).mid
//
//   md5 ... , 3 files:
//   ...
//
// Each set is its heading line and the paths of its files as they were
// opened, one to a line, with an empty line between sets. Nothing is
// written when no two files share a key.
#ifndef QUIVERN_DUPLICATES_DUPLICATE_REPORT_H
#define QUIVERN_DUPLICATES_DUPLICATE_REPORT_H

#include "duplicates/duplicate_store.h"
#include "platform/digest.h"

#include <cstdint>

// What files are the same by: their notes or their bytes.
enum class duplicate_kind { notes, bytes };

inline duplicate_key fingerprint_key(uint64_t fingerprint) { return {0, fingerprint}; }
duplicate_key md5_key(const unsigned char digest[md5_size]);

// Sorts the store and writes its sets to standard output, the paths by
// the terminal rule when terminal is set. Returns 0, or the errno of the
// first write that failed, after which nothing more is written.
int write_duplicate_sets(duplicate_store &store, duplicate_kind kind, bool terminal);

#endif

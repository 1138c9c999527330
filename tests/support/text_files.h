// Files whose texts and names test how records and tables read text: the
// encodings of texts (Shift-JIS, UTF-8, Windows-1252 and mixtures), texts
// with control bytes and the characters CSV quotes, and file names that
// are no valid UTF-8 or hold commas, quotes and line feeds.
#ifndef QUIVERN_TESTS_TEXT_FILES_H
#define QUIVERN_TESTS_TEXT_FILES_H

#include "support/midi_builder.h"

#include <string>
#include <vector>

namespace midi {

// Shift-JIS (CP932) bytes of a few words, and the same words in UTF-8;
// constants, so that tables of other files' tests may use them.
constexpr char sjis_karaoke[] = "\x83\x4a\x83\x89\x83\x49\x83\x50";   // カラオケ
constexpr char sjis_sakura[] = "\x82\xb3\x82\xad\x82\xe7";            // さくら
constexpr char utf8_karaoke[] = "\xe3\x82\xab\xe3\x83\xa9\xe3\x82\xaa\xe3\x82\xb1";
constexpr char utf8_sakura[] = "\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89";

struct text_file {
    std::string name;      // a file name: any bytes but '/' and zero
    bytes data;
    const char *encoding;  // the encoding the record names, nullptr for null
};

// A format 0 file at 96 ticks per quarter note with a sequence name and
// further texts (type and bytes), and one note.
bytes file_with_texts(const bytes &sequence_name,
                      const std::vector<std::pair<int, bytes>> &texts);

// Every file of the set, each with a name of its own.
std::vector<text_file> all_text_files();

} // namespace midi

#endif

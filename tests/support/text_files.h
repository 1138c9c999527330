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

// Shift-JIS (CP932) bytes of a few words, and the same words in UTF-8.
extern const bytes sjis_karaoke;   // カラオケ
extern const bytes sjis_sakura;    // さくら
extern const bytes utf8_karaoke;
extern const bytes utf8_sakura;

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

// The same file with the text events of its tracks taken out, for the
// fuzz target's check that texts do not change the note fingerprint.
#ifndef QUIVERN_FUZZ_STRIP_TEXTS_H
#define QUIVERN_FUZZ_STRIP_TEXTS_H

#include <cstddef>
#include <cstdint>
#include <string>

// The file with every meta event of types 1 to 15 removed from its tracks,
// each one's delta time added to the event after it, everything else as
// it was. False for a file this cannot do that for exactly as the decoder
// reads it: one cut short, a byte where a status belongs after an event
// that is no channel event, a status the decoder does not read as an
// event, or delta times that would sum past 32 bits.
bool strip_texts(const uint8_t *data, size_t size, std::string &out);

#endif

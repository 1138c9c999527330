// The General MIDI names: instruments by program number, the drum kits,
// and the percussion notes of each kit.
#ifndef QUIVERN_GM_GM_NAMES_H
#define QUIVERN_GM_GM_NAMES_H

constexpr int instrument_count = 128;   // program numbers 0 to 127
constexpr int name_field = 40;          // bytes of an instrument or kit name
// Kits 0 to 5 have note names and letters; kit 6 is only the name printed
// for a channel-10 program that selects none of them.
constexpr int drum_kit_count = 6;
constexpr int drum_kit_name_count = 7;
constexpr int unknown_drum_kit = 6;
constexpr int first_drum_note = 27;
constexpr int last_drum_note = 88;
constexpr int drum_note_count = last_drum_note - first_drum_note + 1;
constexpr int drum_name_field = 21;     // 20 characters, the report's column

// Indexed by the program-change data byte as it stands.
extern const char instrument_names[instrument_count][name_field];
extern const char drum_kit_names[drum_kit_name_count][name_field];
// [kit][note - first_drum_note]. Kit 0 names every note; an empty entry of
// another kit means the note sounds as in kit 0 and bears kit 0's name.
// Read them through drum_note_name, which applies that rule.
extern const char drum_note_names[drum_kit_count][drum_note_count][drum_name_field];
// One letter per kit 0 to 5: "SPETBO".
extern const char drum_kit_letters[drum_kit_count + 1];

// The name of a note in a kit: the kit's own entry, or kit 0's where the
// kit has none. kit is 0 to 5, note first_drum_note to last_drum_note.
const char *drum_note_name(int kit, int note);

#endif

/*
 * Holds the General MIDI name tables as constant data, with one lookup that turns a kit and a
 * percussion note into a name. Instruments are found by program number and kit names by the number
 * drum_kit_for_program returns, so the position of an entry is its meaning and the order must not
 * change. The note table is sparse for every kit but kit 0, and drum_note_name fills the gaps from
 * kit 0. Nothing here changes at run time, so the pointers handed out stay valid for the whole
 * program. The header must come first: its extern declarations give these const arrays external
 * linkage, which namespace-scope constants otherwise lack in C++.
 */
#include "gm/gm_names.h"

// Every name is output text, printed exactly as it stands here, including
// "Lead 3 (calliope" without its closing parenthesis, "Concery Cymbal 1",
// and "[empty]" for two notes of the standard kit.

const char instrument_names[instrument_count][name_field] = {
    "Acoustic Grand Piano",      // 0
    "Bright Acoustic Piano",     // 1
    "Electric Grand Piano",      // 2
    "Honky-Tonk Piano",          // 3
    "Rhodes Electric Piano",     // 4
    "Chorused Electric Piano",   // 5
    "Harpsichord",               // 6
    "Clavinet",                  // 7
    "Celesta",                   // 8
    "Glockenspiel",              // 9
    "Music Box",                 // 10
    "Vibraphone",                // 11
    "Marimba",                   // 12
    "Xylophone",                 // 13
    "Tubular Bells",             // 14
    "Dulcimer",                  // 15
    "Hammond Drawbar Organ",     // 16
    "Percussive Organ",          // 17
    "Rock Organ",                // 18
    "Church Organ",              // 19
    "Reed Organ",                // 20
    "Accordion",                 // 21
    "Harmonica",                 // 22
    "Tango Accordion",           // 23
    "Acoustic Nylon Guitar",     // 24
    "Acoustic Steel Guitar",     // 25
    "Electric Jazz Guitar",      // 26
    "Electric Clean Guitar",     // 27
    "Electric Muted Guitar",     // 28
    "Overdriven Guitar",         // 29
    "Distortion Guitar",         // 30
    "Guitar Harmonics",          // 31
    "Acoustic Bass",             // 32
    "Fingered Electric Bass",    // 33
    "Picked Electric Bass",      // 34
    "Fretless Bass",             // 35
    "Slap Bass 1",               // 36
    "Slap Bass 2",               // 37
    "Synth Bass 1",              // 38
    "Synth Bass 2",              // 39
    "Violin",                    // 40
    "Viola",                     // 41
    "Cello",                     // 42
    "Contrabass",                // 43
    "Tremolo Strings",           // 44
    "Pizzicato Strings",         // 45
    "Orchestral Harp",           // 46
    "Timpani",                   // 47
    "String Ensemble 1",         // 48
    "String Ensemble 2",         // 49
    "SynthStrings 1",            // 50
    "SynthStrings 2",            // 51
    "Choir Aahs",                // 52
    "Voice Oohs",                // 53
    "Synth Voice",               // 54
    "Orchestra Hit",             // 55
    "Trumpet",                   // 56
    "Trombone",                  // 57
    "Tuba",                      // 58
    "Muted Trumpet",             // 59
    "French Horn",               // 60
    "Brass Section",             // 61
    "Synth Brass 1",             // 62
    "Synth Brass 2",             // 63
    "Soprano Sax",               // 64
    "Alto Sax",                  // 65
    "Tenor Sax",                 // 66
    "Baritone Sax",              // 67
    "Oboe",                      // 68
    "English Horn",              // 69
    "Bassoon",                   // 70
    "Clarinet",                  // 71
    "Piccolo",                   // 72
    "Flute",                     // 73
    "Recorder",                  // 74
    "Pan Flute",                 // 75
    "Blown Bottle",              // 76
    "Shakuhachi",                // 77
    "Whistle",                   // 78
    "Ocarina",                   // 79
    "Lead 1 (square)",           // 80
    "Lead 2 (sawtooth)",         // 81
    "Lead 3 (calliope",          // 82
    "Lead 4 (chiff)",            // 83
    "Lead 5 (charang)",          // 84
    "Lead 6 (voice)",            // 85
    "Lead 7 (fifths)",           // 86
    "Lead 8 (bass+lead)",        // 87
    "Pad 1 (new age)",           // 88
    "Pad 2 (warm)",              // 89
    "Pad 3 (polysynth)",         // 90
    "Pad 4 (choir)",             // 91
    "Pad 5 (bowed)",             // 92
    "Pad 6 (metallic)",          // 93
    "Pad 7 (halo)",              // 94
    "Pad 8 (sweep)",             // 95
    "FX 1 (rain)",               // 96
    "FX 2 (soundtrack)",         // 97
    "FX 3 (crystal)",            // 98
    "FX 4 (atmosphere)",         // 99
    "FX 5 (brightness)",         // 100
    "FX 6 (goblins)",            // 101
    "FX 7 (echoes)",             // 102
    "FX 8 (sci-fi)",             // 103
    "Sitar",                     // 104
    "Banjo",                     // 105
    "Shamisen",                  // 106
    "Koto",                      // 107
    "Kalimba",                   // 108
    "Bagpipe",                   // 109
    "Fiddle",                    // 110
    "Shanai",                    // 111
    "Tinkle Bell",               // 112
    "Agogo",                     // 113
    "Steel Drums",               // 114
    "Woodblock",                 // 115
    "Taiko Drum",                // 116
    "Melodic Tom",               // 117
    "Synth Drum",                // 118
    "Reverse Cymbal",            // 119
    "Guitar Fret Noise",         // 120
    "Breath Noise",              // 121
    "Seashore",                  // 122
    "Bird Tweet",                // 123
    "Telephone Ring",            // 124
    "Helicopter",                // 125
    "Applause",                  // 126
    "Gun Shot",                  // 127
};

// Indexed by the result of drum_kit_for_program, so the rows must keep the order of the kit
// numbers in kit_ranges, which is not quite the order of the programs: the TR-808 kit is row 3
// although its program 24 comes before the electric range. Program 24 passes over the ranges
// ending at 15 and 23, matches the one ending at 24 and yields row 3; program 30 goes on to the
// range ending at 39 and yields row 2. Program 60 falls through to the last range and yields row
// 6, which is why this table has one row more than the letters and the note names.
const char drum_kit_names[drum_kit_name_count][name_field] = {
    "Standard Drum Set",
    "Power Drum Set",
    "Electric Drum Set",
    "TR-808 Drum Set",
    "Brush Percussion Set",
    "Orchestra Percussion Set",
    "Unknown Drum Set",
};

// Letter n belongs to kit n, in the same order as the rows of drum_kit_names: P is kit 1 and T is
// kit 3. The array has seven bytes for six letters because C++ rejects a string literal whose
// terminating zero does not fit. Index 6 therefore holds that zero and no letter, so the unknown
// kit has none to show. The kit kept in a drum_usage_record can index this directly, since
// select_drum_kit turns 6 into 0 before storing it.
const char drum_kit_letters[drum_kit_count + 1] = "SPETBO";

// Each kit has 62 columns, and a name's column alone ties it to its note: note 27 is column 0,
// note 38 is column 11 and note 88 is column 61. The empty strings are therefore placeholders that
// must be counted. Dropping one in the middle of a row still compiles, because the array's end is
// filled with zeros, but moves every later name down by one note. The number comments at the right
// are the check on this. A name may have at most 20 characters, as "Bass Drum 1 [Kick 1]" has,
// since the terminating zero takes the last of the 21 bytes; a longer one does not compile.
const char drum_note_names[drum_kit_count][drum_note_count][drum_name_field] = {
    {   // kit 0, Standard
        "[High Q]",                             // 27
        "[Slap]",                               // 28
        "[Scratch Push]",                       // 29
        "[Scratch Pull]",                       // 30
        "[Sticks]",                             // 31
        "[Square Click]",                       // 32
        "[Metronome Click]",                    // 33
        "[Metronome Bell]",                     // 34
        "Ac. Bass [Kick 2]",                    // 35
        "Bass Drum 1 [Kick 1]",                 // 36
        "Side Stick",                           // 37
        "Ac. Snare [Snare 1]",                  // 38
        "Hand Clap",                            // 39
        "Elec Snare [Snare 2]",                 // 40
        "Lo Floor Tom [Lo 2]",                  // 41
        "Closed Hi-Hat",                        // 42
        "Hi Floor Tom [Lo 1]",                  // 43
        "Pedal Hi-Hat",                         // 44
        "Lo Tom [Mid 2]",                       // 45
        "Open Hi-Hat",                          // 46
        "Lo-Mid Tom [Mid 1]",                   // 47
        "Hi-Mid Tom [Hi 2]",                    // 48
        "Crash Cymbal 1",                       // 49
        "Hi Tom [Hi 1]",                        // 50
        "Ride Cymbal 1",                        // 51
        "Chinese Cymbal",                       // 52
        "Ride Bell",                            // 53
        "Tambourine",                           // 54
        "Splash Cymbal",                        // 55
        "Cowbell",                              // 56
        "Crash Cymbal 2",                       // 57
        "Vibraslap",                            // 58
        "Ride Cymbal 2",                        // 59
        "High Bongo",                           // 60
        "Low Bongo",                            // 61
        "Mute High Conga",                      // 62
        "Open High Conga",                      // 63
        "Low Conga",                            // 64
        "High Timbale",                         // 65
        "Low Timbale",                          // 66
        "High Agogo",                           // 67
        "Low Agogo",                            // 68
        "Cabasa",                               // 69
        "Maracas",                              // 70
        "Short Hi Whistle",                     // 71
        "Long Low Whistle",                     // 72
        "Short Guiro",                          // 73
        "Long Guiro",                           // 74
        "Claves",                               // 75
        "High Wood Block",                      // 76
        "Low Wood Block",                       // 77
        "Mute Cuica",                           // 78
        "Open Cuica",                           // 79
        "Mute Triangle",                        // 80
        "Open Triangle",                        // 81
        "[Shaker]",                             // 82
        "[Jingle Bell]",                        // 83
        "[empty]",                              // 84
        "[Castanets]",                          // 85
        "[Mute Surdo]",                         // 86
        "[Open Surdo]",                         // 87
        "[empty]",                              // 88
    },
    {   // kit 1, Power
        "", "", "", "", "", "", "", "", "",     // 27-35
        "MONDO Kick",                           // 36
        "",                                     // 37
        "Gated SD",                             // 38
        "", "", "", "", "", "", "", "", "", "", // 39-48
        "", "", "", "", "", "", "", "", "", "", // 49-58
        "", "", "", "", "", "", "", "", "", "", // 59-68
        "", "", "", "", "", "", "", "", "", "", // 69-78
        "", "", "", "", "", "", "", "", "", "", // 79-88
    },
    {   // kit 2, Electric
        "", "", "", "", "", "", "", "", "",     // 27-35
        "Electric BD",                          // 36
        "",                                     // 37
        "Electric SD",                          // 38
        "",                                     // 39
        "Gated SD",                             // 40
        "Elec Low Tom 1",                       // 41
        "",                                     // 42
        "Elec Low Tom 2",                       // 43
        "",                                     // 44
        "Elec Mid Tom 1",                       // 45
        "",                                     // 46
        "Elec Mid Tom 2",                       // 47
        "Elec Hi Tom 2",                        // 48
        "",                                     // 49
        "Elec Hi Tom 1",                        // 50
        "",                                     // 51
        "Reverse Cymbal",                       // 52
        "", "", "", "", "", "", "", "", "", "", // 53-62
        "", "", "", "", "", "", "", "", "", "", // 63-72
        "", "", "", "", "", "", "", "", "", "", // 73-82
        "", "", "", "", "", "",                 // 83-88
    },
    {   // kit 3, TR-808
        "", "", "", "", "", "", "", "", "",     // 27-35
        "808 Bass Drum",                        // 36
        "808 Rim Shot",                         // 37
        "808 Snare Drum",                       // 38
        "", "",                                 // 39-40
        "808 Low Tom 2",                        // 41
        "808 CHH",                              // 42
        "808 Low Tom 1",                        // 43
        "808 CHH",                              // 44
        "808 Mid Tom 2",                        // 45
        "808 OHH",                              // 46
        "808 Mid Tom 1",                        // 47
        "808 Hi Tom 2",                         // 48
        "808 Cymbal",                           // 49
        "808 Hi Tom",                           // 50
        "", "", "", "", "",                     // 51-55
        "808 Cowbell",                          // 56
        "", "", "", "", "",                     // 57-61
        "808 Hi Conga",                         // 62
        "808 Mid Conga",                        // 63
        "808 Low Conga",                        // 64
        "", "", "", "", "",                     // 65-69
        "808 Maracas",                          // 70
        "", "", "", "",                         // 71-74
        "808 Claves",                           // 75
        "", "", "", "", "", "", "", "", "", "", // 76-85
        "", "", "",                             // 86-88
    },
    {   // kit 4, Brush
        "", "", "", "", "", "", "", "", "", "", // 27-36
        "",                                     // 37
        "Brush Swish",                          // 38
        "Brush Slap",                           // 39
        "Brush Swirl",                          // 40
        "", "", "", "", "", "", "", "", "", "", // 41-50
        "", "", "", "", "", "", "", "", "", "", // 51-60
        "", "", "", "", "", "", "", "", "", "", // 61-70
        "", "", "", "", "", "", "", "", "", "", // 71-80
        "", "", "", "", "", "", "", "",         // 81-88
    },
    {   // kit 5, Orchestra
        "Closed Highhat",                       // 27
        "Pedal Highhat",                        // 28
        "Open Highhat",                         // 29
        "Ride Cymbal",                          // 30
        "", "", "", "",                         // 31-34
        "Concert Bass 2",                       // 35
        "Concert Bass 1",                       // 36
        "",                                     // 37
        "Concert Snare 1",                      // 38
        "Castanets",                            // 39
        "Concert Snare 2",                      // 40
        "Tympani F",                            // 41
        "Tympani F#",                           // 42
        "Tympani G",                            // 43
        "Tympani G#",                           // 44
        "Tympani A",                            // 45
        "Tympani A#",                           // 46
        "Tympani B",                            // 47
        "Tympani C",                            // 48
        "Tympani C#",                           // 49
        "Tympani D",                            // 50
        "Tympani D#",                           // 51
        "Tympani E",                            // 52
        "Tympani F",                            // 53
        "", "", "",                             // 54-56
        "Concert Cymbal 2",                     // 57
        "",                                     // 58
        "Concery Cymbal 1",                     // 59
        "", "", "", "", "", "", "", "", "", "", // 60-69
        "", "", "", "", "", "", "", "", "", "", // 70-79
        "", "", "", "", "", "", "", "",         // 80-87
        "Applause",                             // 88
    },
};

// Neither argument is checked, so the caller must keep both in range. Kit 6, which
// drum_kit_for_program can return, has no row here and must be replaced first, as select_drum_kit
// does by storing kit 0 in its place. The marks in drum_usage_record use the same two indexes as
// the name table, so a caller that walks a row of marks adds first_drum_note to the column to get
// the note: column 9 is note 36. The result is never null and points into the constant tables, so
// it must not be freed. Names are not unique: kit 3 gives "808 CHH" for both 42 and 44.
const char *drum_note_name(int kit, int note)
{
    // Takes the address of the kit's own entry without copying it. For kit 3 and note 56 the
    // column is 56 - 27 = 29, which holds "808 Cowbell". The subtraction is valid only for notes
    // 27 to 88: note 26 would give column -1 and note 89 column 62, both outside the kit's row.
    const char *own = drum_note_names[kit][note - first_drum_note];
    // An entry without a name is an array of zeros, not a null pointer, so its first byte has to
    // be tested and not the pointer. Kit 1 with note 36 finds "MONDO Kick" and returns it; with
    // note 40 it finds an empty entry and returns kit 0's "Elec Snare [Snare 2]" from the same
    // column. One step back is enough because kit 0 has text in every column, and that must stay
    // so, or the result could be an empty name. The text "[empty]" counts as a name here, since
    // its first byte is a bracket: kit 1 with note 84 returns it from kit 0. For kit 0 itself both
    // branches lead to the same entry.
    return own[0] ? own : drum_note_names[0][note - first_drum_note];
}

// The General MIDI name tables, entry by entry, and the rule by which a kit
// without a name of its own for a note borrows the standard kit's.
#include "gm/gm_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The position is the program number, counted from 0, so the order matters as much as the text. A
// comma left out would join two neighbouring literals into one name and move every later name down
// by one; the size check in the test catches that.
const std::vector<std::string> expected_instruments = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-Tonk Piano",
    "Rhodes Electric Piano", "Chorused Electric Piano", "Harpsichord", "Clavinet", "Celesta",
    "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
    "Dulcimer", "Hammond Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Nylon Guitar",
    "Acoustic Steel Guitar", "Electric Jazz Guitar", "Electric Clean Guitar",
    "Electric Muted Guitar", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Fingered Electric Bass", "Picked Electric Bass", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
    "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2", "Choir Aahs",
    "Voice Oohs", "Synth Voice", "Orchestra Hit", "Trumpet", "Trombone", "Tuba",
    "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi",
    "Whistle", "Ocarina", "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope",
    "Lead 4 (chiff)", "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)",
    "Lead 8 (bass+lead)", "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)",
    "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo",
    "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo",
    "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring",
    "Helicopter", "Applause", "Gun Shot",
};

// The position is the kit number. The last name, at 6, stands for no kit with notes of its own:
// the notes expected below cover the standard kit and kits 1 to 5.
const std::vector<std::string> expected_kits = {
    "Standard Drum Set", "Power Drum Set", "Electric Drum Set", "TR-808 Drum Set",
    "Brush Percussion Set", "Orchestra Percussion Set", "Unknown Drum Set",
};

// The standard kit, notes 27 to 88.
const std::vector<std::string> expected_standard_notes = {
    "[High Q]", "[Slap]", "[Scratch Push]", "[Scratch Pull]", "[Sticks]", "[Square Click]",
    "[Metronome Click]", "[Metronome Bell]", "Ac. Bass [Kick 2]", "Bass Drum 1 [Kick 1]",
    "Side Stick", "Ac. Snare [Snare 1]", "Hand Clap", "Elec Snare [Snare 2]",
    "Lo Floor Tom [Lo 2]", "Closed Hi-Hat", "Hi Floor Tom [Lo 1]", "Pedal Hi-Hat",
    "Lo Tom [Mid 2]", "Open Hi-Hat", "Lo-Mid Tom [Mid 1]", "Hi-Mid Tom [Hi 2]",
    "Crash Cymbal 1", "Hi Tom [Hi 1]", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell",
    "Tambourine", "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2",
    "High Bongo", "Low Bongo", "Mute High Conga", "Open High Conga", "Low Conga",
    "High Timbale", "Low Timbale", "High Agogo", "Low Agogo", "Cabasa", "Maracas",
    "Short Hi Whistle", "Long Low Whistle", "Short Guiro", "Long Guiro", "Claves",
    "High Wood Block", "Low Wood Block", "Mute Cuica", "Open Cuica", "Mute Triangle",
    "Open Triangle", "[Shaker]", "[Jingle Bell]", "[empty]", "[Castanets]", "[Mute Surdo]",
    "[Open Surdo]", "[empty]",
};

// The other kits name only these notes; every other entry is empty.
const std::map<int, std::map<int, std::string>> expected_own_notes = {
    {1, {
        {36, "MONDO Kick"}, {38, "Gated SD"},
    }},
    {2, {
        {36, "Electric BD"}, {38, "Electric SD"}, {40, "Gated SD"}, {41, "Elec Low Tom 1"},
        {43, "Elec Low Tom 2"}, {45, "Elec Mid Tom 1"}, {47, "Elec Mid Tom 2"},
        {48, "Elec Hi Tom 2"}, {50, "Elec Hi Tom 1"}, {52, "Reverse Cymbal"},
    }},
    {3, {
        {36, "808 Bass Drum"}, {37, "808 Rim Shot"}, {38, "808 Snare Drum"},
        {41, "808 Low Tom 2"}, {42, "808 CHH"}, {43, "808 Low Tom 1"}, {44, "808 CHH"},
        {45, "808 Mid Tom 2"}, {46, "808 OHH"}, {47, "808 Mid Tom 1"}, {48, "808 Hi Tom 2"},
        {49, "808 Cymbal"}, {50, "808 Hi Tom"}, {56, "808 Cowbell"}, {62, "808 Hi Conga"},
        {63, "808 Mid Conga"}, {64, "808 Low Conga"}, {70, "808 Maracas"}, {75, "808 Claves"},
    }},
    {4, {
        {38, "Brush Swish"}, {39, "Brush Slap"}, {40, "Brush Swirl"},
    }},
    {5, {
        {27, "Closed Highhat"}, {28, "Pedal Highhat"}, {29, "Open Highhat"},
        {30, "Ride Cymbal"}, {35, "Concert Bass 2"}, {36, "Concert Bass 1"},
        {38, "Concert Snare 1"}, {39, "Castanets"}, {40, "Concert Snare 2"}, {41, "Tympani F"},
        {42, "Tympani F#"}, {43, "Tympani G"}, {44, "Tympani G#"}, {45, "Tympani A"},
        {46, "Tympani A#"}, {47, "Tympani B"}, {48, "Tympani C"}, {49, "Tympani C#"},
        {50, "Tympani D"}, {51, "Tympani D#"}, {52, "Tympani E"}, {53, "Tympani F"},
        {57, "Concert Cymbal 2"}, {59, "Concery Cymbal 1"}, {88, "Applause"},
    }},
};

// Every entry of the four tables against its text, once.
TEST(GmNames, EveryEntryAsListed)
{
    // ASSERT ends the test here if the list has the wrong length, because the loop indexes the
    // vector without a bounds check. Programs 0 to 127 make 128 names.
    ASSERT_EQ(expected_instruments.size(), 128u);
    // The right side is a std::string, so the comparison is by text and not by address.
    for (int p = 0; p < instrument_count; ++p)
        EXPECT_EQ(instrument_names[p], expected_instruments[size_t(p)]) << "program " << p;
    // Six kits and the name for an unknown one.
    ASSERT_EQ(expected_kits.size(), 7u);
    for (int k = 0; k < drum_kit_name_count; ++k)
        EXPECT_EQ(drum_kit_names[k], expected_kits[size_t(k)]) << "kit " << k;
    // One letter for each kit, in the order of the kit numbers: they are the initials of the first
    // six names, from S for the standard set at 0 to O for the orchestra set at 5. The unknown set
    // has no letter.
    EXPECT_STREQ(drum_kit_letters, "SPETBO");
    // Notes 27 to 88, both included, are 88 - 27 + 1 = 62 entries.
    ASSERT_EQ(expected_standard_notes.size(), 62u);
    // This reads the table itself and not drum_note_name, whose fallback would hide an entry that
    // is missing from a kit or wrongly filled in.
    for (int k = 0; k < drum_kit_count; ++k) {
        for (int n = first_drum_note; n <= last_drum_note; ++n) {
            // Stays empty for a note the kit doesn't name. For kit 1 and note 37 the table must
            // hold an empty text, though a lookup of the same note gives "Side Stick".
            std::string want;
            if (k == 0) {
                // The list starts at note 27, so the note number is shifted to an index: note 36
                // is entry 9, "Bass Drum 1 [Kick 1]".
                want = expected_standard_notes[size_t(n - first_drum_note)];
            } else {
                // A kit added to the tables but not to the expected map makes at() throw, so the
                // test fails instead of taking the new kit's entries as empty.
                const std::map<int, std::string> &own = expected_own_notes.at(k);
                auto it = own.find(n);
                // Only a note found in the map changes what is wanted, so a name the table has and
                // the map lacks fails as well.
                if (it != own.end()) want = it->second;
            }
            EXPECT_EQ(drum_note_names[k][n - first_drum_note], want)
                << "kit " << k << " note " << n;
        }
    }
}


// The lookup takes the note number itself, while the table is indexed from the first drum note. A
// kit's own name wins; an empty entry gives the standard kit's name for the same note.
TEST(GmNames, NoteNameFallsBackToTheStandardKit)
{
    struct lookup {
        int kit, note;
        const char *name;
    };
    // Neighbouring notes show both outcomes: in kit 2, note 52 has its own name and note 53
    // borrows "Ride Bell". The text "[empty]" is a real name in the standard kit, at notes 84 and
    // 88, so kit 5 borrows it at 84 but has "Applause" at 88. Notes 27 and 88 are the ends of the
    // range.
    const lookup cases[] = {
        {0, 27, "[High Q]"},
        {0, 88, "[empty]"},
        {1, 36, "MONDO Kick"},
        {1, 37, "Side Stick"},          // kit 1 has no name of its own
        {2, 52, "Reverse Cymbal"},
        {2, 53, "Ride Bell"},
        {3, 42, "808 CHH"},
        {3, 44, "808 CHH"},
        {3, 39, "Hand Clap"},
        {4, 40, "Brush Swirl"},
        {4, 41, "Lo Floor Tom [Lo 2]"},
        {5, 31, "[Sticks]"},
        {5, 41, "Tympani F"},
        {5, 53, "Tympani F"},
        {5, 88, "Applause"},
        {5, 84, "[empty]"},
        {5, 27, "Closed Highhat"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    for (const lookup &c : cases)
        EXPECT_STREQ(drum_note_name(c.kit, c.note), c.name) << "kit " << c.kit << " note " << c.note;
}

// Every name fits the 20 columns of the drum report, and the longest fill it.
TEST(GmNames, NoteNamesFitTheReportColumn)
{
    // Kept over all kits, to show at the end that the limit is reached and not merely respected.
    size_t longest = 0;
    for (int k = 0; k < drum_kit_count; ++k) {
        for (int n = first_drum_note; n <= last_drum_note; ++n) {
            // The name is measured after the fallback, as a caller of the lookup gets it, so a
            // borrowed name counts with its full length for each kit that borrows it.
            size_t len = std::strlen(drum_note_name(k, n));
            // No lookup in the range may give an empty text. This holds only while the standard
            // kit names every note, since the other kits rely on it.
            EXPECT_GE(len, 1u) << "kit " << k << " note " << n;
            EXPECT_LE(len, 20u) << "kit " << k << " note " << n;
            if (len > longest) longest = len;
        }
    }
    // An exact match, so shortening the longest names fails here too, and the column width and the
    // names can't drift apart unnoticed.
    EXPECT_EQ(longest, 20u);
    // "Bass Drum 1" is 11 characters, the space one and "[Kick 1]" 8, which makes 20. One more
    // character in either of these two names would break the limit.
    EXPECT_EQ(std::strlen(drum_note_name(0, 36)), 20u);   // "Bass Drum 1 [Kick 1]"
    EXPECT_EQ(std::strlen(drum_note_name(0, 40)), 20u);   // "Elec Snare [Snare 2]"
}

} // namespace

/*
 * Checks how a text is turned into a sequence of wave files and how a single wave file is played
 * by name. The fixture points the data directory at a temporary folder with a few dummy files and
 * swaps in a sink that records each request instead of sounding it. Tests then compare the
 * recorded names, so a file absent from the folder shows up as a gap in the sequence.
 */
#include "components/morse.h"

#include "core/settings.h"
#include "platform/sound/sound.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using TNames = std::vector<std::string>;

class MorseSounds : public testing::Test {
protected:
    void SetUp() override {
        SavedDir = DataDirectory;
        DataDirectory = Dir.Path();
        Before = InstallSoundSink(&Sink);
        // The sink never reads the files, so any content will do.
        for (const char* name : {"D.WAV", "L.WAV", "P.WAV", "A.WAV", "STRICH.WAV", "FRAGEZ.WAV", "7.WAV",
                                 "3.WAV", "Programmende.wav"})
            Add(name);
    }
    void TearDown() override {
        // Sink and directory are globals, so both are put back before the members they point to
        // are destroyed.
        InstallSoundSink(Before);
        DataDirectory = SavedDir;
    }
    void Add(const std::string& name) { std::ofstream(Dir.File(name)) << "RIFF"; }
    TNames Play(const std::string& text) {
        Sink.Played.clear();
        PlayTextSounds(text, true);
        for (const auto& p : Sink.Played)
            EXPECT_TRUE(p.Wait) << p.Path;
        return Sink.Names();
    }

    TTempDir Dir;
    TRecordingSoundSink Sink;
    TSoundSink* Before = nullptr;
    std::string SavedDir;
};

} // namespace

TEST_F(MorseSounds, PlaysEachCharacterInOrder) {
    EXPECT_EQ(Play("DL/P"), (TNames{"D.WAV", "L.WAV", "STRICH.WAV", "P.WAV"}));
    EXPECT_EQ(Play("73"), (TNames{"7.WAV", "3.WAV"}));
    // "a.WAV" is looked for; the file on disk is spelt in capitals.
    EXPECT_EQ(Play("a?"), (TNames{"A.WAV", "FRAGEZ.WAV"}));
}

TEST_F(MorseSounds, SkipsCharactersWithoutSoundAndMissingFiles) {
    EXPECT_EQ(Play(""), TNames{});
    EXPECT_EQ(Play("\xE4-"), TNames{});                 // 'ä' and '-' have no sound
    EXPECT_EQ(Play("DXL"), (TNames{"D.WAV", "L.WAV"})); // X.WAV is missing
    EXPECT_EQ(Play("D L"), (TNames{"D.WAV", "L.WAV"}));
    // A blank is looked up like other characters; it was silent above just because its file was
    // absent.
    Add(" .WAV");
    EXPECT_EQ(Play("D L"), (TNames{"D.WAV", " .WAV", "L.WAV"}));
}

TEST_F(MorseSounds, PlaysAWaveFileByNameAndWaits) {
    PlayWaveFile("Programmende.wav");
    PlayWaveFile("Programmstart.wav"); // not there
    ASSERT_EQ(Sink.Names(), TNames{"Programmende.wav"});
    EXPECT_TRUE(Sink.Played[0].Wait);
}

// The country information of an entity: the window's texts and what the entry shows beside the call.
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/numkeys.h"
#include "refdata/countryinfo.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <cstring>

namespace {

// Checks the German texts shown for a DXCC entity, made from its prefix record and an optional
// country record. Prefix and Info build the two records in memory, so the text tests need no file;
// only the last test stores a record and reads it back by entity number. A null country record
// stands for an entity without information and must still give the texts the prefix alone can
// fill.
TPrefixRecord Prefix(const std::string& dxcc, const std::string& country, int16_t entity) {
    TPrefixRecord p{};
    PutShortStr(p.DxccPrefix, 6, dxcc);
    PutShortStr(p.CountryName, 30, country);
    PutShortStr(p.CqZone, 2, "14");
    PutShortStr(p.ItuZone, 2, "28");
    PutShortStr(p.Continent, 2, "EU");
    p.EntityNumber = entity;
    return p;
}

// The blanks around the operator count stay in the window's text but are trimmed for the entry,
// where the count also gets its thousands dot.
TCountryInfoRecord Info(int32_t offset) {
    TCountryInfoRecord r{};
    r.EntityNumber = 230;
    r.UtcOffset = offset;
    PutShortStr(r.Capital, 62, "Berlin");
    PutShortStr(r.Population, 12, "83000000");
    PutShortStr(r.Languages, 61, "Deutsch");
    PutShortStr(r.Note, 255, "Beachte die Zonen");
    PutShortStr(r.Web, 150, "https://www.example.de/");
    PutShortStr(r.Operators, 10, " 12345 ");
    PutShortStr(r.ClubWeb, 150, "https://club.example.de/");
    return r;
}

TEST(CountryInfoTexts, LocalTimeCaptions) {
    // The flag marks the own country: it changes the entry's caption to MEZ and leaves out the
    // offset, while the window's text still shows it.
    const std::vector<std::tuple<int32_t, bool, std::string, std::string>> cases = {
        {3, false, "Ortszeit=UTC+3", "Ortszeit: UTC+3 ="},
        {-5, false, "Ortszeit=UTC-5", "Ortszeit: UTC-5 ="},
        {0, false, "Ortszeit=UTC", "Ortszeit: UTC ="},
        {1, true, "Ortszeit=UTC+1", "Ortszeit (MEZ) : "},
    };
    for (const auto& [offset, own, window, entry] : cases) {
        EXPECT_EQ(CountryUtcText(offset), window);
        EXPECT_EQ(EntryLocalTimeCaption(offset, own), entry);
    }
    EXPECT_EQ(CountWithThousandsDot(" 12345 "), "12.345");
    EXPECT_EQ(CountWithThousandsDot("999"), "999");
    EXPECT_EQ(CountWithThousandsDot(""), "");
}

TEST(CountryInfoTexts, WindowTextsFromThePrefixAndTheRecord) {
    const TPrefixRecord dl = Prefix("DL", "Fed. Rep. of Germany", 230);
    TCountryInfoTexts none = CountryInfoTextsFor(dl, nullptr);
    EXPECT_EQ(none.Land, "Fed. Rep. of Germany   ( DL )");
    EXPECT_EQ(none.WAZ, "CQ: 14");
    EXPECT_EQ(none.ITU, "ITU: 28");
    EXPECT_EQ(none.Continent, "Kont.: EU");
    EXPECT_EQ(none.Hauptstadt, "Hauptstadt: ");
    // Without a record the local time stays empty; treating it as offset 0 would claim UTC.
    EXPECT_EQ(none.UTC, "");

    TCountryInfoRecord info = Info(1);
    TCountryInfoTexts t = CountryInfoTextsFor(dl, &info);
    EXPECT_EQ(t.Hauptstadt, "Hauptstadt: Berlin");
    EXPECT_EQ(t.UTC, "Ortszeit=UTC+1");
    EXPECT_EQ(t.Zusatz, "Infos: Beachte die Zonen");
    EXPECT_EQ(t.Einzelstn, "");
    EXPECT_EQ(t.OPs, "OPs:  12345 ");
    // The same record is changed step by step. The addition alters the country line, and the
    // replacement name set next pushes it out again, although the addition is still in the record.
    PutShortStr(info.Addition, 30, "ohne Helgoland");
    EXPECT_EQ(CountryInfoTextsFor(dl, &info).Land, "Fed. Rep. of Germany (DL) [ohne Helgoland]");
    PutShortStr(info.ReplacementName, 68, "Deutschland");
    EXPECT_EQ(CountryInfoTextsFor(dl, &info).Land, "Deutschland   ( DL )");
    // The note of CE9 is never shown.
    EXPECT_EQ(CountryInfoTextsFor(Prefix("CE9", "Antarctica", 13), &info).Zusatz, "");
}

TEST(CountryInfoTexts, WhatTheEntryShows) {
    const TCountryInfoRecord info = Info(-5);
    const TEntryCountryInfo w = EntryCountryInfoFor(Prefix("W", "USA", 291), &info, "DL", 1);
    EXPECT_TRUE(w.HasRecord);
    EXPECT_EQ(w.Operators, "12.345");
    EXPECT_EQ(w.LocalOffset, -5);
    EXPECT_EQ(w.LocalCaption, "Ortszeit: UTC-5 =");
    EXPECT_EQ(w.Portal, "https://club.example.de/");
    // The own country takes the computer's own offset.
    const TEntryCountryInfo own = EntryCountryInfoFor(Prefix("DL", "Germany", 230), &info, "DL", -1);
    // The last argument has the opposite sign of the offset, so -1 gives UTC+1; the record's own
    // -5 is ignored.
    EXPECT_EQ(own.LocalOffset, 1);
    EXPECT_EQ(own.LocalCaption, "Ortszeit (MEZ) : ");
    EXPECT_EQ(own.Portal, GermanQslPortal);
    // Without a record only the country name.
    const TEntryCountryInfo bare = EntryCountryInfoFor(Prefix("F", "France", 227), nullptr, "DL", 1);
    EXPECT_FALSE(bare.HasRecord);
    EXPECT_EQ(bare.Country, "France");
    // 100 lies outside the real offsets and means that none is known, since 0 is a valid one.
    EXPECT_EQ(bare.LocalOffset, 100);
    EXPECT_EQ(bare.LocalCaption, "");
}

class TCountryInfoFileTest : public TEngineTest {
protected:
    void TearDown() override {
        while (CountryInfoFile != nullptr)
            CloseCountryInfoFile();
        TEngineTest::TearDown();
    }
};

TEST_F(TCountryInfoFileTest, ReadsTheEntitysRecord) {
    ASSERT_TRUE(OpenCountryInfoFile());
    CountryInfoFile->ClearRecord();
    const TCountryInfoRecord info = Info(2);
    // The record is copied as plain bytes, so the buffer must have the same layout as
    // TCountryInfoRecord.
    std::memcpy(CountryInfoBuffer, &info, sizeof(info));
    CountryInfoFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    TCountryInfoRecord read{};
    EXPECT_TRUE(ReadCountryInfo(230, read));
    EXPECT_EQ(int32_t{read.UtcOffset}, 2);
    EXPECT_FALSE(ReadCountryInfo(231, read));
    EXPECT_FALSE(ReadCountryInfo(0, read));
}

} // namespace

// The own prefix list's rows, titles and dialog, and the data editor's pickers and flag cache.
#include "datafiles/prefixlookup.h"
#include "engine/numkeys.h"
#include "refdata/editorgrid.h"
#include "refdata/ownprefix.h"
#include "tests/refdata/dataeditor_fixture.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// Checks the data editor's text and lookup helpers: the own prefix list with its rows, titles and
// dialog, the picker tiles, the flag cache and the icon letters. Entry builds the sample record
// used by the list, dialog and lookup tests. The tests on TDataEditorTest add records to the
// fixture's files through the shared buffers and check DbShellStatus after adding or finding one.
// The rest work on plain values without a file.
TPrefixRecord Entry() {
    TPrefixRecord e{};
    PutShortStr(e.Prefix, 6, "DL0XX");
    PutShortStr(e.DxccPrefix, 6, "DL");
    PutShortStr(e.CqZone, 2, "14");
    PutShortStr(e.ItuZone, 2, "28");
    PutShortStr(e.Continent, 2, "EU");
    PutShortStr(e.CountryName, 30, "Germany");
    PutShortStr(e.Locator, 6, "JO31");
    PutShortStr(e.WaePrefix, 6, "DL");
    return e;
}

// The column sorted by moves to the front and the others keep their order: key 2 puts the DXCC
// prefix before the call, key 6 the continent and then the country. Key 9 leads with the WAE
// prefix and drops the locator.
TEST(OwnPrefixPageTest, RowsAndTitlesFollowTheSortKey) {
    const TPrefixRecord e = Entry();
    struct TCase {
        int Key;
        const char* Row;
    };
    for (const TCase& c :
         {TCase{1, "  ;DL0XX;DL;14;28;EU;JO31 ;Germany"}, TCase{2, "  ;DL;DL0XX;14;28;EU;JO31 ;Germany"},
          TCase{6, "  ;EU;Germany;DL0XX;DL;14;28;JO31 "}, TCase{9, "  ;DL;DL0XX;DL;14;28;EU;Germany"}})
        EXPECT_EQ(OwnPrefixRowText(e, static_cast<uint16_t>(c.Key)), c.Row) << c.Key;
    const std::string header = OwnPrefixHeaderText(1);
    EXPECT_EQ(header.size(), 255u);
    EXPECT_EQ(header.substr(0, 70), "  ;Call   ;DXCC   ;CQ ;IT ;Co ;Loc    ;Land                           ");
    EXPECT_EQ(OwnPrefixHeaderText(9).find("Loc"), std::string::npos) << "sorted by WAE: no locator column";
    EXPECT_EQ(OwnPrefixFooterText(4), "WAZ");
    // The list positions skip the keys 3 and 8, so position 2 stands for key 4 and position 6 for
    // key 9.
    for (int position = 0; position < 7; ++position)
        EXPECT_EQ(OwnPrefixSortKey(position), (std::array<int, 7>{1, 2, 4, 5, 6, 7, 9})[position]);
}

TEST(OwnPrefixPageTest, DialogCutsAndSetsTheFlag) {
    TPrefixRecord e = Entry();
    e.PrefixFlag = 'J';
    e.EntityNumber = 230; // not on the dialog: stays
    TPrefEingabeEig dialog;
    dialog.ShowEntry(e);
    EXPECT_TRUE(dialog.rbPrefix.Checked());
    EXPECT_FALSE(dialog.rbRufzeichen.Checked());
    // The two radio buttons stand for the flag: 'J' shows as rbPrefix, and choosing rbRufzeichen
    // stores 0.
    dialog.rbRufzeichen.SetChecked(true);
    // The field holds 30 characters, so StoreEntry keeps the first 30 of these 40.
    dialog.eLand.SetText(std::string(40, 'x'));
    // The call is stored in capitals, whatever the case typed.
    dialog.eCall.SetText("dl0yy");
    dialog.StoreEntry(e);
    EXPECT_EQ(e.PrefixFlag, 0);
    EXPECT_EQ(GetShortStr(e.CountryName, 30), std::string(30, 'x'));
    EXPECT_EQ(GetShortStr(e.Prefix, 6), "DL0YY");
    EXPECT_EQ(e.EntityNumber, 230);
}

class TOwnPrefixLookupTest : public TDataEditorTest {};

TEST_F(TOwnPrefixLookupTest, PrefixEntriesApplyToEveryCallThatBeginsWithThem) {
    TPrefixRecord e = Entry();
    PutShortStr(e.DxccPrefix, 6, "F");
    PutShortStr(e.CountryName, 30, "France");
    OwnPrefixFile->ClearRecord();
    // The first 4 bytes stay as ClearRecord left them; only the fields behind them are taken from
    // the sample.
    std::memcpy(reinterpret_cast<uint8_t*>(OwnPrefixBuffer) + 4, reinterpret_cast<uint8_t*>(&e) + 4,
                sizeof e - 4);
    OwnPrefixFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(OwnPrefixFile->RecordCount(), 1);
    OwnPrefixFile->ReadFind(1, PadStr("DL0XX", 6));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(OwnPrefixRowText(*OwnPrefixBuffer, 7), "  ;France;DL0XX;F;14;28;EU;JO31 ");
}

// ---- pickers ----

using TPickerTest = TDataEditorTest;

TEST_F(TPickerTest, OneDxccTileEachInKeyOrder) {
    EXPECT_TRUE(AreaPickerTiles(1).empty());
    AddArea(1, "P01", "Bonn", "DL");
    // The second area of DL must not add a second tile. The tiles come in the order of the DXCC
    // prefix, so F stands before OE although Wien was added before Paris.
    AddArea(1, "A01", "Aachen", "DL");
    AddArea(1, "W01", "Wien", "OE");
    AddArea(1, "F01", "Paris", "F");
    AddArea(1, "X01", "Nirgendwo", "XX");
    AddArea(1, "B01", "ohne", "");
    const std::vector<TPickerTile> tiles = AreaPickerTiles(1);
    ASSERT_EQ(tiles.size(), 3u) << "no tile without a prefix entry or without a DXCC";
    EXPECT_EQ(tiles[0].DxccPrefix, "DL");
    // Number and country are not part of the area; they come from the entry that the prefix has in
    // the prefix file.
    EXPECT_EQ(tiles[0].DxccNumber, 230);
    EXPECT_EQ(tiles[0].Country, "Fed. Rep. of Germany");
    EXPECT_EQ(tiles[1].DxccPrefix, "F");
    EXPECT_EQ(tiles[2].DxccPrefix, "OE");
    EXPECT_TRUE(AreaPickerTiles(2).empty());
}

TEST_F(TPickerTest, IotaGroupsAreNamed) {
    auto addIota = [](const std::string& reference) {
        IotaFile->ClearRecord();
        PutShortStr(IotaBuffer + 4, 20, reference);
        // The reference at byte 4 takes 21 bytes, its length byte and 20 characters, so the name
        // begins at 25.
        PutShortStr(IotaBuffer + 25, 255, "Insel " + reference);
        IotaFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    };
    for (const char* reference : {"EU-001", "EU-005", "LH-0001", "XY-001", "EU-120"})
        addIota(reference);
    const std::vector<TPickerTile> tiles = IotaPickerTiles();
    // References are grouped by the part before the hyphen, so the three EU ones share a tile. A
    // group without a known name keeps its tile, with an empty label.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].DxccPrefix, "EU");
    EXPECT_EQ(tiles[0].Label, "Europa");
    EXPECT_EQ(tiles[1].Label, "Lighthouse");
    EXPECT_EQ(tiles[2].DxccPrefix, "XY");
    EXPECT_EQ(tiles[2].Label, "");
}

TEST_F(TPickerTest, FlagIsReadAgainOnlyForAnotherNumber) {
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    for (int32_t number : {230, 227}) {
        SmallFlagFile->ClearRecord();
        // The record holds the number at byte 4, the length of the image at 8 and the image itself
        // from 24.
        std::memcpy(SmallFlagBuffer + 4, &number, 4);
        const int32_t length = static_cast<int32_t>(bytes.size());
        std::memcpy(SmallFlagBuffer + 8, &length, 4);
        std::memcpy(SmallFlagBuffer + 24, bytes.constData(), static_cast<size_t>(length));
        // The record has to cover the whole image, but is never made shorter than 1624 bytes.
        SmallFlagFile->SetVarRecLength(static_cast<uint16_t>(std::max<int32_t>(1624, 24 + length)));
        SmallFlagFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    SmallFlagFile->ReadFind(1, LongToKey5(230));
    ASSERT_EQ(DbShellStatus, 0) << "the flag table is keyed by the 5-character number";
    TSmallFlagCache cache;
    ASSERT_NE(cache.Get(230), nullptr);
    EXPECT_EQ(cache.Get(230)->width(), 16);
    cache.Get(230);
    // Three requests for 230 decode the image once; only the change to 227 adds a second decoding.
    EXPECT_EQ(cache.Decodes, 1);
    EXPECT_NE(cache.Get(227), nullptr);
    EXPECT_EQ(cache.Decodes, 2);
    EXPECT_EQ(cache.Get(206), nullptr) << "no flag: a white cell";
    EXPECT_EQ(cache.Get(0), nullptr);
}

TEST(CallListIconsTest, LettersInTheirPlaces) {
    // Each letter counts only in its own place, N first, then Q, B and @. Blanks are left out of
    // the result, and "QN" gives nothing because both letters stand in the wrong place.
    EXPECT_EQ(CallListIconLetters("NQB@"), "NQB@");
    EXPECT_EQ(CallListIconLetters(" Q @"), "Q@");
    EXPECT_EQ(CallListIconLetters("QN"), "");
    EXPECT_EQ(AreaPageSearchKey("bonn", 2, ""), "Bonn");
    // Key 3 puts the DXCC prefix, padded to 6 characters, before the capitalised reference; key 2
    // only raises the first letter of the name.
    EXPECT_EQ(AreaPageSearchKey("p01", 3, "DL"), "DL    P01");
}

} // namespace

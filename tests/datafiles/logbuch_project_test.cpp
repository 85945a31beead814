// The project record's defaults, the column catalogue, the field map and the QSO field table.
#include "datafiles/fieldtable.h"
#include "tests/datafiles/logbuch_fixture.h"

#include "engine/opdate.h"

namespace {

using TProjectDefaultsTest = TLogbookTest;
using TFieldTableTest = TLogbookTest;

const uint8_t* ProjectBytes() {
    return reinterpret_cast<const uint8_t*>(CurrentProject);
}

TEST_F(TProjectDefaultsTest, NewProjectRecordHasItsLengthAndZeroReservedAreas) {
    // Fixed and variable part together give 14699 bytes, so 14698 is the last valid index and the
    // end of the second reserved range below.
    EXPECT_EQ(ProjectFixedLength + uint16_t{CurrentProject->Logbook.VariableLength}, 14699);
    // ASSERT rather than EXPECT: the first byte that is not zero ends the test instead of filling
    // the report with hundreds of lines.
    for (int i = 4239; i <= 4760; ++i)
        ASSERT_EQ(ProjectBytes()[i], 0) << "byte " << i;
    for (int i = 11441; i <= 14698; ++i)
        ASSERT_EQ(ProjectBytes()[i], 0) << "byte " << i;
    EXPECT_EQ(ProjectBytes()[3405], ' ');
    EXPECT_EQ(ProjectBytes()[3406], ' ');
    // The field takes at most six characters, so a longer own locator is expected to be cut.
    EXPECT_EQ(GetShortStr(ProjectBytes() + 3418, 6), OwnLocator.substr(0, 6));
    EXPECT_EQ(ProjectBytes()[3115], 255);
    EXPECT_EQ(ProjectBytes()[3132], 255);
    EXPECT_EQ(ProjectBytes()[4877], 255);
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Neues Log");
}

TEST_F(TProjectDefaultsTest, DefaultCatalogue) {
    // The array counts from 0 while columns count from 1: c[45] is entry 46, the selection mark.
    const TFieldCatalogueEntry* c = CurrentProject->FieldCatalogue;
    int keyed = 0;
    for (int j = 0; j < 50; ++j)
        keyed += c[j].KeyLength != 0;
    // One more keyed column than there are keys for: keys 5 to 30 are 26 keys, which is why the
    // key count is 30 and not 31.
    EXPECT_EQ(keyed, 27);
    EXPECT_EQ(int32_t{CurrentProject->Logbook.LogKeyCount}, 30);
    EXPECT_EQ(int32_t{CurrentProject->Logbook.WorkKeyCount}, 30);

    EXPECT_EQ(GetShortStr(c[0].ShortName, 15), "Call");
    EXPECT_EQ(GetShortStr(c[0].Description, 42), "Rufzeichen Gegenstation");
    EXPECT_EQ(c[0].FieldNo, 2);
    EXPECT_EQ(c[0].KeyLength, 14);
    EXPECT_EQ(GetShortStr(c[38].ShortName, 15), "L 4");
    EXPECT_EQ(c[38].FieldNo, 63);
    EXPECT_EQ(c[45].FieldNo, 47);
    EXPECT_EQ(c[45].AttributeC, 1);
    EXPECT_EQ(c[46].InUse, 1);
    for (int j = 47; j < 50; ++j) {
        EXPECT_EQ(c[j].InUse, 0);
        EXPECT_EQ(GetShortStr(c[j].ShortName, 15), "res");
        EXPECT_EQ(GetShortStr(c[j].Description, 42), "reserviert");
    }
    // Keys 5 to 30 go to the first 26 keyed columns: the selection mark (entry 46) gets none.
    EXPECT_EQ(KeyNumberOfColumnField(2), 5);
    EXPECT_EQ(KeyNumberOfColumnField(1), 6);
    EXPECT_EQ(KeyNumberOfColumnField(46), 30);
    // The numbering itself does not stop at the last key. Field 47, the selection mark, is the
    // 27th keyed column and gets 4 + 27 = 31, which lies above the key count of 30. A field
    // without a key, such as 19 below, gives 0.
    EXPECT_EQ(KeyNumberOfColumnField(47), 31);
    EXPECT_EQ(KeyNumberOfColumnField(19), 0);
}

TEST_F(TProjectDefaultsTest, FillFieldCatalogueRewritesOnlyTheEntryAsked) {
    struct TCase {
        uint8_t Column;
        int Rewritten; // 0 none, -1 all
    };
    // Columns count from 1 to 50. 0 asks for the whole catalogue, and numbers above 50 must change
    // nothing, not write behind the array.
    for (TCase t : {TCase{1, 1}, TCase{5, 5}, TCase{50, 50}, TCase{51, 0}, TCase{255, 0}, TCase{0, -1}}) {
        // The filler 0xAA (170) is no field number of the defaults, so a FieldNo that still holds
        // it marks an entry that was not rewritten.
        std::memset(CurrentProject->FieldCatalogue, 0xAA, sizeof CurrentProject->FieldCatalogue);
        FillFieldCatalogue(t.Column);
        for (int j = 1; j <= 50; ++j) {
            const TFieldCatalogueEntry& e = CurrentProject->FieldCatalogue[j - 1];
            const bool rewritten = t.Rewritten == -1 || t.Rewritten == j;
            EXPECT_EQ(e.FieldNo == 0xAA, !rewritten) << "column " << int(t.Column) << " entry " << j;
            // Bytes the defaults do not name keep their values, also behind the texts.
            EXPECT_EQ(e.Reserved67[0], 0xAA);
            EXPECT_EQ(e.ShortName[15], 0xAA);
        }
    }
    std::memset(&CurrentProject->FieldCatalogue[47], 0, sizeof(TFieldCatalogueEntry));
    PutShortStr(CurrentProject->FieldCatalogue[47].ShortName, 15, "Anders");
    CurrentProject->FieldCatalogue[47].InUse = 1;
    FillFieldCatalogue(0);
    EXPECT_EQ(GetShortStr(CurrentProject->FieldCatalogue[47].ShortName, 15), "res");
    EXPECT_EQ(CurrentProject->FieldCatalogue[47].InUse, 0);
    // Byte 0 is the length and "res" fills bytes 1 to 3, so byte 4 still holds the fourth letter
    // of "Anders". Texts must be read by their length, and comparing whole entries byte by byte
    // can find differences behind it.
    EXPECT_EQ(CurrentProject->FieldCatalogue[47].ShortName[4], 'e') << "the rest of the old text stays";
}

TEST_F(TProjectDefaultsTest, SmallScreenSwitchesAndKeptBytes) {
    for (int height : {699, 700}) {
        // The plus turns each lambda into a plain function pointer. Without it the two branches
        // would have different closure types and no common type for the conditional. 699 and 700
        // lie on either side of the limit for small screens.
        ProjectScreenHeightHook = height == 699 ? +[]() { return 699; } : +[]() { return 700; };
        // Filling the record with 0x11 first shows which bytes the reset writes: a written switch
        // reads 0 or 255, an untouched byte still 0x11.
        std::memset(CurrentProject, 0x11, ProjectFixedLength);
        ResetProjectDefaults();
        const uint8_t s = height == 699 ? 255 : 0;
        for (int i : {3135, 3138, 3143, 4871, 4872, 4874, 4876})
            EXPECT_EQ(ProjectBytes()[i], s) << i;
        EXPECT_EQ(ProjectBytes()[4878], 0x11) << "kept";
        EXPECT_EQ(ProjectBytes()[29], 0x11) << "the definition is not touched";
        EXPECT_EQ(ProjectBytes()[3162], 0);
    }
}

TEST_F(TProjectDefaultsTest, FieldMapAndKeyCountsByFormatName) {
    struct TCase {
        const char* Name;
        int32_t Keys;
    };
    // Names must match exactly. "zalix98" in lower case and "ZALIX98 " with a trailing blank are
    // treated like the unknown ADIF and get 16 keys, not 12.
    for (TCase t : {TCase{"ZALIX98", 12}, TCase{"ZALIX99", 14}, TCase{"ZALIX2000", 16}, TCase{"QUORVANTE", 16},
                    TCase{"QUORVANTE3", 30}, TCase{"ADIF", 16}, TCase{"zalix98", 16}, TCase{"ZALIX98 ", 16}}) {
        TLogbookDefinition d{};
        PutShortStr(d.FormatName, 10, t.Name);
        SetLogFormatFieldMap(d);
        EXPECT_EQ(int32_t{d.LogKeyCount}, t.Keys) << t.Name;
        EXPECT_EQ(int32_t{d.WorkKeyCount}, t.Keys) << t.Name;
    }
    const TLogbookDefinition& d = CurrentProject->Logbook;
    const uint8_t* b = ProjectBytes();
    // These map values are four bytes wide and lie at offsets that need not be aligned, hence the
    // memcpy; the ones checked after them are single bytes.
    int32_t call, mode, band, start;
    std::memcpy(&call, b + 2386, 4);
    std::memcpy(&mode, b + 2390, 4);
    std::memcpy(&band, b + 2398, 4);
    std::memcpy(&start, b + 2535, 4);
    EXPECT_EQ(call, 2);
    EXPECT_EQ(mode, 16);
    EXPECT_EQ(band, 17);
    EXPECT_EQ(start, 28);
    EXPECT_EQ(b[2591], 4);
    EXPECT_EQ(b[2986], 60);
    EXPECT_EQ(b[2998], 56);
    EXPECT_EQ(b[3024], 66);
    EXPECT_EQ(b[3025], 57);
    EXPECT_EQ(FieldMapValue(d, 44), 28);
    EXPECT_EQ(FieldMapValue(d, 68), 0);
}

// ---- the field table ----

std::string Heading(int32_t f, bool dotted = false, bool capitalise = false, bool adif = false,
                    bool logCheck = false, bool notes = false) {
    std::string h;
    QsoFieldHeading(1, f, dotted, capitalise, adif, logCheck, notes, h);
    return h;
}

TEST_F(TFieldTableTest, Headings) {
    EXPECT_EQ(Heading(17), "Band");
    EXPECT_EQ(Heading(17, false, false, true), "Band");
    EXPECT_EQ(Heading(2), "Call");
    EXPECT_EQ(Heading(28), Heading(44));
    EXPECT_EQ(Heading(2, false, false, true), "CALL");
    // Dots fill the heading to the column's width: 8 characters and 112 dots make 120. The
    // free-text column below stops at 50, with 7 characters and 43 dots.
    EXPECT_EQ(Heading(27, true), std::string("Call-Bem") + std::string(112, '.'));
    EXPECT_EQ(Heading(29, true), "Remarks" + std::string(43, '.')) << "a free-text column is cut to 50";
    EXPECT_EQ(Heading(23), "ExCall");
    EXPECT_EQ(Heading(14), "");
    EXPECT_EQ(Heading(46), "") << "internal column";
    // An internal column has a heading only when its flag asks for it: logCheck for field 46,
    // notes for field 58.
    EXPECT_EQ(Heading(46, false, false, false, true), "LogCheck");
    EXPECT_EQ(Heading(58), "");
    EXPECT_EQ(Heading(58, true, false, false, false, true), "CN");
    EXPECT_EQ(Heading(7), Area1Label);
    EXPECT_EQ(Heading(19, false, true), "Name");
    EXPECT_EQ(Heading(36, false, true, true), "Qsl_Via");
    // Field 52 belongs to the second member field, index 1. While that is switched off its heading
    // is empty, whatever label is stored.
    MemberFieldUsed[1] = false;
    EXPECT_EQ(Heading(52), "");
    MemberFieldUsed[1] = true;
    EXPECT_EQ(Heading(52), MemberFieldLabel[1]);
}

TEST_F(TFieldTableTest, Pictures) {
    auto picture = [](int32_t f) {
        std::string p;
        QsoFieldPicture(1, f, p);
        return p;
    };
    EXPECT_EQ(picture(12), "c");
    EXPECT_EQ(picture(50), "");
    EXPECT_EQ(picture(1), DatePictureLong);
    EXPECT_EQ(picture(28), TimePictureHM);
    EXPECT_EQ(picture(6), "ccccccc");
    EXPECT_EQ(picture(18), "9999999.9999");
    // Fields 69 and 70 give an empty picture instead of reading on behind the table.
    EXPECT_EQ(picture(69), "");
    EXPECT_EQ(picture(70), "");
}

TEST_F(TFieldTableTest, ListColumns) {
    // No column table is stored yet, so a default order answers: column 1 is field 46, column 2
    // field 1, and from column 61 on 0 tells the caller to stop. Order 0 further down returns the
    // column number itself.
    EXPECT_EQ(QsoListColumnField(1, 1, ColumnOrderSelected), 46);
    EXPECT_EQ(QsoListColumnField(1, 2, ColumnOrderSelected), 1);
    EXPECT_EQ(QsoListColumnField(1, 60, ColumnOrderSelected), 46);
    EXPECT_EQ(QsoListColumnField(1, 61, ColumnOrderSelected), 0)
        << "the default order ended: no more columns";
    EXPECT_EQ(QsoListColumnField(1, 60, ColumnOrderExport), 0) << "not L1 again after the default order";
    EXPECT_EQ(QsoListColumnField(1, 7, 0), 7);
    EXPECT_EQ(QsoListColumnField(1, 2, ColumnOrderLogbook), 44);
    EXPECT_EQ(QsoListColumnField(1, 5, ColumnOrderFurther1), 5) << "no table: the result stays";
    // A stored table wins, and 0 ends the columns.
    auto* b = reinterpret_cast<uint8_t*>(CurrentProject);
    // The stored table holds one byte per column, so column n is read at 2403 + n - 1. Two entries
    // are set, and the 0 at 2405 ends the list at column 3.
    b[2403] = 2;
    b[2404] = 1;
    EXPECT_EQ(QsoListColumnField(1, 1, ColumnOrderLogbook), 2);
    EXPECT_EQ(QsoListColumnField(1, 3, ColumnOrderLogbook), 0);
}

} // namespace

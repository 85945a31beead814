/*
 * Opens and closes the program's reference tables: call signs, prefixes, places, awards, maps,
 * flags and statistics. A constant entry describes each table's file name, record sizes, keys and
 * key builder, and the open and close functions pass it with a global file and buffer pointer to
 * the shared catalogue routines. Four opens also fill a new table from the previous version's when
 * the new one is still empty, and the county open corrects two names. Those steps run only when
 * the pair was not open before, and only after the open succeeded, because they work through the
 * global pointers. They share DbShellStatus, which the database calls set, so it has to be tested
 * before the next call replaces it.
 */
#include "datafiles/catalogreference.h"

#include "datafiles/cataloglists.h"
#include "datafiles/keybuild.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

// Writes one tagged text into a call record; a false result makes ConvertOldCallData keep the old
// files. It has to be set before OpenCallDataFile opens its pair for the first time, because a
// null hook skips the conversion. The skipped conversion is tried again only when the pair has
// been closed and is opened afresh.
bool (*TaggedFieldPutHook)(TCallListRecord& record, uint8_t tag, const std::string& text) = nullptr;

// The file pointers start as null, and the opens with follow-up work test them for null to tell a
// first open from a repeated one. CallListFile and CallDataFile work with CallListBuffer and
// CallDataBuffer, which are not defined in this list.
TDbFile* CallListFile = nullptr;
TDbFile* OldCallListFile = nullptr;
uint8_t* OldCallListBuffer = nullptr;
TDbFile* CallDataFile = nullptr;
TDbFile* CallDataUpdateFile = nullptr;
TCallDataRecord* CallDataUpdateBuffer = nullptr;
TDbFile* OldCallDataFile = nullptr;
uint8_t* OldCallDataBuffer = nullptr;
TDbFile* OldCallData2File = nullptr;
uint8_t* OldCallData2Buffer = nullptr;
TDbFile* PrefixFile = nullptr;
TPrefixRecord* PrefixBuffer = nullptr;
TDbFile* OwnPrefixFile = nullptr;
TPrefixRecord* OwnPrefixBuffer = nullptr;
TDbFile* SpecialPrefixFile = nullptr;
TPrefixRecord* SpecialPrefixBuffer = nullptr;
TDbFile* UsCountyFile = nullptr;
uint8_t* UsCountyBuffer = nullptr;
TDbFile* CallNoteFile = nullptr;
TCallNoteRecord* CallNoteBuffer = nullptr;
TDbFile* LogNoteFile = nullptr;
uint8_t* LogNoteBuffer = nullptr;
TDbFile* DokFile = nullptr;
uint8_t* DokBuffer = nullptr;
TDbFile* DokUpdateFile = nullptr;
uint8_t* DokUpdateBuffer = nullptr;
TDbFile* Dok2File = nullptr;
uint8_t* Dok2Buffer = nullptr;
TDbFile* LdkFile = nullptr;
uint8_t* LdkBuffer = nullptr;
TDbFile* LdkUpdateFile = nullptr;
uint8_t* LdkUpdateBuffer = nullptr;
TDbFile* OldDokFile = nullptr;
uint8_t* OldDokBuffer = nullptr;
TDbFile* IotaFile = nullptr;
uint8_t* IotaBuffer = nullptr;
TDbFile* IotaUpdateFile = nullptr;
uint8_t* IotaUpdateBuffer = nullptr;
TDbFile* OldIotaFile = nullptr;
uint8_t* OldIotaBuffer = nullptr;
TDbFile* StatListFile = nullptr;
uint8_t* StatListBuffer = nullptr;
TDbFile* OldStatListFile = nullptr;
uint8_t* OldStatListBuffer = nullptr;
TDbFile* StatListTempFile = nullptr;
uint8_t* StatListTempBuffer = nullptr;
TDbFile* StatisticsFile = nullptr;
TStatRecord* StatisticsBuffer = nullptr;
TDbFile* UsStateFile = nullptr;
uint8_t* UsStateBuffer = nullptr;
TDbFile* DxccAwardFile = nullptr;
TDxccAwardRecord* DxccAwardBuffer = nullptr;
TDbFile* DxccAwardTempFile = nullptr;
TDxccAwardSummaryRecord* DxccAwardTempBuffer = nullptr;
TDbFile* MapPFile = nullptr;
uint8_t* MapPBuffer = nullptr;
TDbFile* MapPcFile = nullptr;
uint8_t* MapPcBuffer = nullptr;
TDbFile* MapPiFile = nullptr;
uint8_t* MapPiBuffer = nullptr;
TDbFile* MapPpFile = nullptr;
uint8_t* MapPpBuffer = nullptr;
TDbFile* MapPdFile = nullptr;
uint8_t* MapPdBuffer = nullptr;
TDbFile* FlagFile = nullptr;
uint8_t* FlagBuffer = nullptr;
TDbFile* SmallFlagFile = nullptr;
uint8_t* SmallFlagBuffer = nullptr;
TDbFile* FlagDFile = nullptr;
uint8_t* FlagDBuffer = nullptr;
TDbFile* WorldPlaceFile = nullptr;
uint8_t* WorldPlaceBuffer = nullptr;
TDbFile* FnWorldPlaceFile = nullptr;
uint8_t* FnWorldPlaceBuffer = nullptr;
TDbFile* GermanPlaceFile = nullptr;
uint8_t* GermanPlaceBuffer = nullptr;
TDbFile* FnGermanPlaceFile = nullptr;
uint8_t* FnGermanPlaceBuffer = nullptr;
TDbFile* PrefixPositionFile = nullptr;
uint8_t* PrefixPositionBuffer = nullptr;
TDbFile* ZoneFile = nullptr;
uint8_t* ZoneBuffer = nullptr;
TDbFile* MapAFile = nullptr;
uint8_t* MapABuffer = nullptr;
TDbFile* LighthouseFile = nullptr;
uint8_t* LighthouseBuffer = nullptr;
TDbFile* FnIotaMapFile = nullptr;
uint8_t* FnIotaMapBuffer = nullptr;
TDbFile* CountryInfoFile = nullptr;
uint8_t* CountryInfoBuffer = nullptr;

namespace {

// U and D build one element of an entry's key list and differ only in the flag, false here and
// true in D. The position in the list is the key number used in the reads, counted from 1:
// ReadFind(1, ...) on the old call data takes a text of 10 characters, matching the first U(10).
constexpr TCatalogueKey U(uint8_t length) {
    return {length, false};
}
constexpr TCatalogueKey D(uint8_t length) {
    return {length, true};
}

// clang-format off
const TCatalogueFile CallListEntry{"QV3CBUCH", true, 23, 2023, {U(10), D(6), D(6), D(10), D(20), D(4), D(18), D(6), D(6), D(6), D(6), D(6), D(6), D(6)}, 0, false, CallListKeyBuilder};
// The old call list has fixed records of 333 bytes and 13 keys, while the new one has records of
// 23 to 2023 bytes and 14 keys. Each layout therefore needs its own key builder.
const TCatalogueFile OldCallListEntry{"QVCBUCH", false, 333, 333, {U(10), D(6), D(6), D(10), D(20), D(4), D(18), D(6), D(6), D(6), D(6), D(6), D(6)}, 0, false, OldCallListKeyBuilder};
// The sizes match those of the call list entry, 23 and 2023 bytes. That is why ConvertOldCallData
// can work out a record's length from CallListFixedLength.
const TCatalogueFile CallDataEntry{"QV3CALL", true, 23, 2023, {U(10), D(5), D(5), D(10), D(1), D(5), D(3), D(10), D(10), D(10), D(10), D(10), D(10), D(10)}, 0, false, CallDataKeyBuilder};
const TCatalogueFile CallDataUpdateEntry{"QV3CALLU", true, 23, 2023, {U(10)}, 0, false, CallDataUpdateKeyBuilder};
const TCatalogueFile OldCallDataEntry{"QVCALL", false, 71, 71, {U(10), D(5), D(5), D(10), D(1), D(5), D(3)}, 0, false, OldCallDataKeyBuilder};
const TCatalogueFile OldCallData2Entry{"QVCALL2", false, 345, 345, {U(10)}, 0, false, OldCallData2KeyBuilder};
// This table has 14 keys, and its first one is made with D. The own and special prefix tables
// below use the same record size of 181 bytes, but have 12 keys, start with U(6) and share
// OwnPrefixKeyBuilder.
const TCatalogueFile PrefixEntry{"QVPREFIX", false, 181, 181, {D(6), D(12), D(9), D(8), D(8), D(8), D(36), D(14), D(13), D(7), D(6), D(6), D(5), D(7)}, 0, false, PrefixKeyBuilder};
const TCatalogueFile OwnPrefixEntry{"QVPREFEE", false, 181, 181, {U(6), D(12), D(9), D(8), D(8), D(8), D(36), D(14), D(13), D(7), D(6), D(6)}, 0, false, OwnPrefixKeyBuilder};
const TCatalogueFile SpecialPrefixEntry{"QVPREFES", false, 181, 181, {U(6), D(12), D(9), D(8), D(8), D(8), D(36), D(14), D(13), D(7), D(6), D(6)}, 0, false, OwnPrefixKeyBuilder};
const TCatalogueFile UsCountyEntry{"QVCTY", false, 40, 40, {U(11), D(25), U(6)}, 0, false, UsCountyKeyBuilder};
const TCatalogueFile CallNoteEntry{"QVCNOTE", false, 298, 298, {U(10)}, 0, false, CallNoteKeyBuilder};
const TCatalogueFile LogNoteEntry{"QVLNOTE", false, 314, 314, {U(27), U(22)}, 0, false, LogNoteKeyBuilder};
// Five tables, from here down to LdkUpdateEntry, have the same size of 624 bytes, the same four
// keys and the same builder. A change to the record layout or to DokKeyBuilder has to fit all of
// them.
const TCatalogueFile DokEntry{"QV3DOK", false, 624, 624, {D(8), D(10), U(14), D(16)}, 0, false, DokKeyBuilder};
const TCatalogueFile DokUpdateEntry{"QV3DOKUP", false, 624, 624, {D(8), D(10), U(14), D(16)}, 0, false, DokKeyBuilder};
const TCatalogueFile Dok2Entry{"QV3DOK2", false, 624, 624, {D(8), D(10), U(14), D(16)}, 0, false, DokKeyBuilder};
const TCatalogueFile LdkEntry{"QV3LDK", false, 624, 624, {D(8), D(10), U(14), D(16)}, 0, false, DokKeyBuilder};
const TCatalogueFile LdkUpdateEntry{"QV3LDKUP", false, 624, 624, {D(8), D(10), U(14), D(16)}, 0, false, DokKeyBuilder};
const TCatalogueFile OldDokEntry{"QVDOK", false, 53, 53, {U(8)}, 0, false, OldDokKeyBuilder};
const TCatalogueFile IotaEntry{"QV3IOTA", false, 587, 587, {U(6), D(15)}, 0, false, IotaKeyBuilder};
const TCatalogueFile IotaUpdateEntry{"QV3IOTAU", false, 587, 587, {U(6), D(15)}, 0, false, IotaKeyBuilder};
const TCatalogueFile OldIotaEntry{"QVIOTA", false, 42, 42, {U(6), D(15)}, 0, false, OldIotaKeyBuilder};
// ConvertOldStatLists writes to fixed byte offsets in this record of 574 bytes and reads from
// fixed offsets in the old one of 194 bytes. Changing either layout means changing those offsets
// too.
const TCatalogueFile StatListEntry{"QV3STATL", false, 574, 574, {U(21)}, 0, false, StatListKeyBuilder};
const TCatalogueFile OldStatListEntry{"QVSTATL", false, 194, 194, {U(21)}, 0, false, OldStatListKeyBuilder};
const TCatalogueFile StatListTempEntry{"QVSTATT", false, 277, 277, {U(8)}, 0, false, StatListTempKeyBuilder};
// The name here is only the base: OpenStatisticsFile passes a name built from the logbook number.
// DxccAwardEntry is used in the same way.
const TCatalogueFile StatisticsEntry{"QVST", false, 40, 40, {D(11), D(11), D(11), D(17), D(17), D(17)}, 0, false, StatisticsKeyBuilder};
const TCatalogueFile UsStateEntry{"QVSTATE", false, 33, 33, {U(2), D(15)}, 0, false, UsStateKeyBuilder};
const TCatalogueFile DxccAwardEntry{"DXCC", false, 138, 138, {D(8), D(9), D(8), D(8), D(8), D(8), D(8)}, 0, false, DxccAwardKeyBuilder};
const TCatalogueFile DxccAwardTempEntry{"DXAWTMP", false, 59, 59, {D(7)}, 0, false, DxccAwardTempKeyBuilder};
// The map tables hold variable-length records up to 64049 bytes. The fixed part is 256 bytes in
// the first three and 192 in the last two, and only this first one has a second key.
const TCatalogueFile MapPEntry{"QVP", true, 256, 64049, {U(5), U(10)}, 0, false, MapPKeyBuilder};
const TCatalogueFile MapPcEntry{"QVPC", true, 256, 64049, {U(5)}, 0, false, MapPcKeyBuilder};
const TCatalogueFile MapPiEntry{"QVPI", true, 256, 64049, {U(5)}, 0, false, MapPiKeyBuilder};
const TCatalogueFile MapPpEntry{"QVPP", true, 192, 64049, {U(5)}, 0, false, MapPpKeyBuilder};
const TCatalogueFile MapPdEntry{"QVPD", true, 192, 64049, {U(5)}, 0, false, MapPdKeyBuilder};
const TCatalogueFile FlagEntry{"QVF", true, 2524, 32024, {U(5)}, 0, false, FlagKeyBuilder};
// The small flags use the same key builder as the large ones, so the part of the record from which
// the key is built has to stay the same in both, although their sizes differ.
const TCatalogueFile SmallFlagEntry{"QVFK", true, 1624, 32024, {U(5)}, 0, false, FlagKeyBuilder};
const TCatalogueFile FlagDEntry{"QVFD", true, 120, 32120, {U(5)}, 1, false, FlagDKeyBuilder};
const TCatalogueFile WorldPlaceEntry{"QVO", false, 282, 282, {U(5)}, 1, false, WorldPlaceKeyBuilder};
// The last two values mark a table that belongs to the sibling atlas product and give its name
// there. The record has the same size and key builder as WorldPlaceEntry, whereas the German
// places of the atlas have records of 109 bytes instead of 282 and a builder of their own.
const TCatalogueFile FnWorldPlaceEntry{"FNO2", false, 282, 282, {U(5)}, 1, false, WorldPlaceKeyBuilder, TSiblingProduct::Atlas, "FNO2"};
const TCatalogueFile GermanPlaceEntry{"QVOD", false, 282, 282, {U(5)}, 1, false, GermanPlaceKeyBuilder};
const TCatalogueFile FnGermanPlaceEntry{"FNOD2", false, 109, 109, {U(5)}, 1, false, FnGermanPlaceKeyBuilder, TSiblingProduct::Atlas, "FNOD2"};
const TCatalogueFile PrefixPositionEntry{"QVPRP", false, 59, 59, {U(5)}, 1, false, PrefixPositionKeyBuilder};
const TCatalogueFile ZoneEntry{"QVZIC", false, 45, 45, {U(5), U(4)}, 1, false, ZoneKeyBuilder};
const TCatalogueFile MapAEntry{"QVA", false, 509, 509, {U(5)}, 0, false, MapAKeyBuilder};
const TCatalogueFile LighthouseEntry{"QVLH", false, 231, 231, {U(5), U(6), D(15), D(6)}, 1, false, LighthouseKeyBuilder};
const TCatalogueFile FnIotaMapEntry{"FNIOTAK", false, 63, 63, {U(6)}, 0, false, FnIotaMapKeyBuilder, TSiblingProduct::Atlas, "FNIOTAK"};
const TCatalogueFile CountryInfoEntry{"QVLI", false, 1007, 1007, {U(5)}, 0, false, CountryInfoKeyBuilder};
// clang-format on

// The headings and record keys that a conversion from the previous version shows in the import
// window while it runs.
class TConversionStatus {
public:
    // Label 2 takes the heading and label 1 the running key. The interval must not be zero,
    // because Next divides by it.
    TConversionStatus(const std::string& heading, int every, TDbKeyBuilder builder, const void* record)
        : Every(every), Builder(std::move(builder)), Record(record) {
        if (ImportStatusLabelHook) ImportStatusLabelHook(2, heading);
    }
    // Empties both labels at the end of the block that holds the object, which in the conversions
    // comes before the old files are erased and closed.
    ~TConversionStatus() {
        if (ImportStatusLabelHook) {
            ImportStatusLabelHook(1, std::string());
            ImportStatusLabelHook(2, std::string());
        }
    }
    // A copy would empty the labels when it is destroyed, while the original is still counting.
    TConversionStatus(const TConversionStatus&) = delete;
    TConversionStatus& operator=(const TConversionStatus&) = delete;
    // Shows the key of the first record and then of every further one at the interval: with 20,
    // those are records 1, 21, 41 and so on. It has to be called after the read, since the key is
    // built from the buffer's present content. Records between are counted without building a key.
    void Next() {
        if (ImportStatusLabelHook && Count % Every == 0) {
            std::string key;
            Builder(Record, 1, key);
            ImportStatusLabelHook(1, key);
        }
        ++Count;
    }

private:
    int Every;
    TDbKeyBuilder Builder;
    const void* Record;
    int Count = 0;
};

// A new table is filled from the previous version's only while it has no record yet.
bool NewTableIsEmpty(TDbFile* file) {
    file->ReadFirst(1);
    return DbShellStatus != 0;
}

// Both ends of the range belong to it, so 55 to 72 copies 18 bytes. The caller has to keep last at
// or above first and both ranges within their records, as no bounds are checked here, and the two
// buffers must not overlap.
void CopyBytes(uint8_t* to, int toOffset, const uint8_t* from, int first, int last) {
    std::memcpy(to + toOffset, from + first, static_cast<size_t>(last - first + 1));
}

// The old files are deleted only when every record reached the new table.
void ConvertOldDok() {
    // The order of the tests matters: the old table is opened only if the new one is empty, so the
    // early return leaves nothing open. DokFile has to be open already, as it is when OpenDokFile
    // calls this.
    if (!NewTableIsEmpty(DokFile) || !OpenOldDokFile()) return;
    bool complete = true;
    {
        TConversionStatus status("Konvertiere DOK-Liste ...", 20, OldDokKeyBuilder, OldDokBuffer);
        OldDokFile->ReadFirst(1);
        // An old table without records skips the loop with complete still true and is then erased.
        while (DbShellStatus == 0) {
            status.Next();
            const TKeyRecord old(OldDokBuffer, 53);
            DokFile->ClearRecord();
            // The offsets leave one byte beside the characters of each text: 4 + 1 + 10 gives 15
            // for the next field. In the old record the first text had 8 characters, so its second
            // one starts at 4 + 1 + 8 = 13.
            PutRecordText(DokBuffer, 624, 4, 10, old.Text(4));
            PutRecordText(DokBuffer, 624, 15, 255, old.Text(13));
            // The old record supplies nothing for this field, so every converted row gets the same
            // value. It has to be in place before AddRecord stores the record.
            PutRecordText(DokBuffer, 624, 551, 6, "DL");
            DokFile->AddRecord();
            // The status has to be taken here, because ReadNext replaces it. One failed add does
            // not end the loop: the remaining records are still carried over, but the old file is
            // kept.
            complete = complete && DbShellStatus == 0;
            OldDokFile->ReadNext(1);
        }
    }
    // Erase works through the open file object, so it comes before the close that releases the
    // pair.
    if (complete) OldDokFile->Erase();
    CloseOldDokFile();
}

// Works like ConvertOldDok, with a first text that grows from 6 to 20 characters. The second one
// therefore moves from offset 11 to offset 25.
void ConvertOldIota() {
    if (!NewTableIsEmpty(IotaFile) || !OpenOldIotaFile()) return;
    bool complete = true;
    {
        TConversionStatus status("Konvertiere IOTA-Liste ...", 20, OldIotaKeyBuilder, OldIotaBuffer);
        OldIotaFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            status.Next();
            const TKeyRecord old(OldIotaBuffer, 42);
            IotaFile->ClearRecord();
            PutRecordText(IotaBuffer, 587, 4, 20, old.Text(4));
            PutRecordText(IotaBuffer, 587, 25, 255, old.Text(11));
            IotaFile->AddRecord();
            complete = complete && DbShellStatus == 0;
            OldIotaFile->ReadNext(1);
        }
    }
    if (complete) OldIotaFile->Erase();
    CloseOldIotaFile();
}

// Joins two old tables into one new record for each call: the first supplies tags 1 to 7 and the
// second tags 8 to 14. Both have to open before anything is written; if the second one fails, the
// first is closed again and nothing is changed.
void ConvertOldCallData() {
    // Without the tagged-field writer nothing can be converted, and nothing is deleted.
    if (TaggedFieldPutHook == nullptr || !NewTableIsEmpty(CallDataFile)) return;
    if (!OpenOldCallDataFile()) return;
    if (!OpenOldCallData2File()) {
        CloseOldCallDataFile();
        return;
    }
    bool complete = true;
    {
        TConversionStatus status("Konvertiere Mitgliedschafts-Listen ...", 100, OldCallDataKeyBuilder,
                                 OldCallDataBuffer);
        TCallDataRecord& record = *CallDataBuffer;
        auto put = [&](uint8_t tag, const std::string& text) {
            // The hook stands before the logical and so that it is called even after an earlier
            // failure. The other way round, the first failed field would stop all later ones from
            // being written, in this record and in those after it.
            complete = TaggedFieldPutHook(record, tag, text) && complete;
        };
        OldCallDataFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            status.Next();
            const TKeyRecord old(OldCallDataBuffer, 71);
            const std::string call = old.Text(4);
            // Empties the buffer so that fields of the previous call are not carried over. This
            // matters most for tags 8 to 14, which are not written when the second table has no
            // match.
            CallDataFile->ClearRecord();
            PutRecordText(&record, sizeof record, 4, 14, call);
            put(1, old.Text(15));
            put(2, old.Text(21));
            put(3, old.Text(27));
            // This value is a single byte in the old record without a length of its own, so it is
            // turned into a text of one character.
            put(4, CharToStr(static_cast<char>(old.Byte(37))));
            put(5, old.Text(38));
            put(6, old.Text(59));
            put(7, old.Text(65));
            // The call is padded to 10 characters, the length of this table's key. A call that is
            // not found leaves a non-zero status, but that does not end the loop, because
            // AddRecord and ReadNext set the status again before the loop tests it.
            OldCallData2File->ReadFind(1, PadStr(call, 10));
            if (DbShellStatus == 0) {
                const TKeyRecord old2(OldCallData2Buffer, 345);
                put(8, old2.Text(15));
                put(9, old2.Text(26));
                put(10, old2.Text(37));
                // The old record holds the date as a number, while tagged fields take text, so it
                // is written out with the long date picture.
                put(11, FormatDatePicture(DatePictureLong, old2.Long(44)));
                put(12, old2.Text(48));
                put(13, old2.Text(89));
                // The number is the last byte of the old record, offset 344 of 345. Trimming
                // removes any padding from the two-digit picture, so 7 is stored as a single
                // character.
                put(14, TrimWhite(FormatLongPicture("##", old2.Byte(344))));
            }
            const int32_t stored = record.TagUsedLength;
            // Read after the last tag has been put, and limited to the tag area so that the record
            // length stays between the fixed part alone and the fixed part plus the whole area.
            // With 120 bytes in use, the record is CallListFixedLength + 120 bytes long.
            const int32_t used = std::clamp<int32_t>(stored, 0, TagAreaSize);
            // Has to come before AddRecord, which would otherwise not know the length of this
            // record. The length differs from call to call.
            CallDataFile->SetVarRecLength(static_cast<uint16_t>(CallListFixedLength + used));
            CallDataFile->AddRecord();
            complete = complete && DbShellStatus == 0;
            OldCallDataFile->ReadNext(1);
        }
    }
    // Both files depend on the same flag, since each new record is made from both: one failed tag
    // or add keeps the two of them.
    if (complete) OldCallData2File->Erase();
    CloseOldCallData2File();
    if (complete) OldCallDataFile->Erase();
    CloseOldCallDataFile();
}

// Copies the lists by byte ranges, as the new record spreads the old fields further apart. Unlike
// the other conversions it leaves the old table on disk, so a later fresh open converts it again
// if the new table has no records by then.
void ConvertOldStatLists() {
    if (!NewTableIsEmpty(StatListFile) || !OpenOldStatListFile()) return;
    OldStatListFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const uint8_t* old = OldStatListBuffer;
        uint8_t* list = StatListBuffer;
        StatListFile->ClearRecord();
        // The name takes offsets 4 to 54, one byte and 50 characters, which is why the raw copy
        // starts at 55 in both records.
        PutRecordText(list, 574, 4, 50, TKeyRecord(old, 194).Text(4));
        // Together with the single byte at the end, the ranges cover the old bytes 55 to 187
        // without a gap or an overlap. The new places are 55-72, 73-76, 156-165, 166-168, 256-272,
        // 273-352 and 473; the bytes between them stay as ClearRecord left them.
        CopyBytes(list, 55, old, 55, 72);
        CopyBytes(list, 73, old, 183, 186);
        CopyBytes(list, 156, old, 73, 82);
        CopyBytes(list, 166, old, 100, 102);
        CopyBytes(list, 256, old, 83, 99);
        CopyBytes(list, 273, old, 103, 182);
        list[473] = old[187];
        StatListFile->AddRecord();
        OldStatListFile->ReadNext(1);
    }
    CloseOldStatListFile();
}

// Finds a county by its misspelt key and replaces only the name. If the find fails, nothing is
// written, so a table without the misspelling stays as it is. UpdateRecord has to follow the find
// directly, because it rewrites the record that was just read.
void CorrectCounty(const std::string& key, const std::string& name) {
    UsCountyFile->ReadFind(1, key);
    if (DbShellStatus != 0) return;
    PutRecordText(UsCountyBuffer, 40, 7, 25, name);
    UsCountyFile->UpdateRecord();
}

void CorrectCounties() {
    // The key is the state's two letters and nine characters of the county name, 2 + 9 = 11, the
    // length of the table's first key.
    CorrectCounty("GA" + PadStr("Spaulding", 9), "Spalding");
    CorrectCounty("CO" + PadStr("ROI GRANDE", 9), "RIO GRANDE");
}

} // namespace

// This is the plain form of an open, used by most tables here: the entry and its two global
// pointers go to OpenCataloguePair, and the result is passed on. The matching close has to name
// the same entry and pointers.
bool OpenCallListFile() {
    return OpenCataloguePair(CallListEntry, CallListFile, CallListBuffer);
}
void CloseCallListFile() {
    ReleaseCataloguePair(CallListEntry, CallListFile, CallListBuffer);
}
bool OpenOldCallListFile() {
    return OpenCataloguePair(OldCallListEntry, OldCallListFile, OldCallListBuffer);
}
void CloseOldCallListFile() {
    ReleaseCataloguePair(OldCallListEntry, OldCallListFile, OldCallListBuffer);
}
bool OpenCallDataFile() {
    // Has to be noted before the open, which fills the pointer. Otherwise a repeated open could
    // not be told from a first one, and the check for old data would run each time.
    const bool fresh = CallDataFile == nullptr;
    if (!OpenCataloguePair(CallDataEntry, CallDataFile, CallDataBuffer)) return false;
    // The result of the conversion is not reported: the open returns true even if no old data
    // could be carried over. Callers should do their own read before using the buffer or
    // DbShellStatus, as the check for an empty table changes them.
    if (fresh) ConvertOldCallData();
    return true;
}
void CloseCallDataFile() {
    ReleaseCataloguePair(CallDataEntry, CallDataFile, CallDataBuffer);
}
bool OpenCallDataUpdateFile() {
    return OpenCataloguePair(CallDataUpdateEntry, CallDataUpdateFile, CallDataUpdateBuffer);
}
void CloseCallDataUpdateFile() {
    ReleaseCataloguePair(CallDataUpdateEntry, CallDataUpdateFile, CallDataUpdateBuffer);
}
bool OpenOldCallDataFile() {
    return OpenCataloguePair(OldCallDataEntry, OldCallDataFile, OldCallDataBuffer);
}
void CloseOldCallDataFile() {
    ReleaseCataloguePair(OldCallDataEntry, OldCallDataFile, OldCallDataBuffer);
}
bool OpenOldCallData2File() {
    return OpenCataloguePair(OldCallData2Entry, OldCallData2File, OldCallData2Buffer);
}
void CloseOldCallData2File() {
    ReleaseCataloguePair(OldCallData2Entry, OldCallData2File, OldCallData2Buffer);
}
bool OpenPrefixFile() {
    return OpenCataloguePair(PrefixEntry, PrefixFile, PrefixBuffer);
}
void ClosePrefixFile() {
    ReleaseCataloguePair(PrefixEntry, PrefixFile, PrefixBuffer);
}
bool OpenOwnPrefixFile() {
    return OpenCataloguePair(OwnPrefixEntry, OwnPrefixFile, OwnPrefixBuffer);
}
void CloseOwnPrefixFile() {
    ReleaseCataloguePair(OwnPrefixEntry, OwnPrefixFile, OwnPrefixBuffer);
}
bool OpenSpecialPrefixFile() {
    return OpenCataloguePair(SpecialPrefixEntry, SpecialPrefixFile, SpecialPrefixBuffer);
}
void CloseSpecialPrefixFile() {
    ReleaseCataloguePair(SpecialPrefixEntry, SpecialPrefixFile, SpecialPrefixBuffer);
}
bool OpenUsCountyFile() {
    const bool fresh = UsCountyFile == nullptr;
    if (!OpenCataloguePair(UsCountyEntry, UsCountyFile, UsCountyBuffer)) return false;
    // The corrections are tried at each fresh open, not just once for the table, so a replaced
    // table that contains the old spellings is put right too.
    if (fresh) CorrectCounties();
    return true;
}
void CloseUsCountyFile() {
    ReleaseCataloguePair(UsCountyEntry, UsCountyFile, UsCountyBuffer);
}
bool OpenCallNoteFile() {
    return OpenCataloguePair(CallNoteEntry, CallNoteFile, CallNoteBuffer);
}
void CloseCallNoteFile() {
    ReleaseCataloguePair(CallNoteEntry, CallNoteFile, CallNoteBuffer);
}
bool OpenLogNoteFile() {
    return OpenCataloguePair(LogNoteEntry, LogNoteFile, LogNoteBuffer);
}
void CloseLogNoteFile() {
    ReleaseCataloguePair(LogNoteEntry, LogNoteFile, LogNoteBuffer);
}
bool OpenDokFile() {
    const bool fresh = DokFile == nullptr;
    if (!OpenCataloguePair(DokEntry, DokFile, DokBuffer)) return false;
    // The old DOK table is opened and closed again inside this call, so callers only ever have to
    // close the new one.
    if (fresh) ConvertOldDok();
    return true;
}
void CloseDokFile() {
    ReleaseCataloguePair(DokEntry, DokFile, DokBuffer);
}
bool OpenDokUpdateFile() {
    return OpenCataloguePair(DokUpdateEntry, DokUpdateFile, DokUpdateBuffer);
}
void CloseDokUpdateFile() {
    ReleaseCataloguePair(DokUpdateEntry, DokUpdateFile, DokUpdateBuffer);
}
bool OpenDok2File() {
    return OpenCataloguePair(Dok2Entry, Dok2File, Dok2Buffer);
}
void CloseDok2File() {
    ReleaseCataloguePair(Dok2Entry, Dok2File, Dok2Buffer);
}
bool OpenLdkFile() {
    return OpenCataloguePair(LdkEntry, LdkFile, LdkBuffer);
}
void CloseLdkFile() {
    ReleaseCataloguePair(LdkEntry, LdkFile, LdkBuffer);
}
bool OpenLdkUpdateFile() {
    return OpenCataloguePair(LdkUpdateEntry, LdkUpdateFile, LdkUpdateBuffer);
}
void CloseLdkUpdateFile() {
    ReleaseCataloguePair(LdkUpdateEntry, LdkUpdateFile, LdkUpdateBuffer);
}
bool OpenOldDokFile() {
    return OpenCataloguePair(OldDokEntry, OldDokFile, OldDokBuffer);
}
void CloseOldDokFile() {
    ReleaseCataloguePair(OldDokEntry, OldDokFile, OldDokBuffer);
}
bool OpenIotaFile() {
    const bool fresh = IotaFile == nullptr;
    if (!OpenCataloguePair(IotaEntry, IotaFile, IotaBuffer)) return false;
    if (fresh) ConvertOldIota();
    return true;
}
void CloseIotaFile() {
    ReleaseCataloguePair(IotaEntry, IotaFile, IotaBuffer);
}
bool OpenIotaUpdateFile() {
    return OpenCataloguePair(IotaUpdateEntry, IotaUpdateFile, IotaUpdateBuffer);
}
void CloseIotaUpdateFile() {
    ReleaseCataloguePair(IotaUpdateEntry, IotaUpdateFile, IotaUpdateBuffer);
}
bool OpenOldIotaFile() {
    return OpenCataloguePair(OldIotaEntry, OldIotaFile, OldIotaBuffer);
}
void CloseOldIotaFile() {
    ReleaseCataloguePair(OldIotaEntry, OldIotaFile, OldIotaBuffer);
}
bool OpenStatListFile() {
    const bool fresh = StatListFile == nullptr;
    if (!OpenCataloguePair(StatListEntry, StatListFile, StatListBuffer)) return false;
    // StatListBuffer has to be set by the open above, since the conversion copies straight into
    // it.
    if (fresh) ConvertOldStatLists();
    return true;
}
void CloseStatListFile() {
    ReleaseCataloguePair(StatListEntry, StatListFile, StatListBuffer);
}
bool OpenOldStatListFile() {
    return OpenCataloguePair(OldStatListEntry, OldStatListFile, OldStatListBuffer);
}
void CloseOldStatListFile() {
    ReleaseCataloguePair(OldStatListEntry, OldStatListFile, OldStatListBuffer);
}
bool OpenStatListTempFile() {
    return OpenCataloguePair(StatListTempEntry, StatListTempFile, StatListTempBuffer);
}
void CloseStatListTempFile() {
    ReleaseCataloguePair(StatListTempEntry, StatListTempFile, StatListTempBuffer);
}
bool OpenStatisticsFile() {
    // Each logbook has its own statistics table, named after its number, and an empty name means
    // that there is none to open. The number is read only here, so a change of
    // CurrentLogbookNumber does not by itself move an open pair to the other logbook.
    const std::string name = NumberedFileName("QVST", CurrentLogbookNumber);
    if (name.empty()) return false;
    return OpenCataloguePair(StatisticsEntry, StatisticsFile, StatisticsBuffer, name);
}
void CloseStatisticsFile() {
    ReleaseCataloguePair(StatisticsEntry, StatisticsFile, StatisticsBuffer);
}
bool OpenUsStateFile() {
    return OpenCataloguePair(UsStateEntry, UsStateFile, UsStateBuffer);
}
void CloseUsStateFile() {
    ReleaseCataloguePair(UsStateEntry, UsStateFile, UsStateBuffer);
}
bool OpenDxccAwardFile() {
    // Follows the current logbook as the statistics do. The temporary award table below has one
    // fixed name for all logbooks.
    const std::string name = NumberedFileName("DXCC", CurrentLogbookNumber);
    if (name.empty()) return false;
    return OpenCataloguePair(DxccAwardEntry, DxccAwardFile, DxccAwardBuffer, name);
}
void CloseDxccAwardFile() {
    ReleaseCataloguePair(DxccAwardEntry, DxccAwardFile, DxccAwardBuffer);
}
bool OpenDxccAwardTempFile() {
    return OpenCataloguePair(DxccAwardTempEntry, DxccAwardTempFile, DxccAwardTempBuffer);
}
void CloseDxccAwardTempFile() {
    ReleaseCataloguePair(DxccAwardTempEntry, DxccAwardTempFile, DxccAwardTempBuffer);
}
bool OpenMapPFile() {
    return OpenCataloguePair(MapPEntry, MapPFile, MapPBuffer);
}
void CloseMapPFile() {
    ReleaseCataloguePair(MapPEntry, MapPFile, MapPBuffer);
}
bool OpenMapPcFile() {
    return OpenCataloguePair(MapPcEntry, MapPcFile, MapPcBuffer);
}
void CloseMapPcFile() {
    ReleaseCataloguePair(MapPcEntry, MapPcFile, MapPcBuffer);
}
bool OpenMapPiFile() {
    return OpenCataloguePair(MapPiEntry, MapPiFile, MapPiBuffer);
}
void CloseMapPiFile() {
    ReleaseCataloguePair(MapPiEntry, MapPiFile, MapPiBuffer);
}
bool OpenMapPpFile() {
    return OpenCataloguePair(MapPpEntry, MapPpFile, MapPpBuffer);
}
void CloseMapPpFile() {
    ReleaseCataloguePair(MapPpEntry, MapPpFile, MapPpBuffer);
}
bool OpenMapPdFile() {
    return OpenCataloguePair(MapPdEntry, MapPdFile, MapPdBuffer);
}
void CloseMapPdFile() {
    ReleaseCataloguePair(MapPdEntry, MapPdFile, MapPdBuffer);
}
bool OpenFlagFile() {
    return OpenCataloguePair(FlagEntry, FlagFile, FlagBuffer);
}
void CloseFlagFile() {
    ReleaseCataloguePair(FlagEntry, FlagFile, FlagBuffer);
}
bool OpenSmallFlagFile() {
    return OpenCataloguePair(SmallFlagEntry, SmallFlagFile, SmallFlagBuffer);
}
void CloseSmallFlagFile() {
    ReleaseCataloguePair(SmallFlagEntry, SmallFlagFile, SmallFlagBuffer);
}
bool OpenFlagDFile() {
    return OpenCataloguePair(FlagDEntry, FlagDFile, FlagDBuffer);
}
void CloseFlagDFile() {
    ReleaseCataloguePair(FlagDEntry, FlagDFile, FlagDBuffer);
}
bool OpenWorldPlaceFile() {
    return OpenCataloguePair(WorldPlaceEntry, WorldPlaceFile, WorldPlaceBuffer);
}
void CloseWorldPlaceFile() {
    ReleaseCataloguePair(WorldPlaceEntry, WorldPlaceFile, WorldPlaceBuffer);
}
// The atlas tables have pointers of their own, so this table and the program's own place table can
// be open side by side.
bool OpenFnWorldPlaceFile() {
    return OpenCataloguePair(FnWorldPlaceEntry, FnWorldPlaceFile, FnWorldPlaceBuffer);
}
void CloseFnWorldPlaceFile() {
    ReleaseCataloguePair(FnWorldPlaceEntry, FnWorldPlaceFile, FnWorldPlaceBuffer);
}
bool OpenGermanPlaceFile() {
    return OpenCataloguePair(GermanPlaceEntry, GermanPlaceFile, GermanPlaceBuffer);
}
void CloseGermanPlaceFile() {
    ReleaseCataloguePair(GermanPlaceEntry, GermanPlaceFile, GermanPlaceBuffer);
}
bool OpenFnGermanPlaceFile() {
    return OpenCataloguePair(FnGermanPlaceEntry, FnGermanPlaceFile, FnGermanPlaceBuffer);
}
void CloseFnGermanPlaceFile() {
    ReleaseCataloguePair(FnGermanPlaceEntry, FnGermanPlaceFile, FnGermanPlaceBuffer);
}
bool OpenPrefixPositionFile() {
    return OpenCataloguePair(PrefixPositionEntry, PrefixPositionFile, PrefixPositionBuffer);
}
void ClosePrefixPositionFile() {
    ReleaseCataloguePair(PrefixPositionEntry, PrefixPositionFile, PrefixPositionBuffer);
}
bool OpenZoneFile() {
    return OpenCataloguePair(ZoneEntry, ZoneFile, ZoneBuffer);
}
void CloseZoneFile() {
    ReleaseCataloguePair(ZoneEntry, ZoneFile, ZoneBuffer);
}
bool OpenMapAFile() {
    return OpenCataloguePair(MapAEntry, MapAFile, MapABuffer);
}
void CloseMapAFile() {
    ReleaseCataloguePair(MapAEntry, MapAFile, MapABuffer);
}
bool OpenLighthouseFile() {
    return OpenCataloguePair(LighthouseEntry, LighthouseFile, LighthouseBuffer);
}
void CloseLighthouseFile() {
    ReleaseCataloguePair(LighthouseEntry, LighthouseFile, LighthouseBuffer);
}
bool OpenFnIotaMapFile() {
    return OpenCataloguePair(FnIotaMapEntry, FnIotaMapFile, FnIotaMapBuffer);
}
void CloseFnIotaMapFile() {
    ReleaseCataloguePair(FnIotaMapEntry, FnIotaMapFile, FnIotaMapBuffer);
}
bool OpenCountryInfoFile() {
    return OpenCataloguePair(CountryInfoEntry, CountryInfoFile, CountryInfoBuffer);
}
void CloseCountryInfoFile() {
    ReleaseCataloguePair(CountryInfoEntry, CountryInfoFile, CountryInfoBuffer);
}

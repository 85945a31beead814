// Keys of the settings and feature files.
#include "datafiles/keybuild.h"

#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/keyparts.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

namespace {

// Files keyed only by the record number at +4.
void RecordNumberKey(const void* record, int size, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, size).N(4);
}

// The contest QSO keys of "QVLK" (216 bytes) and of the earlier product's "ZLXK" (215 bytes, keys
// 1 to 18).
void ContestQsoKey(const TKeyRecord& r, uint16_t keyNr, std::string& key) {
    // Parses the call on demand, so the parsing cost falls on keys 2, 6 and 9 alone.
    auto home = [&] {
        std::string part;
        GetCallsignPart(r.Text(8), CallPartHome, part);
        return PadStr(part, 14);
    };
    // A byte of exactly 1 gives "1" and anything else a space, which keeps key 7 at one character.
    auto qsl = [&] { return std::string(r.Byte(115) == 1 ? "1" : " "); };
    // Joins two fields into one code. Byte 170 wins unless it is 0; then byte 171 steps in,
    // provided it is neither 0 nor a space. With 170 = 0 and 171 = 'A' the code is 'A'; with 170 =
    // 0 and 171 = ' ' it stays a zero byte.
    auto code = [&] {
        uint8_t m = r.Byte(170);
        const uint8_t alternative = r.Byte(171);
        if (m == 0 && alternative != 0 && alternative != ' ') m = alternative;
        return std::string(1, static_cast<char>(m));
    };
    // The second text follows the first without a gap, then the whole is cut and padded to 8.
    // "AB12" and "CDEFG" give "AB12CDEF", so a long first text can push the second out completely.
    auto key18 = [&] { return PadStr((r.Text(125) + r.Text(194)).substr(0, 8), 8); };
    const std::string dateTime = r.D(28) + r.T(32);
    switch (keyNr) {
    case 1:
        key = dateTime;
        break;
    case 2:
        key = home() + dateTime;
        break;
    case 3:
        key = r.P(21, 6) + dateTime;
        break;
    case 4:
        key = r.N(4);
        break;
    case 5:
        key = r.P(77, 6);
        break;
    case 6:
        key = home();
        break;
    case 7:
        key = qsl();
        break;
    case 8:
        // Keys 8 to 12, 14, 15, 17, 21 to 23 and 25 start with the character at 132, so a search
        // can stay within one value of it.
        key = r.C(132) + r.N(160);
        break;
    case 9:
        key = r.C(132) + home() + r.P(36, 6);
        break;
    case 10:
        key = r.C(132) + r.P(77, 6);
        break;
    case 11:
        key = r.C(132) + r.NDown(133);
        break;
    case 12:
        // Same fields as key 8, but the number goes through NDown instead of N.
        key = r.C(132) + r.NDown(160);
        break;
    case 13:
        key = r.N(166);
        break;
    case 14:
        key = r.C(132) + r.C(170);
        break;
    case 15:
        key = r.C(132) + r.C(171);
        break;
    case 16:
        key = r.C(170) + r.C(171);
        break;
    case 17:
        // Key 17 uses the merged code, while keys 14 and 15 show bytes 170 and 171 separately.
        key = r.C(132) + code();
        break;
    case 18:
        key = key18();
        break;
    case 19:
        key = r.P(153, 6);
        break;
    case 20:
        key = r.P(140, 6);
        break;
    case 21:
        key = r.C(132) + key18();
        break;
    case 22:
        key = r.C(132) + r.P(70, 6);
        break;
    case 23:
        key = r.C(132) + r.P(21, 6);
        break;
    case 24:
        // The mode class comes first, so the descending order by the word at 213 applies within
        // one class, not over the whole file.
        key = std::string(1, ModeToModeClass(r.Text(36))) + DescendingKey5(static_cast<int32_t>(r.Word(213)));
        break;
    case 25:
        key = r.C(132) + r.P(116, 2);
        break;
    case 26:
        key = r.P(116, 2);
        break;
    default:
        break;
    }
}

} // namespace

void SetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 3530, keyNr, key);
}

void Setup2KeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 50408, keyNr, key);
}

// Keys 2 to 4, 6, 8 and 9 are a single character followed by the record number. Spots with the
// same character therefore keep the order of their record numbers. Key 7 has no such ending.
void ClusterSpotKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 163);
    switch (keyNr) {
    case 1:
        key = r.N(4);
        break;
    case 2:
        key = r.C(150) + r.N(4);
        break;
    case 3:
        key = r.C(8) + r.N(4);
        break;
    case 4:
        key = r.C(102) + r.N(4);
        break;
    case 5:
        key = r.P(103, 14) + r.D(90) + r.T(98);
        break;
    case 6:
        key = r.C(115) + r.N(4);
        break;
    case 7:
        key = r.C(139);
        break;
    case 8:
        key = r.C(140) + r.N(4);
        break;
    case 9:
        key = r.C(153) + r.N(4);
        break;
    default:
        break;
    }
}

// Keys 2 to 4 lead with a text field and end in the part from 35, which orders the entries that
// share the text. Key 1 adds the part from 39 for a finer order.
void ClusterDxInfoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 111);
    switch (keyNr) {
    case 1:
        key = r.D(35) + r.T(39);
        break;
    case 2:
        key = r.P(43, 14) + r.D(35);
        break;
    case 3:
        key = r.P(73, 6) + r.D(35);
        break;
    case 4:
        key = r.P(66, 6) + r.D(35);
        break;
    case 5:
        key = r.C(100);
        break;
    default:
        break;
    }
}

void ClusterWwvKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 125);
    if (keyNr == 1) key = r.D(85) + r.T(89);
    if (keyNr == 2) key = r.C(114);
}

void ClusterSetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 4874, keyNr, key);
}

void SatelliteKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 419);
    if (keyNr == 1) key = r.UP(4, 30);
    if (keyNr == 2) key = r.C(143);
}

void StationKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 1286).UP(4, 2);
}

void OldStationKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    // The text is cut to five characters before the upper-casing and is not padded afterwards, so
    // a short name gives a short key.
    if (keyNr == 1) key = UpperCaseDe(TKeyRecord(record, 58).Text(4).substr(0, 5));
}

// Keys 1 and 2 group by the character at 191. Key 5 is key 1 without that character, for a walk by
// name over the whole catalogue.
void ContestCatalogueKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 379);
    switch (keyNr) {
    case 1:
        key = r.C(191) + r.P(24, 25);
        break;
    case 2:
        key = r.C(191) + r.D(8);
        break;
    case 3:
        key = r.N(4);
        break;
    case 4:
        key = r.C(190);
        break;
    case 5:
        key = r.P(24, 25);
        break;
    default:
        break;
    }
}

void ContestConfigKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 11608, keyNr, key);
}

// Gives access to the full set of 26 keys. The 216 here must match the current layout, while
// OldContestQsoKeyBuilder passes 215.
void ContestQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    ContestQsoKey(TKeyRecord(record, 216), keyNr, key);
}

// The record has the length of the contest QSO record, but it is found by record number alone,
// which is key 4 there and key 1 here.
void ContestTempQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 216, keyNr, key);
}

void OldContestQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    // Later key numbers leave key untouched. The 18 keys share their offsets with the current
    // file, so moving a field in ContestQsoKey changes the keys of both.
    if (keyNr <= 18) ContestQsoKey(TKeyRecord(record, 215), keyNr, key);
}

void ContestCallKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 46).P(4, 14);
}

void OldLogbookListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 590);
    if (keyNr == 1) key = r.N(4);
    if (keyNr == 2) key = r.UP(8, 30);
}

void LexiconKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 616);
    if (keyNr == 1) key = r.UP(43, 20);
    // Key 2 ends with the text that forms key 1, so entries sharing the field at 12 are sorted by
    // it.
    if (keyNr == 2) key = r.UP(12, 10) + r.UP(43, 20);
    if (keyNr == 3) key = r.N(4);
}

void StatTempKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 23).UP(4, 8);
}

void LogPresetKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 1585).UP(299, 30);
}

void LogCheckSettingsKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    // The text starts at 5 here, not at 4 as in most other records.
    if (keyNr == 1) key = TKeyRecord(record, 1510).P(5, 20);
}

void RoundKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 855);
    switch (keyNr) {
    case 1:
        key = r.P(8, 14);
        break;
    case 2:
        // The part from 27 goes before the one from 23, against their order in the record.
        // Swapping them would change the sort order of the file.
        key = r.D(27) + r.T(23) + r.P(8, 14);
        break;
    case 3:
        key = r.P(31, 20);
        break;
    case 4:
        key = r.N(4);
        break;
    default:
        break;
    }
}

// Keys 1, 2 and 4 arrange the same numbers in different ways: key 1 takes 4, 8, 12, key 2 drops
// the first, and key 4 takes 4, 12, 8. Key 4 thus walks the records of one number at 4 by the
// value at 12 first.
void QslImageKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 30429);
    switch (keyNr) {
    case 1:
        key = r.N(4) + r.N(8) + r.Nb(12);
        break;
    case 2:
        key = r.N(8) + r.Nb(12);
        break;
    case 3:
        key = r.UP(17, 30) + r.Nb(12);
        break;
    case 4:
        key = r.N(4) + r.Nb(12) + r.N(8);
        break;
    case 5:
        key = r.UP(68, 20);
        break;
    default:
        break;
    }
}

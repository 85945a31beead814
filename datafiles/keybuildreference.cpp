// Keys of the reference and map files.
#include "datafiles/keybuild.h"

#include "datafiles/keyparts.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

#include <cstring>

// Reads one tagged field of a call list or call data record. It starts as null and has to be set
// before keys with tagged parts are built. Until then those parts come from an empty text, so
// different records get equal values there and searches by them cannot tell the records apart.
std::string (*TaggedFieldGetHook)(const TCallListRecord& record, uint8_t tag) = nullptr;

namespace {

void RecordNumberKey(const void* record, int size, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, size).N(4);
}

// Maps and country information are keyed by the number at +8, not by the record number.
void NumberAt8Key(const void* record, int size, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, size).N(8);
}

// A right-aligned key of n characters. A longer text (a damaged length byte) keeps its last n: a key
// longer than declared would stop the file.
std::string RightAligned(const std::string& text, int n) {
    const std::string key = PadLeft(text, n);
    // The cut counts from the end: for n = 4 and a text of 6 characters, substr(2) keeps the last
    // 4. Shorter texts come back as PadLeft made them.
    return key.size() > static_cast<size_t>(n) ? key.substr(key.size() - static_cast<size_t>(n)) : key;
}

// Brings a tagged field to key width n. With no hook set, the empty text is padded in its place,
// so the builders can be called before the reader is installed.
std::string Tagged(const TCallListRecord& record, uint8_t tag, int n) {
    return PadStr(TaggedFieldGetHook ? TaggedFieldGetHook(record, tag) : std::string(), n);
}

// Shared by the current and the old call list. Key numbers and tags do not run in step: keys 2 to
// 7 use tags 1 to 6, while keys 8 to 14 use the tag equal to the key number. Tag 7 has no key
// here.
void CallListKey(const TCallListRecord& record, uint16_t keyNr, std::string& key) {
    // This view covers the fixed part alone. The tagged fields behind it are reached through the
    // hook, which gets the whole record.
    const TKeyRecord r(&record, CallListFixedLength);
    switch (keyNr) {
    case 1:
        key = r.P(4, 10);
        break;
    case 2:
        key = Tagged(record, 1, 6);
        break;
    case 3:
        key = Tagged(record, 2, 6);
        break;
    case 4:
        key = Tagged(record, 3, 10);
        break;
    case 5:
        key = Tagged(record, 4, 20);
        break;
    case 6:
        // Aligned to the right, unlike the other tagged keys, so that the last digits of short and
        // long numbers stand in the same column and numbers of different length compare by size.
        key = RightAligned(TaggedFieldGetHook ? TaggedFieldGetHook(record, 5) : std::string(), 4);
        break;
    case 7:
        // The ten characters from 4 follow the tagged field, so records with the same tag 6 are
        // ordered by the text that forms key 1.
        key = Tagged(record, 6, 8) + r.P(4, 10);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        // Tags 8 to 14 fit in eight bits, so the cast loses nothing.
        key = Tagged(record, static_cast<uint8_t>(keyNr), 6);
        break;
    default:
        break;
    }
}

// The 98-format style flag in front of key 10: '*' 2, 'J' and above 1, else 0 (raw bytes).
std::string PrefixClassByte(const TKeyRecord& r) {
    const uint8_t c = r.Byte(179);
    // '*' needs its own test because its code lies below 'J' and would otherwise give 0. 'K' gives
    // 1 and 'A' gives 0. The result may be a zero byte, so the key must be handled by its length,
    // not as zero-terminated text.
    return std::string(1, static_cast<char>(c == '*' ? 2 : c >= 'J' ? 1 : 0));
}

// Serves both prefix files. The prefix closes keys 2, 4 to 8 and 10, where it separates records
// that share the leading field. Keys 9 and 11 to 14 do without it, so many records may have the
// same value there.
void PrefixKey(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 181);
    const std::string prefix = r.P(4, 6);
    switch (keyNr) {
    case 1:
        key = prefix;
        break;
    case 2:
        key = r.P(11, 6) + prefix;
        break;
    case 3:
        key = prefix + r.P(18, 3);
        break;
    case 4:
        key = r.P(22, 2) + prefix;
        break;
    case 5:
        key = r.P(25, 2) + prefix;
        break;
    case 6:
        key = r.P(28, 2) + prefix;
        break;
    case 7:
        key = r.UP(31, 30) + prefix;
        break;
    case 8:
        key = r.P(62, 8) + prefix;
        break;
    case 9:
        key = r.P(172, 6);
        break;
    case 10:
        key = PrefixClassByte(r) + prefix;
        break;
    case 11:
        key = r.P(110, 6);
        break;
    case 12:
        key = r.P(96, 6);
        break;
    case 13:
        // The one key here built from a binary number: the short at 108 goes through LongToKey5
        // instead of being taken as text.
        key = LongToKey5(r.Short(108));
        break;
    case 14:
        // Uses position 179 like key 10, but without the mapping to 0, 1 and 2 in PrefixClassByte.
        key = r.C(179) + r.P(11, 6);
        break;
    default:
        break;
    }
}

} // namespace

// The record must be a complete TCallListRecord, not just its fixed part, because the tagged
// reader receives it by reference.
void CallListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    CallListKey(*static_cast<const TCallListRecord*>(record), keyNr, key);
}

void OldCallListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    // Key 14 exists in the current call list alone. Leaving here also spares the copy for numbers
    // that build nothing.
    if (keyNr > 13) return;
    // The old records have no tagged part: read them in a full-size copy, so that the tagged
    // reader stays inside the buffer whatever bytes it finds.
    TCallListRecord copy{};
    // The caller must supply at least 333 readable bytes. What lies behind them in the copy stays
    // as copy{} set it up, so no leftover stack content can reach a key.
    std::memcpy(&copy, record, 333);
    CallListKey(copy, keyNr, key);
}

// Works like CallListKey but with other tags and widths: keys 2 to 5 use tags 1 to 4, keys 6 and 7
// use the tag of their own number, and tag 5 has no key. As with the call list, the whole record
// must be present for the tagged reader.
void CallDataKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TCallDataRecord& data = *static_cast<const TCallDataRecord*>(record);
    const TKeyRecord r(record, CallListFixedLength);
    switch (keyNr) {
    case 1:
        key = r.P(4, 10);
        break;
    case 2:
        key = Tagged(data, 1, 5);
        break;
    case 3:
        key = Tagged(data, 2, 5);
        break;
    case 4:
        key = Tagged(data, 3, 10);
        break;
    case 5:
        key = Tagged(data, 4, 1);
        break;
    case 6:
        // Tag 6 with five characters, where the call list takes tag 5 with four. The two builders
        // cannot share this case.
        key = RightAligned(TaggedFieldGetHook ? TaggedFieldGetHook(data, 6) : std::string(), 5);
        break;
    case 7:
        key = Tagged(data, 7, 3);
        break;
    default:
        // Keys 8 to 14 map to tags 15 to 21: 8 + 7 = 15 and 14 + 7 = 21. The range test keeps 0
        // and numbers above 14 from asking for a tag.
        if (keyNr >= 8 && keyNr <= 14) key = Tagged(data, static_cast<uint8_t>(keyNr + 7), 10);
        break;
    }
}

// Builds the same value as key 1 of CallDataKeyBuilder, so an update record can be matched to its
// call data record by key.
void CallDataUpdateKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, CallListFixedLength).P(4, 10);
}

// Gives keys 1 to 7 the meaning they have in CallDataKeyBuilder, but from fixed positions in a
// 71-byte record. It needs no hook.
void OldCallDataKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 71);
    switch (keyNr) {
    case 1:
        key = r.P(4, 10);
        break;
    case 2:
        key = r.P(15, 5);
        break;
    case 3:
        key = r.P(21, 5);
        break;
    case 4:
        key = r.P(27, 10);
        break;
    case 5:
        key = r.C(37);
        break;
    case 6:
        // The text length comes from the record, so this goes through RightAligned, which holds
        // the key to 5 characters even if that length is damaged.
        key = RightAligned(r.Text(59), 5);
        break;
    case 7:
        key = r.P(65, 3);
        break;
    default:
        break;
    }
}

void OldCallData2KeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 345).P(4, 10);
}

void PrefixKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    PrefixKey(record, keyNr, key);
}

// Shares the 181-byte layout with PrefixKeyBuilder but stops at key 12, so 13 and 14 leave key
// untouched.
void OwnPrefixKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr <= 12) PrefixKey(record, keyNr, key);
}

void UsCountyKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 40);
    // substr(0, 2) caps the first part at two characters and accepts an empty text. The county
    // name follows, so counties are grouped by that part.
    if (keyNr == 1) key = r.Text(4).substr(0, 2) + r.P(7, 9);
    if (keyNr == 2) key = r.P(7, 25);
    if (keyNr == 3) key = r.P(33, 6);
}

void CallNoteKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 298).P(4, 10);
}

void LogNoteKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 314);
    // Key 1 is key 2 with the number at 4 in front: key 1 finds notes within one such number, key
    // 2 across them.
    if (keyNr == 1) key = r.N(4) + r.P(8, 14) + r.D(23) + r.T(27);
    if (keyNr == 2) key = r.P(8, 14) + r.D(23) + r.T(27);
}

void DokKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 624);
    switch (keyNr) {
    case 1:
        key = r.P(4, 8);
        break;
    case 2:
        key = r.P(15, 10);
        break;
    case 3:
        // Keys 3 and 4 repeat keys 1 and 2 behind the six characters from 551, which groups the
        // same orders by that field.
        key = r.P(551, 6) + r.P(4, 8);
        break;
    case 4:
        key = r.P(551, 6) + r.P(15, 10);
        break;
    default:
        break;
    }
}

// Key 1 matches that of DokKeyBuilder, taken from a shorter record.
void OldDokKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 53).P(4, 8);
}

void IotaKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 587);
    if (keyNr == 1) key = r.P(4, 6);
    if (keyNr == 2) key = r.P(25, 15);
}

// Same two keys as IotaKeyBuilder, but the second field sits at 11 here and at 25 there.
void OldIotaKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 42);
    if (keyNr == 1) key = r.P(4, 6);
    if (keyNr == 2) key = r.P(11, 15);
}

void StatListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 574);
    if (keyNr == 1) key = r.C(55) + r.UP(4, 20);
}

// The offsets are those of StatListKeyBuilder; the record length alone differs, 194 against 574.
void OldStatListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 194);
    if (keyNr == 1) key = r.C(55) + r.UP(4, 20);
}

void StatListTempKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 277).P(4, 8);
}

// The six keys begin with c. Keys 4 to 6 are keys 1 to 3 with s inserted after it: key 1 is c, e,
// m, b and key 4 is c, s, e, m, b. Keep the pairs in step when an order changes.
void StatisticsKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 40);
    const std::string c = r.C(29), m = r.C(20), b = r.C(21), e = r.P(30, 8), s = r.P(22, 6);
    switch (keyNr) {
    case 1:
        key = c + e + m + b;
        break;
    case 2:
        key = c + e + b + m;
        break;
    case 3:
        key = c + m + b + e;
        break;
    case 4:
        key = c + s + e + m + b;
        break;
    case 5:
        key = c + s + e + b + m;
        break;
    case 6:
        key = c + s + m + b + e;
        break;
    default:
        break;
    }
}

void UsStateKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 33);
    if (keyNr == 1) key = r.Text(4).substr(0, 2);
    if (keyNr == 2) key = r.P(7, 15);
}

// Keys 1 and 3 to 7 are the six possible orders of p, b and g, so a search can start from any one
// or two of them. Key 2 is key 1 with j in front.
void DxccAwardKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 138);
    // A value above 0 at 53 gives "J"; zero and negative values give "N". Since 'J' sorts before
    // 'N', an ascending walk of key 2 meets the positive ones first.
    const std::string j = r.Long(53) > 0 ? "J" : "N", g = r.C(80), b = r.C(81), p = r.P(4, 6);
    switch (keyNr) {
    case 1:
        key = p + b + g;
        break;
    case 2:
        key = j + p + b + g;
        break;
    case 3:
        key = p + g + b;
        break;
    case 4:
        key = b + g + p;
        break;
    case 5:
        key = g + b + p;
        break;
    case 6:
        key = b + p + g;
        break;
    case 7:
        key = g + p + b;
        break;
    default:
        break;
    }
}

void DxccAwardTempKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 59);
    if (keyNr == 1) key = r.C(11) + r.P(4, 6);
}

void MapPKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 256);
    if (keyNr == 1) key = r.N(8);
    // Key 2 groups the maps by the number at 13 and orders them by their own number at 8 within
    // it.
    if (keyNr == 2) key = r.N(13) + r.N(8);
}

void MapPcKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    NumberAt8Key(record, 256, keyNr, key);
}

void MapPiKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    NumberAt8Key(record, 256, keyNr, key);
}

// Same key as the two builders above, from records of 192 instead of 256 bytes.
void MapPpKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    NumberAt8Key(record, 192, keyNr, key);
}

void MapPdKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    NumberAt8Key(record, 192, keyNr, key);
}

void FlagKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 1624, keyNr, key);
}

void FlagDKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 120, keyNr, key);
}

void WorldPlaceKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 282, keyNr, key);
}

// Length and key equal those of WorldPlaceKeyBuilder, so both place files can hold records of one
// layout.
void GermanPlaceKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 282, keyNr, key);
}

void FnGermanPlaceKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 109, keyNr, key);
}

void PrefixPositionKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 59, keyNr, key);
}

void ZoneKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 45);
    if (keyNr == 1) key = r.N(4);
    // The cut applies to the joined text, so the part from 8 uses up some of the four characters.
    // Shorter results are not padded.
    if (keyNr == 2) key = (r.C(8) + r.Text(9)).substr(0, 4);
}

void MapAKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 509, keyNr, key);
}

void LighthouseKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 231);
    switch (keyNr) {
    case 1:
        key = r.N(4);
        break;
    case 2:
        key = r.P(12, 6);
        break;
    case 3:
        key = r.P(30, 15);
        break;
    case 4:
        key = r.P(81, 6);
        break;
    default:
        break;
    }
}

void FnIotaMapKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 63).P(4, 6);
}

// Passing the number at 8 makes a lookup go by that number; the record number at 4 has no key in
// this file.
void CountryInfoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    NumberAt8Key(record, 1007, keyNr, key);
}

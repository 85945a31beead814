/*
 * Turns a QSO record into tagged values and back, and derives text keys from it. The table
 * TagFields links each tag to the kind, offset and room of a field; EncodeQso walks it in a fixed
 * order, while DecodeQso follows the order found in the block. Empty or unset values are mostly
 * left out, and decoding restores them by setting the defaults first, so both sides must agree on
 * those defaults. TOwnedQso holds the long texts until MoveTo hands them on.
 */
#include "logapi/qso.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// The offset 21 leaves the double StartTime unaligned, so field values have to be copied with
// memcpy or byte by byte, not through a typed pointer.
static_assert(offsetof(TQSO, StartTime) == 21 && offsetof(TQSO, Frequency) == 578);
static_assert(offsetof(TQSO, Dok) == 906 && offsetof(TQSO, QslSent) == 1968);
static_assert(offsetof(TQSO, Comment) == 2482);
static_assert(offsetof(TQSO, ExtraText1) == 2482 + 3 * sizeof(char*));
static_assert(offsetof(TQSO, Continent) + 3 == sizeof(TQSO));
static_assert(sizeof(long double) >= 10, "extended values are handled as x87 long double");

namespace {

// The kind settles the form in the block as well as in the record, and the two can differ: a Flag
// is one byte in the record but 16 bits in the block.
enum class TKind { Short, Date, Extended, Char, Long, Word, Byte, Retired, Flag };

struct TTagField {
    uint8_t Tag;
    TKind Kind;
    size_t Offset;
    size_t Room; // characters of a short text
};

#define QSO_FIELD(tag, kind, field, room)                                                                    \
    { tag, TKind::kind, offsetof(TQSO, field), room }
// A field's index is its tag less one, which is how EncodeQso and DecodeQso find it. The retired
// tag 33 keeps its row so that tag 34 stays at index 33.
constexpr TTagField TagFields[] = {
    QSO_FIELD(1, Short, Call, 20),
    QSO_FIELD(2, Date, StartTime, 0),
    QSO_FIELD(3, Date, EndTime, 0),
    QSO_FIELD(4, Short, RstSent, 10),
    QSO_FIELD(5, Short, RstRcvd, 10),
    QSO_FIELD(6, Short, Name, 255),
    QSO_FIELD(7, Short, Qth, 255),
    QSO_FIELD(8, Short, Locator, 6),
    QSO_FIELD(9, Extended, Frequency, 0),
    QSO_FIELD(10, Extended, FrequencyRx, 0),
    QSO_FIELD(11, Short, Mode, 30),
    QSO_FIELD(12, Short, QslVia, 20),
    QSO_FIELD(13, Short, Satellite, 255),
    QSO_FIELD(14, Short, Dok, 16),
    QSO_FIELD(15, Short, Dig, 255),
    QSO_FIELD(16, Short, Agcw, 255),
    QSO_FIELD(17, Short, Mf, 255),
    QSO_FIELD(18, Short, Iota, 255),
    QSO_FIELD(19, Short, ExCall, 20),
    QSO_FIELD(20, Char, QslSent, 0),
    QSO_FIELD(21, Char, QslRcvd, 0),
    QSO_FIELD(22, Short, State, 255),
    QSO_FIELD(23, Short, County, 255),
    QSO_FIELD(24, Long, Comment, 0),
    QSO_FIELD(25, Long, Comment2, 0),
    QSO_FIELD(26, Long, CallComment, 0),
    QSO_FIELD(27, Short, ExtraText1, 20),
    QSO_FIELD(28, Short, OwnGrid, 6),
    QSO_FIELD(29, Short, ExtraText2, 255),
    QSO_FIELD(30, Short, OwnAntenna, 255),
    QSO_FIELD(31, Short, TxPower, 255),
    QSO_FIELD(32, Word, DxccNumber, 0),
    {33, TKind::Retired, 0, 0},
    QSO_FIELD(34, Byte, StatColumn, 0),
    QSO_FIELD(35, Short, CallKey, 6),
    QSO_FIELD(36, Byte, ItuZone, 0),
    QSO_FIELD(37, Byte, CqZone, 0),
    QSO_FIELD(38, Short, Continent, 2),
    QSO_FIELD(39, Flag, ExtraFlag, 0),
    QSO_FIELD(40, Byte, ExtraByte, 0),
};
#undef QSO_FIELD
static_assert(sizeof(TagFields) / sizeof(TagFields[0]) == 40);

constexpr bool TagsInOrder() {
    for (size_t i = 0; i < 40; ++i)
        if (TagFields[i].Tag != i + 1) return false;
    return true;
}
static_assert(TagsInOrder());

// The order in which the fields are written.
constexpr uint8_t EncodeOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                   27, 28, 29, 30, 31, 32, 36, 37, 38, 35, 34, 40, 39};

// -1 as an x87 extended value.
constexpr uint8_t MinusOneExtended[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF};

uint8_t* FieldPtr(TQSO& qso, const TTagField& f) {
    return reinterpret_cast<uint8_t*>(&qso) + f.Offset;
}
const uint8_t* FieldPtr(const TQSO& qso, const TTagField& f) {
    return reinterpret_cast<const uint8_t*>(&qso) + f.Offset;
}

// Memory comes from malloc because TOwnedQso::Clear releases it with free. An empty text gives a
// null pointer, which LongText turns back into an empty string.
char* CopyLongText(const std::string& text) {
    if (text.empty()) return nullptr;
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

void EncodeField(TMemBlock& block, const TQSO& qso, const TTagField& f) {
    const uint8_t* p = FieldPtr(qso, f);
    switch (f.Kind) {
    case TKind::Short: {
        std::string s = ShortText(p, f.Room);
        if (s.empty()) return;
        block.AppendByte(f.Tag);
        block.AppendShortStr(s);
        return;
    }
    case TKind::Date: {
        double v;
        std::memcpy(&v, p, 8);
        // Only exactly -1 is left out; 0 is a real date, 30 December 1899, and is written.
        if (v == -1.0) return;
        block.AppendByte(f.Tag);
        block.AppendDouble(v);
        return;
    }
    case TKind::Extended:
        if (std::memcmp(p, MinusOneExtended, 10) == 0) return;
        block.AppendByte(f.Tag);
        block.Append(p, 10);
        return;
    case TKind::Char:
        block.AppendByte(f.Tag);
        block.AppendByte(*p);
        return;
    case TKind::Long: {
        char* text;
        std::memcpy(&text, p, sizeof text);
        std::string s = LongText(text);
        // The length is tested before the tag is appended, so a failure here leaves no tag without
        // its value in the block.
        if (s.size() > 65535)
            ZalixFail("Bereichs\xFC"
                      "berpr\xFC"
                      "fung: Text l\xE4nger als 65535 Zeichen");
        if (s.empty()) return;
        block.AppendByte(f.Tag);
        block.AppendLongStr(s);
        return;
    }
    case TKind::Word:
        block.AppendByte(f.Tag);
        block.AppendWord(GetUInt16(p));
        return;
    case TKind::Byte:
        // ExtraByte is written only when set; the others always.
        if (f.Tag == 40 && *p == 0) return;
        block.AppendByte(f.Tag);
        block.AppendByte(*p);
        return;
    case TKind::Flag:
        if (*p == 0) return;
        block.AppendByte(f.Tag);
        block.AppendWord(1);
        return;
    case TKind::Retired:
        return;
    }
}

// Expects Position just behind the tag and must consume the whole value, because DecodeQso takes
// the next byte as a tag. A short text longer than its field is therefore read in full and cut
// only by SetShortText.
void DecodeField(TMemBlock& block, TOwnedQso& owned, const TTagField& f) {
    uint8_t* p = FieldPtr(owned.Q, f);
    switch (f.Kind) {
    case TKind::Short:
        SetShortText(p, f.Room, block.ReadShortStr());
        return;
    case TKind::Date: {
        double v = block.ReadDouble();
        std::memcpy(p, &v, 8);
        return;
    }
    case TKind::Extended:
        block.ReadRaw(p, 10);
        return;
    case TKind::Char:
    case TKind::Byte:
        *p = block.ReadByte();
        return;
    case TKind::Long: {
        std::string s = block.ReadLongStr();
        // A repeated tag replaces the text it brought before.
        char* text;
        std::memcpy(&text, p, sizeof text);
        std::free(text);
        text = nullptr;
        // The null pointer is stored before the copy is made: if CopyLongText throws, Clear would
        // otherwise free the old text a second time.
        std::memcpy(p, &text, sizeof text);
        text = CopyLongText(s);
        std::memcpy(p, &text, sizeof text);
        return;
    }
    case TKind::Word:
        PutUInt16(p, block.ReadWord());
        return;
    case TKind::Flag:
        *p = block.ReadWord() & 1;
        return;
    case TKind::Retired:
        // The row of tag 33 has offset 0, the start of the record, so the value is read to move
        // Position on and is not stored.
        block.ReadWord();
        return;
    }
}

} // namespace

void SetQsoDefault(TQSO& qso) {
    std::memset(&qso, 0, sizeof qso);
    qso.Comment = nullptr;
    qso.Comment2 = nullptr;
    qso.CallComment = nullptr;
    qso.StartTime = -1;
    qso.EndTime = -1;
    std::memcpy(qso.Frequency.Bytes, MinusOneExtended, 10);
    std::memcpy(qso.FrequencyRx.Bytes, MinusOneExtended, 10);
    qso.QslSent = ' ';
    qso.QslRcvd = ' ';
    qso.ExtraFlag = 0;
}

void TOwnedQso::Clear() {
    std::free(Q.Comment);
    std::free(Q.Comment2);
    std::free(Q.CallComment);
    SetQsoDefault(Q);
}

// The bytes are copied, pointers included, so out now owns the texts. SetQsoDefault then drops the
// pointers from Q; Clear would free memory that out still uses.
void TOwnedQso::MoveTo(TQSO& out) {
    std::memcpy(&out, &Q, sizeof Q);
    SetQsoDefault(Q);
}

bool IsConfirmed(const TQSO& qso) {
    char c = qso.QslRcvd;
    return c == 'J' || c == 'j' || c == 'Y' || c == 'y';
}

std::string ShortText(const unsigned char* field, size_t room) {
    // The length byte cannot lead beyond the field: 30 in a field with room for 20 gives 20
    // characters.
    size_t n = field[0] > room ? room : field[0];
    return std::string(reinterpret_cast<const char*>(field + 1), n);
}

void SetShortText(unsigned char* field, size_t room, const std::string& text) {
    size_t n = text.size() > room ? room : text.size();
    // Clearing all room + 1 bytes removes the rest of a longer earlier text. The largest room in
    // TagFields is 255, so the count fits the length byte.
    std::memset(field, 0, room + 1);
    field[0] = uint8_t(n);
    std::memcpy(field + 1, text.data(), n);
}

std::string LongText(const char* text) {
    return text ? std::string(text) : std::string();
}

TMemBlock EncodeQso(const TQSO& qso) {
    TMemBlock block;
    for (uint8_t tag : EncodeOrder)
        EncodeField(block, qso, TagFields[tag - 1]);
    return block;
}

// If a read fails midway, the fields decoded so far stay in qso, and its destructor still releases
// their texts.
void DecodeQso(TMemBlock& block, TOwnedQso& qso) {
    qso.Clear();
    block.Position = 0;
    while (block.Position < block.Size()) {
        uint8_t tag = block.ReadByte();
        if (tag == 0) break;
        if (tag > 40) continue; // carries no value
        DecodeField(block, qso, TagFields[tag - 1]);
    }
}

namespace {

// Day numbers of 1 January 0001 and 1 January 10000; NaN fails as well.
void CheckDateTime(double t) {
    if (!(t >= -693593.0 && t < 2958466.0)) ZalixFail("Ung\xFCltiges Datum");
}

} // namespace

void CheckQsoTimes(const TQSO& qso) {
    CheckDateTime(qso.StartTime);
    CheckDateTime(qso.EndTime);
}

std::string DateKey(const TQSO& qso) {
    double t = qso.StartTime;
    CheckDateTime(t);
    double dayPart = std::trunc(t);
    // The fraction counts forward from midnight even for negative days, hence fabs: -1.25 is 06:00
    // on 29 December 1899.
    long long ms = (long long)std::nearbyint(std::fabs(t - dayPart) * 86400000.0);
    if (ms > 86399999) ms = 86399999; // a fraction rounding up to midnight keeps its day
    // Days from 1 March of year 0 (proleptic Gregorian), counted from 30 December 1899.
    long long z = (long long)dayPart - 25569 + 719468;
    // The date is worked out in blocks of 400 years with 146097 days each. Years begin in March,
    // which puts the leap day last, and mp counts months from March. For t = 25569.5, z is 719468,
    // era 4, doe 135080, yoe 369, doy 306 and mp 10, giving d 1, m 1 and year 1969 raised to 1970:
    // the key is 19700101120000.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    long long secs = ms / 1000;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04lld%02lld%02lld%02lld%02lld%02lld", y, m, d, secs / 3600,
                  secs / 60 % 60, secs % 60);
    return buf;
}

std::string CallKey(const TQSO& qso) {
    std::string s = ShortText(qso.CallKey, 6);
    size_t b = 0, e = s.size();
    // Without the cast, a byte such as 0xE4 would be negative where char is signed and would be
    // trimmed like a blank.
    while (b < e && uint8_t(s[b]) <= ' ')
        ++b;
    while (e > b && uint8_t(s[e - 1]) <= ' ')
        --e;
    s = s.substr(b, e - b);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

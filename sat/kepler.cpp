/*
 * Reads orbital elements from text files, checks them and writes them to the satellite table.
 * ImportKeplerFile drives a run: it normalises the line ends, splits the file into lines, then
 * either slides a three-line window over them (two-line sets) or gathers keyed lines until the
 * next name (AMSAT). Both routes fill a TKeplerElementTexts and hand it to StoreKeplerSet, which
 * validates it and writes the record through the shared SatelliteBuffer, so the table has to be
 * open by then. The functions at the end judge stored elements against today's date and word the
 * hints.
 */
#include "sat/kepler.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/dialogs.h"
#include "sat/orbit.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Limits adding only; a satellite already in the table can still be updated when it is full.
constexpr int32_t MaxSatellites = 2000;
constexpr size_t MaxLineLength = 255;

// The index is the element's number in TKeplerElementTexts. Entry 0 must stay out of the search,
// because find() matches an empty text in every line. The keys are upper case and end in a blank,
// so a line has to be upper-cased first.
const char* const AmsatKeys[15] = {"",
                                   "SATELLITE: ",
                                   "EPOCH TIME: ",
                                   "INCLINATION: ",
                                   "RA OF NODE: ",
                                   "ECCENTRICITY: ",
                                   "ARG OF PERIGEE: ",
                                   "MEAN ANOMALY: ",
                                   "MEAN MOTION: ",
                                   "DECAY RATE: ",
                                   "EPOCH REV: ",
                                   "ALON: ",
                                   "ALAT: ",
                                   "AA: ",
                                   "DA: "};

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double Rad = Pi / 180.0L;

long double SinD(long double deg) {
    return std::sin(deg * Rad);
}
long double CosD(long double deg) {
    return std::cos(deg * Rad);
}

// Columns from (1-based) through to of a line; what the line lacks is left out.
std::string Columns(const std::string& line, size_t from, size_t to) {
    // substr throws when its start lies beyond the end. A line that ends inside the range gives
    // the shorter rest: columns 35 to 44 of a 40-character line are 6 characters.
    if (line.size() < from) return "";
    return line.substr(from - 1, to - from + 1);
}

std::string WithoutBlanks(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != ' ') result += c;
    return result;
}

// rfind with position 0 can match only at the very start, so the rest of the line is not searched.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The lines of the whole file: split at LF, a CR before it dropped, each cut to 255 characters.
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
    // Binary mode leaves the CR characters in place; they are dropped line by line below.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // A last line without LF still counts. Its start then becomes size + 1, which ends the
        // loop, and a closing LF produces no extra empty line.
        const bool last = end == std::string::npos;
        if (last) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > MaxLineLength) line.resize(MaxLineLength);
        lines.push_back(line);
        start = end + 1;
    }
    return true;
}

// The full epoch instant of a stored or new record, for the "newer" comparison.
long double EpochInstant(const TSatelliteRec& rec) {
    // The raw YYDDD numbers do not sort across the century: 99365 (1999) is greater than 1 (day 1
    // of 2000). The day count does.
    return KeplerEpochToOrbitDay(Ext(rec.Epoch));
}

// NoName is left uncounted because the AMSAT import calls the store once before it has read the
// first name.
void Count(TKeplerImportCounts& counts, TKeplerStoreResult result) {
    switch (result) {
    case TKeplerStoreResult::Added:
        ++counts.Added;
        break;
    case TKeplerStoreResult::Updated:
        ++counts.Updated;
        break;
    case TKeplerStoreResult::Unchanged:
        ++counts.Unchanged;
        break;
    case TKeplerStoreResult::Refused:
        ++counts.Refused;
        break;
    case TKeplerStoreResult::NoName:
        break;
    }
}

} // namespace

// When a line holds several keys the lowest number wins, not the leftmost key.
int KeplerLineKey(const std::string& line) {
    for (int key = 1; key <= 14; ++key)
        if (line.find(AmsatKeys[key]) != std::string::npos) return key;
    return 0;
}

// Skips to the first digit, minus or point, then takes characters as long as they can belong to a
// number: "MEAN MOTION: 14.2 REV/DAY" gives "14.2". Only a capital E passes as exponent, which
// suits the upper-cased lines of the import. A line without a number gives an empty text, which
// StoreKeplerSet turns into "0".
std::string KeplerNumberText(const std::string& line) {
    size_t start = 0;
    while (start < line.size()) {
        const char c = line[start];
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') break;
        ++start;
    }
    std::string rest = line.substr(start);
    if (!rest.empty() && rest[0] == '.') rest = "0" + rest;
    size_t end = 0;
    while (end < rest.size()) {
        const char c = rest[end];
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E')) break;
        ++end;
    }
    return rest.substr(0, end);
}

long double KeplerTextValue(const std::string& text) {
    std::string t = TrimWhite(text);
    // from_chars accepts no leading plus sign.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return 0;
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // The whole text must be a number, so "12X" gives 0 and not 12. from_chars also reads "inf"
    // and "nan"; the last test turns those into 0.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value)) return 0;
    return value;
}

// Drops the time of day. For 24060.5 the year is 2024 and the day 60, so the result is 1 January
// plus 59 days, 29 February 2024. Day 366 is accepted in leap years only.
TDayNumber KeplerEpochToDayNumber(long double epoch) {
    // Written as a negation so that NaN is rejected too.
    if (!(epoch >= 0 && epoch < 100000)) return BadDayNumber;
    const int year = KeplerEpochYear(epoch);
    const long double yy = std::trunc(epoch / 1000);
    const int day = static_cast<int>(std::trunc(epoch - yy * 1000));
    if (day < 1 || day > (IsLeapYear4000(year) ? 366 : 365)) return BadDayNumber;
    return EncodeDayNumber(1, 1, year) + day - 1;
}

// Solves the spherical triangle between orbit plane and equator; all angles are in degrees. With
// inclination 90 and alon, alat and argPerigee 0, x is 450, da 0 and a 90, so aa equals the node.
// The result aa is not reduced to 0..360.
void AttitudeToCelestial(long double alon, long double alat, long double inclination, long double node,
                         long double argPerigee, long double& aa, long double& da) {
    const long double x = 450 - argPerigee - alon;
    da = SatArcSin(SinD(alat) * CosD(inclination) + CosD(alat) * SinD(inclination) * CosD(x)) / Rad;
    // An inclination of 0 makes this 0; a is then taken as 0 instead of dividing.
    const long double denominator = SinD(inclination) * CosD(da);
    long double a =
        denominator == 0 ? 0 : SatArcCos((SinD(alat) - CosD(inclination) * SinD(da)) / denominator) / Rad;
    // The arc cosine covers only 0..180; the sign of sin x tells when the angle lies in the other
    // half.
    if (SinD(x) < 0) a = 360 - a;
    aa = a + node - 90;
}

bool TleChecksumValid(const std::string& line) {
    // Index 68 is column 69. Without a digit there the line counts as having no checksum and
    // passes.
    if (line.size() < 69 || line[68] < '0' || line[68] > '9') return true;
    int sum = 0;
    for (size_t i = 0; i < 68; ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9') sum += c - '0';
        if (c == '-') sum += 1;
    }
    // Letters, points, blanks and plus signs add nothing. A sum of 87 needs a 7 in column 69.
    return sum % 10 == line[68] - '0';
}

// Converts all texts and clears them before validating, so that a refused set leaves no values
// behind for the next one. An element missing from the file becomes 0; a missing mean motion is
// then refused by the lower limit, while a missing inclination or decay rate passes as 0.
TKeplerStoreResult StoreKeplerSet(TKeplerElementTexts& texts, bool allowZeroRevolution) {
    if (texts[1].empty()) return TKeplerStoreResult::NoName;
    for (int i = 2; i <= 14; ++i)
        if (texts[i].empty()) texts[i] = "0";

    // Starts zeroed and is written whole, on update too, so the table holds zero in whatever is
    // not set here.
    TSatelliteRec rec{};
    SetSatName(rec, texts[1]);
    const long double epoch = KeplerTextValue(texts[2]);
    const long double inclination = KeplerTextValue(texts[3]);
    const long double node = KeplerTextValue(texts[4]);
    const long double eccentricity = KeplerTextValue(texts[5]);
    const long double argPerigee = KeplerTextValue(texts[6]);
    const long double meanAnomaly = KeplerTextValue(texts[7]);
    const long double meanMotion = KeplerTextValue(texts[8]);
    long double decay = KeplerTextValue(texts[9]);
    const long double revolution = KeplerTextValue(texts[10]);
    long double alon = KeplerTextValue(texts[11]);
    long double alat = KeplerTextValue(texts[12]);
    long double aa = KeplerTextValue(texts[13]);
    long double da = KeplerTextValue(texts[14]);
    for (int i = 1; i <= 14; ++i)
        texts[i].clear();

    // One value out of range discards the pair, since an attitude needs both angles. The set
    // itself is still accepted.
    if (alon < -180 || alon > 360 || alat < -90 || alat > 180) alon = alat = 0;
    if (aa < -180 || aa > 360 || da < -90 || da > 180) aa = da = 0;
    // AA and DA from the file take precedence; ALON and ALAT are converted only when both are 0.
    // The orbit angles are not validated yet, but a set with bad ones is refused below.
    if (aa == 0 && da == 0 && (alon != 0 || alat != 0))
        AttitudeToCelestial(alon, alat, inclination, node, argPerigee, aa, da);
    if (decay > 1) decay = 0;

    const bool revolutionOk = allowZeroRevolution ? revolution >= 0 : revolution > 0;
    // The eccentricity stays below 1 because the orbit routines take the square root of 1 - e * e.
    // The upper limit of the revolution keeps the cast to int32_t in range.
    const bool valid = epoch >= 0 && epoch < 100000 && inclination >= 0 && inclination <= 180 && node >= 0 &&
                       node <= 360 && meanAnomaly >= 0 && meanAnomaly <= 360 && argPerigee >= 0 &&
                       argPerigee <= 360 && eccentricity >= 0 && eccentricity < 1 &&
                       meanMotion >= MinMeanMotion && meanMotion <= MaxMeanMotion && revolutionOk &&
                       revolution < 2147483647.0L;
    if (!valid) return TKeplerStoreResult::Refused;

    SetExt(rec.Epoch, epoch);
    SetExt(rec.Inclination, inclination);
    SetExt(rec.RaNode, node);
    SetExt(rec.Eccentricity, eccentricity);
    SetExt(rec.ArgPerigee, argPerigee);
    SetExt(rec.MeanAnomaly, meanAnomaly);
    SetExt(rec.MeanMotion, meanMotion);
    SetExt(rec.DecayRate, decay);
    SetExt(rec.AttitudeDec, da);
    SetExt(rec.AttitudeRa, aa);
    rec.EpochRev = static_cast<int32_t>(std::trunc(revolution));
    // An epoch such as 24000 passes the range test but names day 0. EpochDate is then
    // BadDayNumber, and SatKeplerAge reports Old.
    rec.EpochDate = KeplerEpochToDayNumber(epoch);

    if (SatelliteFile == nullptr) return TKeplerStoreResult::Refused;
    // The key comes from the name held in the record; the text it was set from has been cleared
    // above. Status 0 means the satellite is known, any other status leads to adding it.
    SatelliteFile->ReadFind(1, SatNameKey(SatName(rec)));
    if (DbShellStatus == 0) {
        TSatelliteRec stored;
        std::memcpy(&stored, SatelliteBuffer, sizeof stored);
        // An equal epoch counts as not newer, so importing the same file twice leaves the table as
        // it was.
        if (!(EpochInstant(stored) < EpochInstant(rec))) return TKeplerStoreResult::Unchanged;
        std::memcpy(SatelliteBuffer, &rec, sizeof rec);
        SatelliteFile->UpdateRecord();
        return DbShellStatus == 0 ? TKeplerStoreResult::Updated : TKeplerStoreResult::Refused;
    }
    const int32_t count = SatelliteFile->RecordCount();
    if (count < 0 || count >= MaxSatellites) return TKeplerStoreResult::Refused;
    std::memcpy(SatelliteBuffer, &rec, sizeof rec);
    SatelliteFile->AddRecord();
    return DbShellStatus == 0 ? TKeplerStoreResult::Added : TKeplerStoreResult::Refused;
}

std::string TleTitleName(const std::string& titleLine) {
    // The title line of the standard holds 24 characters; all of them keep names apart on the key.
    return TrimWhite(Columns(titleLine, 1, 24));
}

// Cuts the fixed columns of both lines into texts and stores them. ImportKeplerFile passes every
// window of three lines, so windows that begin in the middle of a set are normal and return here
// uncounted.
void ParseTleSet(const std::string& l0, const std::string& l1, const std::string& l2,
                 TKeplerImportCounts& counts) {
    if (!StartsWith(l1, "1 ") || !StartsWith(l2, "2 ") || (l1.size() >= 3 && l1[2] == 'A')) return;
    const std::string name = TleTitleName(l0);
    if (name.empty()) return;
    if (!TleChecksumValid(l1) || !TleChecksumValid(l2)) {
        ++counts.Refused;
        counts.ChecksumFailures.push_back(name);
        return;
    }
    TKeplerElementTexts texts;
    texts[1] = name;
    // Blanks inside the epoch become zeros instead of being removed, which would shift the digits:
    // "24  5.5" must be read as 24005.5, not as 245.5.
    std::string epoch = Columns(l1, 19, 32);
    for (char& c : epoch)
        if (c == ' ') c = '0';
    texts[2] = epoch;
    texts[3] = WithoutBlanks(Columns(l2, 9, 16));
    texts[4] = WithoutBlanks(Columns(l2, 18, 25));
    // The format leaves out the decimal point: "0006703" means 0.0006703.
    texts[5] = "0." + WithoutBlanks(Columns(l2, 27, 33));
    texts[6] = WithoutBlanks(Columns(l2, 35, 42));
    texts[7] = WithoutBlanks(Columns(l2, 44, 51));
    texts[8] = WithoutBlanks(Columns(l2, 53, 63));
    // Column 34 holds the sign and the number starts with its point, so "-.00002182" becomes
    // "-0.00002182".
    texts[9] = (Columns(l1, 34, 34) == "-" ? "-0" : "0") + WithoutBlanks(Columns(l1, 35, 44));
    texts[10] = WithoutBlanks(Columns(l2, 64, 68));
    Count(counts, StoreKeplerSet(texts, true));
}

std::string NormaliseKeplerLineEnds(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return "";
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A single CR LF anywhere is enough for the file to be used as it is.
    if (content.find("\r\n") != std::string::npos) return fileName;
    std::string copy;
    std::string line;
    for (char c : content) {
        if (c == '\n') {
            copy += line + "\r\n";
            line.clear();
        } else if (line.size() < MaxLineLength) {
            line += c;
        }
    }
    if (!line.empty()) copy += line + "\r\n";
    const std::string tempName = DataDirectory + "ZLXSAT.TMP";
    std::ofstream out(tempName, std::ios::binary | std::ios::trunc);
    out << copy;
    out.close();
    // The stream state after close tells whether the copy was written completely. If not, the
    // original name is returned, which ReadLines can handle because it splits at LF alone.
    return out ? tempName : fileName;
}

std::string KeplerImportReport(const TKeplerImportCounts& c) {
    // Unchanged sets count as valid, so repeating an import still reports success.
    const bool anyValid = c.Added + c.Updated + c.Unchanged > 0;
    std::string text = anyValid ? " Import " + LangStr("erfolgreich", "successful")
                                : " Import: " + LangStr("keine g\xFCltigen Elemente", "no valid elements");
    text += "\n" + LangStr("neu: ", "added: ") + std::to_string(c.Added) + ", " +
            LangStr("aktualisiert: ", "updated: ") + std::to_string(c.Updated) + ", " +
            LangStr("unver\xE4ndert: ", "unchanged: ") + std::to_string(c.Unchanged) + ", " +
            LangStr("abgewiesen: ", "refused: ") + std::to_string(c.Refused);
    if (!c.ChecksumFailures.empty()) {
        // The literal is split because a hex escape takes every hex digit that follows; the "f"
        // would become part of it.
        text += "\n" + LangStr("Pr\xFC"
                               "fsumme falsch: ",
                               "Checksum wrong: ");
        for (size_t i = 0; i < c.ChecksumFailures.size(); ++i) {
            // Ten names are listed at most; an eleventh failure ends the list with dots.
            if (i == 10) {
                text += ", ...";
                break;
            }
            text += (i > 0 ? ", " : "") + c.ChecksumFailures[i];
        }
    }
    return text;
}

TKeplerImportCounts ImportKeplerFile(const std::string& fileName, bool nasa) {
    TKeplerImportCounts counts;
    const std::string readName = NormaliseKeplerLineEnds(fileName);
    std::vector<std::string> lines;
    if (readName.empty() || !ReadLines(readName, lines)) {
        ShowInfo(LangStr("Datei nicht gefunden!", "File not found!"));
        return counts;
    }
    // The catalogue reports a table it cannot open itself.
    if (!OpenSatelliteFile()) return counts;
    if (nasa) {
        // Every window of three consecutive lines; the last window examined again adds nothing.
        for (size_t i = 0; i + 2 < lines.size(); ++i)
            ParseTleSet(lines[i], lines[i + 1], lines[i + 2], counts);
    } else {
        TKeplerElementTexts texts;
        for (const std::string& raw : lines) {
            // Matches the upper-case keys. The names of this format are therefore stored in upper
            // case as well.
            const std::string line = UpperCaseDe(raw);
            const int key = KeplerLineKey(line);
            if (key == 1) {
                // A name line closes the set before it, so that set is stored before the new name
                // is entered. For the first name line there is no set yet, and the call returns
                // NoName.
                Count(counts, StoreKeplerSet(texts));
                // Position 10 is just behind "SATELLITE:", so the key is expected at the start of
                // the line.
                texts[1] = TrimWhite(line.size() > 10 ? line.substr(10) : "");
            } else if (key >= 2) {
                texts[static_cast<size_t>(key)] = KeplerNumberText(line);
            }
        }
        // No name line follows the last set, so it is stored here.
        Count(counts, StoreKeplerSet(texts));
    }
    CloseSatelliteFile();
    ShowInfo(KeplerImportReport(counts));
    return counts;
}

bool AskKeplerFileName(TOpenDialog& dialog) {
    return dialog.Execute() && !dialog.FileName.empty() && OsFileExists(dialog.FileName);
}

// True says that a file was chosen, not that it brought any valid set.
bool ImportKeplerWithDialog(TOpenDialog& dialog, bool nasa) {
    if (!AskKeplerFileName(dialog)) return false;
    ImportKeplerFile(dialog.FileName, nasa);
    return true;
}

// The order of the tests matters: a record without mean motion is Missing whatever its date. An
// epoch exactly KeplerMaxAgeDays back is still Current, and so is one in the future.
TKeplerAge SatKeplerAge(const TSatelliteRec& rec, TDayNumber today) {
    if (SatName(rec) == "Moon") return TKeplerAge::Current;
    if (!(ExtendedToLongDouble(rec.MeanMotion) > 0)) return TKeplerAge::Missing;
    const TDayNumber epoch = rec.EpochDate;
    if (epoch <= 0 || today - epoch > KeplerMaxAgeDays) return TKeplerAge::Old;
    return TKeplerAge::Current;
}

// Joins both counts into one sentence; for 2 missing and 3 old it reads "Keplerdaten fehlen für 2
// Satelliten und sind bei 3 Satelliten älter als 30 Tage", followed by the request to import.
std::string KeplerTableHint(const std::vector<TSatelliteRec>& records, TDayNumber today) {
    int missing = 0, old = 0;
    for (const TSatelliteRec& rec : records) {
        if (SatName(rec).empty()) continue; // the empty closing entry of a display table
        const TKeplerAge age = SatKeplerAge(rec, today);
        if (age == TKeplerAge::Missing) ++missing;
        if (age == TKeplerAge::Old) ++old;
    }
    std::string hint;
    if (missing > 0) hint = "Keplerdaten fehlen f\xFCr " + std::to_string(missing) + " Satelliten";
    if (old > 0)
        hint += (hint.empty() ? "Keplerdaten sind bei " : " und sind bei ") + std::to_string(old) +
                " Satelliten \xE4lter als " + std::to_string(KeplerMaxAgeDays) + " Tage";
    if (!hint.empty()) hint += " - bitte neue Keplerdaten importieren!";
    return hint;
}

std::string KeplerSatelliteHint(const TSatelliteRec& rec, TDayNumber today) {
    switch (SatKeplerAge(rec, today)) {
    case TKeplerAge::Missing:
        return "Keine Keplerdaten - bitte im Satellitenmodul importieren!";
    case TKeplerAge::Old:
        return "Keplerdaten \xE4lter als " + std::to_string(KeplerMaxAgeDays) +
               " Tage - bitte neue importieren!";
    case TKeplerAge::Current:
        break;
    }
    return std::string();
}

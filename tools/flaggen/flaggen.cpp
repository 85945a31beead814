/*
 * Assigns PNG flag pictures to entities by resolving sample calls and stores them as BMP data in
 * two tables, one enlarged and one in the original size. BuildFlagPictures walks the Countries
 * table in order, lets the first picture that reaches an entity keep it, and returns the flags
 * sorted by entity number. WriteFlagFiles points DataDirectory at the target and runs WriteOne
 * once per table. The file pointers, record buffers and DbShellStatus are globals shared with the
 * database code, so the engine must run before the write and neither table may be open.
 */
#include "tools/flaggen/flaggen.h"

#include "components/flagrecords.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace {

// The flag pictures whose countries hold several DXCC entities list a call of each. Pictures of
// former states ("an", "cs") and of no country ("catalonia", "europeanunion", "fam") are left out.
const std::vector<TFlagCountry> Countries = {
    {"england", "G1AA"},
    {"scotland", "GM1AA"},
    {"wales", "GW1AA"},
    {"gb", "GI1AA"},
    {"de", "DL1AA"},
    {"jp", "JA1AA JD1AA"},
    {"us", "W1AA KL7AA KH6AA KH3AA KH5AA KH7KAA KH1AA KH4AA KH9AA"},
    {"ad", "C31AA"},
    {"ae", "A61AA"},
    {"af", "YA1AA"},
    {"ag", "V21AA"},
    {"ai", "VP2EAA"},
    {"al", "ZA1AA"},
    {"am", "EK1AA"},
    {"ao", "D21AA"},
    {"ar", "LU1AA"},
    {"as", "KH8AA"},
    {"at", "OE1AA"},
    {"au", "VK1AA VK9LAA VK9WAA"},
    {"aw", "P41AA"},
    {"ax", "OH0AA"},
    {"az", "4J1AA"},
    {"ba", "E71AA"},
    {"bb", "8P1AA"},
    {"bd", "S21AA"},
    {"be", "ON1AA"},
    {"bf", "XT1AA"},
    {"bg", "LZ1AA"},
    {"bh", "A91AA"},
    {"bi", "9U1AA"},
    {"bj", "TY1AA"},
    {"bm", "VP9AA"},
    {"bn", "V81AA"},
    {"bo", "CP1AA"},
    {"br", "PY1AA PY0FAA PY0SAA PY0TAA"},
    {"bs", "C61AA"},
    {"bt", "A51AA"},
    {"bw", "A21AA"},
    {"by", "EW1AA"},
    {"bz", "V31AA"},
    {"ca", "VE1AA"},
    {"cc", "VK9CAA"},
    {"cd", "9Q1AA"},
    {"cf", "TL1AA"},
    {"cg", "TN1AA"},
    {"ch", "HB9AA"},
    {"ci", "TU1AA"},
    {"ck", "E51AA"},
    {"cl", "CE1AA CE0YAA CE0ZAA CE0XAA"},
    {"cm", "TJ1AA"},
    {"cn", "BY1AA"},
    {"co", "HK1AA HK0AA"},
    {"cr", "TI1AA TI9AA"},
    {"cu", "CM1AA"},
    {"cv", "D41AA"},
    {"cx", "VK9XAA"},
    {"cy", "5B1AA"},
    {"cz", "OK1AA"},
    {"dj", "J21AA"},
    {"dk", "OZ1AA"},
    {"dm", "J71AA"},
    {"do", "HI1AA"},
    {"dz", "7X1AA"},
    {"ec", "HC1AA HC8AA"},
    {"ee", "ES1AA"},
    {"eg", "SU1AA"},
    {"eh", "S01AA"},
    {"er", "E31AA"},
    {"es", "EA1AA EA6AA EA8AA EA9AA"},
    {"et", "ET1AA"},
    {"fi", "OH1AA"},
    {"fj", "3D21AA"},
    {"fk", "VP8AA"},
    {"fm", "V61AA"},
    {"fo", "OY1AA"},
    {"fr", "F1AA TK1AA"},
    {"ga", "TR1AA"},
    {"gd", "J31AA"},
    {"ge", "4L1AA"},
    {"gf", "FY1AA"},
    {"gh", "9G1AA"},
    {"gi", "ZB2AA"},
    {"gl", "OX1AA"},
    {"gm", "C51AA"},
    {"gn", "3X1AA"},
    {"gp", "FG1AA"},
    {"gq", "3C1AA"},
    {"gr", "SV1AA SV9AA SV5AA"},
    {"gt", "TG1AA"},
    {"gu", "KH2AA"},
    {"gw", "J51AA"},
    {"gy", "8R1AA"},
    {"hk", "VR2AA"},
    {"hn", "HR1AA"},
    {"hr", "9A1AA"},
    {"ht", "HH1AA"},
    {"hu", "HA1AA"},
    {"id", "YB1AA"},
    {"ie", "EI1AA"},
    {"il", "4X1AA"},
    {"in", "VU2AA VU4AA VU7AA"},
    {"io", "VQ9AA"},
    {"iq", "YI1AA"},
    {"ir", "EP1AA"},
    {"is", "TF1AA"},
    {"it", "I1AA IS0AA"},
    {"jm", "6Y1AA"},
    {"jo", "JY1AA"},
    {"ke", "5Z1AA"},
    {"kg", "EX1AA"},
    {"kh", "XU1AA"},
    {"ki", "T30AA T31AA T32AA T33AA"},
    {"km", "D61AA"},
    {"kn", "V41AA"},
    {"kp", "P51AA"},
    {"kr", "HL1AA"},
    {"kw", "9K1AA"},
    {"ky", "ZF1AA"},
    {"kz", "UN1AA"},
    {"la", "XW1AA"},
    {"lb", "OD1AA"},
    {"lc", "J61AA"},
    {"li", "HB0AA"},
    {"lk", "4S1AA"},
    {"lr", "EL1AA"},
    {"ls", "7P1AA"},
    {"lt", "LY1AA"},
    {"lu", "LX1AA"},
    {"lv", "YL1AA"},
    {"ly", "5A1AA"},
    {"ma", "CN1AA"},
    {"mc", "3A1AA"},
    {"md", "ER1AA"},
    {"me", "4O1AA"},
    {"mg", "5R1AA"},
    {"mh", "V71AA"},
    {"mk", "Z31AA"},
    {"ml", "TZ1AA"},
    {"mm", "XZ1AA"},
    {"mn", "JT1AA"},
    {"mo", "XX9AA"},
    {"mp", "KH0AA"},
    {"mq", "FM1AA"},
    {"mr", "5T1AA"},
    {"ms", "VP2MAA"},
    {"mt", "9H1AA"},
    {"mu", "3B8AA 3B9AA 3B6AA"},
    {"mv", "8Q1AA"},
    {"mw", "7Q1AA"},
    {"mx", "XE1AA XF4AA"},
    {"my", "9M2AA 9M6AA"},
    {"mz", "C91AA"},
    {"na", "V51AA"},
    {"nc", "FK1AA"},
    {"ne", "5U1AA"},
    {"nf", "VK9NAA"},
    {"ng", "5N1AA"},
    {"ni", "YN1AA"},
    {"nl", "PA1AA"},
    {"no", "LA1AA JX1AA"},
    {"np", "9N1AA"},
    {"nr", "C21AA"},
    {"nu", "E61AA"},
    {"nz", "ZL1AA ZL7AA ZL8AA ZL9AA"},
    {"om", "A41AA"},
    {"pa", "HP1AA"},
    {"pe", "OA1AA"},
    {"pf", "FO1AA"},
    {"pg", "P21AA"},
    {"ph", "DU1AA"},
    {"pk", "AP1AA"},
    {"pl", "SP1AA"},
    {"pm", "FP1AA"},
    {"pn", "VP6AA"},
    {"pr", "KP4AA"},
    {"ps", "E41AA"},
    {"pt", "CT1AA CT3AA CU1AA"},
    {"pw", "T81AA"},
    {"py", "ZP1AA"},
    {"qa", "A71AA"},
    {"re", "FR1AA"},
    {"ro", "YO1AA"},
    {"rs", "YU1AA"},
    {"ru", "UA1AA UA9AA UA2FAA"},
    {"rw", "9X1AA"},
    {"sa", "HZ1AA"},
    {"sb", "H44AA"},
    {"sc", "S71AA"},
    {"sd", "ST1AA"},
    {"se", "SM1AA"},
    {"sg", "9V1AA"},
    {"sh", "ZD7AA ZD8AA ZD9AA"},
    {"si", "S51AA"},
    {"sj", "JW1AA"},
    {"sk", "OM1AA"},
    {"sl", "9L1AA"},
    {"sm", "T71AA"},
    {"sn", "6W1AA"},
    {"so", "T51AA"},
    {"sr", "PZ1AA"},
    {"st", "S91AA"},
    {"sv", "YS1AA"},
    {"sy", "YK1AA"},
    {"sz", "3DA0AA"},
    {"tc", "VP5AA"},
    {"td", "TT1AA"},
    {"tf", "FT5XAA FT5ZAA FT5WAA"},
    {"tg", "5V1AA"},
    {"th", "HS1AA"},
    {"tj", "EY1AA"},
    {"tk", "ZK3AA"},
    {"tl", "4W1AA"},
    {"tm", "EZ1AA"},
    {"tn", "3V1AA"},
    {"to", "A31AA"},
    {"tr", "TA1AA"},
    {"tt", "9Y1AA"},
    {"tv", "T21AA"},
    {"tw", "BV1AA"},
    {"tz", "5H1AA"},
    {"ua", "UR1AA"},
    {"ug", "5X1AA"},
    {"uy", "CX1AA"},
    {"uz", "UK1AA"},
    {"va", "HV1AA"},
    {"vc", "J81AA"},
    {"ve", "YV1AA YV0AA"},
    {"vg", "VP2VAA"},
    {"vi", "KP2AA"},
    {"vn", "3W1AA"},
    {"vu", "YJ1AA"},
    {"wf", "FW1AA"},
    {"ws", "5W1AA"},
    {"ye", "7O1AA"},
    {"yt", "FH1AA"},
    {"za", "ZS1AA ZS8AA"},
    {"zm", "9J1AA"},
    {"zw", "Z21AA"},
};

// Encodes in memory: the buffer writes into the byte array, and the result is a complete BMP file.
// The string is built with an explicit size because the data contains zero bytes, at which a plain
// C string would end.
std::string BmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Splits at any run of white space, so extra blanks give no empty words and an empty text gives an
// empty list.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Writes one of the two tables from scratch; small selects the name, the globals, the minimum
// record length and the picture. Once the file is open, every way out passes the close at the end.
bool WriteOne(const std::vector<TFlagPicture>& flags, bool small, const std::string& directory,
              std::string& error) {
    const char* name = small ? "QVFK" : "QVF";
    // References to the global pointers, not copies: the open call further down sets them, and a
    // copy taken here would still hold the value from before.
    TDbFile*& file = small ? SmallFlagFile : FlagFile;
    uint8_t*& buffer = small ? SmallFlagBuffer : FlagBuffer;
    const int fixedPart = small ? 1624 : 2524;
    // Checked before the removal, so a table that is in use is neither deleted nor closed by this
    // function.
    if (file != nullptr) {
        error = std::string(name) + " is open already";
        return false;
    }
    for (const char* ext : {".DAT", ".IX"})
        std::remove((directory + name + ext).c_str());
    // The earlier pieces are gone by now, so the open starts a new table instead of adding to the
    // old records.
    if (!(small ? OpenSmallFlagFile() : OpenFlagFile())) {
        error = std::string("cannot create ") + name;
        return false;
    }
    bool ok = true;
    for (const TFlagPicture& f : flags) {
        const std::string& bmp = small ? f.SmallBmp : f.Bmp;
        // A picture that is empty or too large for the record is left out without an error, and
        // the remaining ones are still written. The limit also keeps the copy below within
        // FlagRecordMax bytes of the record.
        if (bmp.empty() || bmp.size() > static_cast<size_t>(FlagRecordMax - FlagPictureOffset)) continue;
        file->ClearRecord();
        const auto length = static_cast<int32_t>(bmp.size());
        // The record holds the entity number at byte 4, the picture's length at byte 8 and the
        // picture itself from FlagPictureOffset. The stored length is the picture's own, so a
        // reader can tell it from the padding of a short record.
        std::memcpy(buffer + 4, &f.Entity, 4);
        std::memcpy(buffer + 8, &length, 4);
        std::memcpy(buffer + FlagPictureOffset, bmp.data(), bmp.size());
        // The length must be set before AddRecord, as it differs from record to record. It never
        // falls below the fixed part: a small picture ending at byte 1000 is still stored with
        // 1624 bytes, while one ending at byte 2000 takes 2000.
        file->SetVarRecLength(static_cast<uint16_t>(std::max(fixedPart, FlagPictureOffset + length)));
        file->AddRecord();
        // The first failed add ends the loop. The message is built here, before the close, so it
        // carries the status of the add.
        if (DbShellStatus != 0) {
            error = std::string("cannot add ") + f.Country + " to " + name + " (status " +
                    std::to_string(DbShellStatus) + ")";
            ok = false;
            break;
        }
    }
    small ? CloseSmallFlagFile() : CloseFlagFile();
    return ok;
}

} // namespace

// Hands out the table itself, not a copy. Its order matters to callers, since earlier rows claim
// entities first.
const std::vector<TFlagCountry>& FlagCountries() {
    return Countries;
}

// Problems with single pictures or calls do not stop the run: they go into notes, and the result
// holds whatever could be assigned.
std::vector<TFlagPicture> BuildFlagPictures(const std::string& pictureDir, const TCtyTable& cty,
                                            std::vector<std::string>& notes) {
    std::vector<TFlagPicture> flags;
    // Entity numbers that already have a flag, across all countries.
    std::set<int32_t> taken;
    std::string dir = pictureDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (const TFlagCountry& country : Countries) {
        QImage picture;
        const std::string path = dir + country.Picture + ".png";
        // Without its picture a country claims nothing, so a later row may still take its
        // entities.
        if (!picture.load(QString::fromStdString(path), "PNG")) {
            notes.push_back(std::string("no picture ") + path);
            continue;
        }
        // Both sizes come from this converted picture: 16 x 11 pixels stay so for the small table
        // and become 80 x 55 for the large one. The fast transformation repeats pixels and does
        // not blend them.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        // Shown 50 pixels high on the entry window: enlarged here in whole pixels, so it stays sharp.
        const QImage large = picture.scaled(picture.width() * 5, picture.height() * 5, Qt::IgnoreAspectRatio,
                                            Qt::FastTransformation);
        for (const std::string& call : Words(country.Calls)) {
            // Only the prefix counts: a sample call may happen to be a listed whole call elsewhere.
            const TCtyAnswer answer = cty.ResolvePrefix(call);
            if (answer.Entity < 0) {
                notes.push_back(std::string(country.Picture) + ": " + call + " resolves to no entity");
                continue;
            }
            // answer.Entity is an index into cty.Entities, not the entity number; the number
            // stored in the records is AdifNumber.
            const int32_t entity = cty.Entities[static_cast<size_t>(answer.Entity)].AdifNumber;
            // The insert fails when the entity has a flag already, so two calls that resolve to
            // the same entity give one flag, without a note. Entities without a positive number
            // are passed over too.
            if (entity <= 0 || !taken.insert(entity).second) continue;
            TFlagPicture flag;
            flag.Entity = entity;
            flag.Country = country.Picture;
            flag.EntityName = cty.Entities[static_cast<size_t>(answer.Entity)].Name;
            flag.Bmp = BmpBytes(large);
            flag.SmallBmp = BmpBytes(picture);
            flags.push_back(std::move(flag));
        }
    }
    // Each entity number occurs once, so sorting by it alone gives a definite order.
    std::sort(flags.begin(), flags.end(),
              [](const TFlagPicture& a, const TFlagPicture& b) { return a.Entity < b.Entity; });
    return flags;
}

bool WriteFlagFiles(const std::vector<TFlagPicture>& flags, const std::string& directory,
                    std::string& error) {
    // The tables are opened through the global DataDirectory, so it is changed for both writes and
    // put back whether they succeed or not.
    const std::string saved = DataDirectory;
    DataDirectory = directory;
    if (!DataDirectory.empty() && DataDirectory.back() != '/') DataDirectory += '/';
    // If the large table fails, the small one is not touched, and error keeps the message of the
    // first failure.
    const bool ok =
        WriteOne(flags, false, DataDirectory, error) && WriteOne(flags, true, DataDirectory, error);
    DataDirectory = saved;
    return ok;
}

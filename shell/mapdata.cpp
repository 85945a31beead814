/*
 * Fills one TMapData at start in a fixed sequence: the three outline stream pairs, the place
 * tables, the lighthouses, then the remaining outlines. A pair comes from its two cache files
 * while its source file still has the size noted in the setup record; otherwise it is converted
 * behind a progress window and the caches and the size are written anew. The readers share the
 * database layer's global state: each read sets DbShellStatus and leaves its record in the file's
 * global buffer, so fields are copied out before the next read. Places are stored by record
 * number, and the text lists follow the last number read.
 */
#include "shell/mapdata.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

// Set when LoadMapData takes up the atlas option, and cleared again when the program's own DL
// place file has to stand in.
bool AtlasDataInUse = false;

namespace {

// One outline file with all that its conversion needs. Adding a fourth would also need a further
// pair in TMapData::Streams and two more rows in the loading window.
struct TSourceFile {
    const char* FileName;
    bool (*Open)();
    void (*Close)();
    // File and Buffer are references to the global pointers, so the table can be built before the
    // files are open and still sees the values the pointers have when a record is read.
    TDbFile*& File;
    uint8_t*& Buffer;
    size_t SetupOffset;
    // DataSize and IndexSize are starting sizes, not limits: Put grows a stream that passes them.
    // They also serve as the maximum of the progress bars.
    size_t DataSize;
    size_t IndexSize;
    int ProgressStep;
    bool ExtraValue; // QVP carries bytes 13-16 as well
};

const size_t SetupSizeOffsets[3] = {1767, 1763, 1771};

// The loading window: two progress bars and labels per pair.
class TLadefenster : public TForm {
public:
    // Rows go in twos: pair i has its data stream in row 2 * i and its index stream in the row
    // below, the numbering ConvertPair relies on.
    TLadefenster() {
        SetName("Ladefenster");
        SetCaption("Lade Mapping-Prozessor....");
        SetClientSize(420, 6 * 26 + 12);
        const char* captions[6] = {"Main Virtual Cache:",   "Main Preprocessor:",  "Second Virtual Cache:",
                                   "Second Preprocessor:", "Third Virtual Cache:", "Third Preprocessor:"};
        for (int i = 0; i < 6; ++i) {
            Captions[i] = std::make_unique<TLabel>(this);
            Captions[i]->SetBounds(8, 8 + 26 * i, 150, 16);
            Captions[i]->SetCaption(captions[i]);
            Bars[i] = std::make_unique<TProgressBar>(this);
            Bars[i]->SetBounds(160, 8 + 26 * i, 160, 14);
            Memory[i] = std::make_unique<TLabel>(this);
            Memory[i]->SetBounds(330, 8 + 26 * i, 80, 16);
        }
    }
    std::array<std::unique_ptr<TLabel>, 6> Captions;
    std::array<std::unique_ptr<TProgressBar>, 6> Bars;
    std::array<std::unique_ptr<TLabel>, 6> Memory;
};

// Gives -1 for a file that cannot be found, which LoadMapData tells apart from an empty file of
// size 0.
int64_t FileSizeOf(const std::string& name) {
    struct stat info {};
    if (stat(OsResolveFileName(DataDirectory + name).c_str(), &info) != 0) return -1;
    return info.st_size;
}

bool CacheExists(int number) {
    return OsFileExists(OsResolveFileName(DataDirectory + "qvtemp" + std::to_string(number) + ".dat"));
}

bool LoadCache(int number, std::vector<uint8_t>& stream) {
    std::ifstream in(OsResolveFileName(DataDirectory + "qvtemp" + std::to_string(number) + ".dat"),
                     std::ios::binary);
    if (!in) return false;
    // One read of the whole file: these are megabytes, read on every start.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure; that has to be caught before the cast to size_t would turn it
    // into a huge length.
    if (size < 0 || !in) return false;
    stream.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(stream.data()), static_cast<std::streamsize>(size));
    // Cuts the stream to the bytes that really arrived, so a short read leaves no tail of zeros.
    stream.resize(static_cast<size_t>(in.gcount()));
    return true;
}

void SaveCache(int number, const std::vector<uint8_t>& stream) {
    std::ofstream out(DataDirectory + "qvtemp" + std::to_string(number) + ".dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
}

// The source file size noted at the last conversion, or -1 when the setup file does not open or
// its first record cannot be read.
int32_t StoredSize(size_t offset) {
    int32_t size = -1;
    if (!OpenSetupFile()) return size;
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0) std::memcpy(&size, reinterpret_cast<const uint8_t*>(SetupBuffer) + offset, 4);
    CloseSetupFile();
    return size;
}

// Reads the setup record, changes four bytes and writes it back, so the other settings in the
// record are kept.
void StoreSize(size_t offset, int32_t size) {
    if (!OpenSetupFile()) return;
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0) {
        std::memcpy(reinterpret_cast<uint8_t*>(SetupBuffer) + offset, &size, 4);
        SetupFile->UpdateRecord();
    }
    CloseSetupFile();
}

// Writes at the stream's position, growing it when an entry passes its pre-set size.
void Put(std::vector<uint8_t>& stream, size_t& position, const void* bytes, size_t count) {
    if (position + count > stream.size()) stream.resize(position + count);
    std::memcpy(stream.data() + position, bytes, count);
    position += count;
}

// Converts one outline file into its pair; false for a damaged record.
bool ConvertPair(const TSourceFile& source, TMapStreamPair& pair, TLadefenster* window, int row) {
    // Both streams start at full length and filled with zeros; whatever the entries do not reach
    // stays zero and is cached along with them.
    pair.Data.assign(source.DataSize, 0);
    pair.Index.assign(source.IndexSize, 0);
    size_t dataPos = 0, indexPos = 0;
    // A file that does not open counts as empty, not as damaged: the pair stays all zeros and the
    // load goes on.
    if (!source.Open()) return true;
    bool ok = true;
    int count = 0;
    source.File->ReadFirst(1);
    while (DbShellStatus == 0) {
        const uint8_t* record = source.Buffer;
        int32_t points = 0;
        std::memcpy(&points, record + 4, 4);
        // The record must fit its slot: 8000 points need 49 + 64000 = 64049 bytes, exactly
        // OutlineSlotSize, and 8001 are refused. The count is widened to 64 bits so that a wild
        // value cannot overflow and slip past the test.
        if (points < 0 || 49 + static_cast<int64_t>(points) * 8 > OutlineSlotSize) {
            ok = false;
            break;
        }
        // Remembers where this entry begins in the data stream; the index entry below points back
        // to it.
        const uint32_t start = static_cast<uint32_t>(dataPos);
        // A data entry has no fixed length: 25 + 8 * points bytes, or four more with ExtraValue.
        // With 10 points that is 105 or 109 bytes, so entries can be found only through the index
        // or by walking from the start.
        Put(pair.Data, dataPos, record + 8, 4);
        if (source.ExtraValue) Put(pair.Data, dataPos, record + 13, 4);
        for (size_t offset : {25, 17, 29, 21})
            Put(pair.Data, dataPos, record + offset, 4);
        Put(pair.Data, dataPos, &points, 4);
        Put(pair.Data, dataPos, record + 49, static_cast<size_t>(points) * 8);
        Put(pair.Data, dataPos, record + 12, 1);
        // An index entry is 20 bytes: the four box values in the same order as in the data entry,
        // then the start offset. The 750000 bytes set aside for the first file thus hold 37500
        // entries before the stream has to grow.
        for (size_t offset : {25, 17, 29, 21})
            Put(pair.Index, indexPos, record + offset, 4);
        Put(pair.Index, indexPos, &start, 4);
        // The window is refreshed once per ProgressStep records, and ProcessMessages lets it
        // repaint while this loop holds the main thread.
        if (++count % source.ProgressStep == 0 && window != nullptr) {
            window->Bars[row]->SetPosition(static_cast<int>(dataPos));
            window->Bars[row + 1]->SetPosition(static_cast<int>(indexPos));
            window->Memory[row]->SetCaption(std::to_string(dataPos));
            window->Memory[row + 1]->SetCaption(std::to_string(indexPos));
            Application.ProcessMessages();
        }
        source.File->ReadNext(1);
    }
    // The damaged case leaves the loop with break instead of returning, so the file is closed on
    // that path too.
    source.Close();
    return ok;
}

// The offsets stand in the order name, number, kind, two coordinates, two values, size. A size
// offset of 0 means the record has none.
void ReadPlaceRecord(const uint8_t* record, TPlaceEntry& entry, const size_t offsets[8]) {
    // Clearing first leaves Size and Flag at 0 when the record has no such field; a flag must
    // therefore be set after this call.
    std::memset(&entry, 0, sizeof entry);
    PutShortStr(entry.Name, 50, GetShortStr(record + offsets[0], 50));
    std::memcpy(&entry.Number, record + offsets[1], 4);
    std::memcpy(&entry.Kind, record + offsets[2], 4);
    std::memcpy(&entry.Coord1, record + offsets[3], 4);
    std::memcpy(&entry.Coord2, record + offsets[4], 4);
    std::memcpy(&entry.Value1, record + offsets[5], 4);
    std::memcpy(&entry.Value2, record + offsets[6], 4);
    if (offsets[7] != 0) std::memcpy(&entry.Size, record + offsets[7], 4);
}

// Reads a place file into its table by the record numbers; the last number read.
int32_t ReadPlaceFile(bool (*open)(), void (*close)(), TDbFile*& file, uint8_t*& buffer,
                      std::vector<TPlaceEntry>& table, const size_t offsets[8], size_t flagOffset, bool& opened) {
    int32_t last = 0;
    // Lets the caller tell a file that would not open from one that opened without usable records;
    // both return 0.
    opened = open();
    if (!opened) return last;
    file->ReadFirst(1);
    while (DbShellStatus == 0) {
        int32_t number = 0;
        std::memcpy(&number, buffer + 4, 4);
        // The record number is the table index, so gaps in the numbering stay as blank entries and
        // a number outside the table is passed over.
        if (number >= 0 && number < static_cast<int32_t>(table.size())) {
            ReadPlaceRecord(buffer, table[number], offsets);
            if (flagOffset != 0) table[number].Flag = buffer[flagOffset];
            last = number;
        }
        file->ReadNext(1);
    }
    close();
    return last;
}

// Empty fields are kept, so positions stay fixed: "A;;3" gives "A", "" and "3". Even an empty line
// gives one field, so fields[0] always exists.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

// Builds each label from four text fields joined by single blanks. The lengths in the substr calls
// are upper limits, not columns, as nothing is padded: 6 + 1 + 50 + 1 + 10 + 1 + 6 gives at most
// 75 characters, within the 80 of Label.
void ReadLighthouses(TMapData& data) {
    if (!OpenLighthouseFile()) return;
    LighthouseFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const uint8_t* record = LighthouseBuffer;
        std::string label = GetShortStr(record + 12, 6);
        label = (label + " ").substr(0, 7);
        label = (label + GetShortStr(record + 30, 50)).substr(0, 57);
        label = (label + " ").substr(0, 58);
        label = (label + GetShortStr(record + 19, 10)).substr(0, 68);
        label = (label + " ").substr(0, 69);
        label = (label + GetShortStr(record + 81, 6)).substr(0, 75);
        int32_t number = 0;
        std::memcpy(&number, record + 4, 4);
        if (number >= 0 && number < LighthouseCount) {
            TLighthouseEntry& entry = data.Lighthouses[number];
            PutShortStr(entry.Label, 80, label);
            entry.Number = number;
            std::memcpy(&entry.Value1, record + 88, 4);
            std::memcpy(&entry.Value2, record + 92, 4);
        }
        LighthouseFile->ReadNext(1);
        // Records marked "-" are removed as they are met.
        while (DbShellStatus == 0 && GetShortStr(LighthouseBuffer + 12, 6) == "-") {
            LighthouseFile->DeleteRecord(DmNext);
            if (DbShellStatus == 0) break;
        }
    }
    CloseLighthouseFile();
}

// Copies both further outline files into fixed slots in reading order. Slots without a record stay
// zero and so read as outlines of no points.
void ReadOutlines(TMapData& data) {
    data.Outlines.assign(static_cast<size_t>(OutlineSlotCount) * OutlineSlotSize, 0);
    if (OpenMapPcFile()) {
        int slot = 0;
        MapPcFile->ReadFirst(1);
        while (DbShellStatus == 0 && slot < OutlineSlotCount) {
            uint8_t* target = data.Outlines.data() + static_cast<size_t>(slot) * OutlineSlotSize;
            int32_t points = 0;
            std::memcpy(&points, MapPcBuffer + 4, 4);
            // An excessive count is cut here rather than ending the load as in ConvertPair. The
            // cut count is the one stored, so it matches the points copied.
            points = std::clamp(points, 0, 500);
            // The slot keeps the offsets of the file record: count at 4, box from 17, points from
            // 49.
            std::memcpy(target + 4, &points, 4);
            for (size_t offset : {17, 21, 25, 29})
                std::memcpy(target + offset, MapPcBuffer + offset, 4);
            std::memcpy(target + 49, MapPcBuffer + 49, static_cast<size_t>(points) * 8);
            ++slot;
            MapPcFile->ReadNext(1);
        }
        CloseMapPcFile();
    }
    data.SmallOutlines.assign(static_cast<size_t>(SmallOutlineCount) * SmallOutlineValues, 0);
    if (OpenMapPiFile()) {
        int entry = 0;
        MapPiFile->ReadFirst(1);
        while (DbShellStatus == 0 && entry < SmallOutlineCount) {
            int32_t* values = data.SmallOutlines.data() + static_cast<size_t>(entry) * SmallOutlineValues;
            int32_t points = 0;
            std::memcpy(&points, MapPiBuffer + 4, 4);
            points = std::clamp(points, 0, SmallOutlineMaxPoints);
            // Value 0 is the count, 1 to 4 the box, then two values per point from 5 on. Point
            // 249, the last possible, lands in 503 and 504 and fills the 505 values exactly.
            values[0] = points;
            int v = 1;
            for (size_t offset : {17, 21, 25, 29})
                std::memcpy(&values[v++], MapPiBuffer + offset, 4);
            for (int j = 0; j < points; ++j) {
                // The four bytes of each coordinate are copied as they are, without conversion to
                // an integer value.
                std::memcpy(&values[5 + 2 * j], MapPiBuffer + 49 + 8 * j, 4);
                std::memcpy(&values[6 + 2 * j], MapPiBuffer + 53 + 8 * j, 4);
            }
            ++entry;
            MapPiFile->ReadNext(1);
        }
        CloseMapPiFile();
    }
}

// Appends a place list from number first on; lines that give a size get their rank (DL) or the zoom
// they are shown from (world) from it.
void AppendPlaceList(const std::string& path, std::vector<TPlaceEntry>& table, int32_t first, bool dl) {
    // Entry 0 is left alone; lists start at 1 at the earliest.
    if (first < 1) first = 1;
    const int32_t last =
        ReadPlaceTextFile(path, table, first, static_cast<int32_t>(table.size()) - 1, dl ? 8 : 129);
    // When the text file is missing or holds no places, last is first - 1 and this loop does not
    // run.
    for (int32_t n = first; n <= last; ++n) {
        TPlaceEntry& entry = table[static_cast<size_t>(n)];
        const float size = entry.Size;
        // Without a size the entry keeps the kind it was read with, 8 or 129, the same values the
        // two size functions give for no size.
        if (!(size > 0)) continue;
        entry.Kind = dl ? DlPlaceRankOfSize(size) : WorldPlaceMinPercentOfSize(size);
    }
}

} // namespace

int32_t ReadPlaceTextFile(const std::string& path, std::vector<TPlaceEntry>& table, int32_t first, int32_t last,
                          int32_t kind) {
    std::ifstream in(OsResolveFileName(path), std::ios::binary);
    // number is the last entry filled, so it starts one below first. first must not be negative,
    // or the first index would fall before the table.
    int32_t number = first - 1;
    if (!in) return number;
    std::string line;
    while (number < last && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line ends the list, and whatever follows it is ignored. The carriage return is
        // removed first, so a blank line of a Windows text file counts as well.
        if (line.empty()) break;
        if (line[0] == '#') continue;
        const std::vector<std::string> fields = SplitFields(line);
        // A field the line does not have gives 0, so a short line with just a name and coordinates
        // is accepted.
        auto real = [&](size_t i) {
            double value = 0;
            int code = 0;
            if (i < fields.size()) ValReal(TrimBlanks(fields[i]), value, code);
            return static_cast<float>(value);
        };
        // Parsed as a real and cut towards zero.
        auto integer = [&](size_t i) {
            double value = 0;
            int code = 0;
            if (i < fields.size()) ValReal(TrimBlanks(fields[i]), value, code);
            return static_cast<int32_t>(value);
        };
        // A second bound besides last, for callers that pass a last beyond the end of the table.
        if (number + 1 >= static_cast<int32_t>(table.size())) break;
        TPlaceEntry& entry = table[++number];
        std::memset(&entry, 0, sizeof entry);
        PutShortStr(entry.Name, 50, fields[0]);
        entry.Number = number;
        entry.Kind = kind;
        entry.Coord1 = real(1);
        entry.Coord2 = real(2);
        entry.Size = real(3);
        entry.Value1 = integer(4);
        entry.Value2 = integer(5);
    }
    return number;
}

// Example: 0.5 gives rank 1, 0.125 gives sqrt(4) = 2, and 0.1 gives 2.24, rounded up to 3. Larger
// places stay at 1 and tiny ones stop at 99. The test is written as !(size > 0) so that NaN also
// takes the default.
int32_t DlPlaceRankOfSize(float size) {
    if (!(size > 0)) return 8;
    // The number of towns above a size grows as the size falls, the area shown as the square of
    // the zoom ratio: each rank step takes the towns down to a square-root share of the size.
    const double rank = std::ceil(std::sqrt(0.5 / static_cast<double>(size)) - 1e-9);
    return static_cast<int32_t>(std::clamp(rank, 1.0, 99.0));
}

// Example: 1 gives 10 * sqrt(5) = 22.4, so 22; 0.02 gives 158, held at 130; 50 gives 3, raised to
// 4.
int32_t WorldPlaceMinPercentOfSize(float size) {
    if (!(size > 0)) return 129;
    // Cities of five million from 10 %, of a million from about 22 %, and so on down to the
    // largest zoom (130 %).
    const double percent = std::round(10 * std::sqrt(5.0 / static_cast<double>(size)));
    return static_cast<int32_t>(std::clamp(percent, 4.0, 130.0));
}

TMapLoadReport LoadMapData(TMapData& data) {
    TMapLoadReport report;
    // The order of this table is binding: entry i fills Streams[i] and owns the cache files 2 * i
    // + 1 and 2 * i + 2, so QVP uses numbers 3 and 4.
    const TSourceFile sources[3] = {
        {"qvpp.dat", OpenMapPpFile, CloseMapPpFile, MapPpFile, MapPpBuffer, 1767, 8500000, 750000, 200, false},
        {"qvp.dat", OpenMapPFile, CloseMapPFile, MapPFile, MapPBuffer, 1763, 900000, 70000, 100, true},
        {"qvpd.dat", OpenMapPdFile, CloseMapPdFile, MapPdFile, MapPdBuffer, 1771, 1300000, 130000, 100, false},
    };
    std::array<int64_t, 3> sizes{};
    std::array<bool, 3> fromCache{};
    for (int i = 0; i < 3; ++i) {
        sizes[i] = FileSizeOf(sources[i].FileName);
        // A missing file has size -1, and so does an unreadable setup entry; the test for >= 0
        // keeps the two from matching. Only the length is compared, and removing either cache file
        // also forces a new conversion.
        fromCache[i] = sizes[i] >= 0 && sizes[i] == StoredSize(sources[i].SetupOffset) && CacheExists(2 * i + 1) &&
                       CacheExists(2 * i + 2);
    }
    std::unique_ptr<TLadefenster> window;
    // Shown when at least one pair must be converted, so a start from the caches alone opens no
    // window.
    if (!fromCache[0] || !fromCache[1] || !fromCache[2]) {
        window = std::make_unique<TLadefenster>();
        for (int i = 0; i < 3; ++i) {
            window->Bars[2 * i]->SetMax(static_cast<int>(sources[i].DataSize));
            window->Bars[2 * i + 1]->SetMax(static_cast<int>(sources[i].IndexSize));
        }
        window->Show();
        report.LoadingWindowShown = true;
    }
    for (int i = 0; i < 3 && !report.Aborted; ++i) {
        TMapStreamPair& pair = data.Streams[i];
        if (fromCache[i]) {
            LoadCache(2 * i + 1, pair.Data);
            LoadCache(2 * i + 2, pair.Index);
            continue;
        }
        report.Converted[i] = true;
        if (!ConvertPair(sources[i], pair, window.get(), 2 * i)) {
            // A damaged outline file: no outlines at all, and nothing cached from it.
            report.Aborted = true;
            // Pairs already loaded are emptied too. The size of the damaged file is not stored, so
            // the next start tries its conversion again.
            for (TMapStreamPair& p : data.Streams) {
                p.Data.clear();
                p.Index.clear();
            }
            break;
        }
        SaveCache(2 * i + 1, pair.Data);
        SaveCache(2 * i + 2, pair.Index);
        // Stored after both caches are written: if the run stops in between after a size change,
        // the old size remains and the pair is converted again. A missing file is noted as 0.
        StoreSize(sources[i].SetupOffset, static_cast<int32_t>(std::max<int64_t>(sizes[i], 0)));
    }
    window.reset();

    data.WorldPlaces.assign(WorldPlaceCount, TPlaceEntry{});
    data.DlPlaces.assign(DlPlaceCount, TPlaceEntry{});
    // Marks the DL table as not yet filled. Reading the place with number 1 overwrites the mark,
    // and the tests below use it to decide whether another source is needed.
    data.DlPlaces[1].Number = -1;
    // These tables follow the order ReadPlaceRecord expects; the 0 closing OwnDlOffsets says that
    // file has no size field.
    static const size_t OwnOffsets[8] = {8, 4, 232, 220, 224, 240, 244, 236};
    static const size_t OwnDlOffsets[8] = {8, 4, 232, 220, 224, 240, 244, 0};
    static const size_t AtlasDlOffsets[8] = {8, 4, 79, 67, 71, 87, 91, 83};
    bool opened = false;
    int32_t lastWorld = ReadPlaceFile(OpenWorldPlaceFile, CloseWorldPlaceFile, WorldPlaceFile, WorldPlaceBuffer,
                                      data.WorldPlaces, OwnOffsets, 0, opened);
    bool atlasMissing = false;
    if (UseFennickOption) {
        AtlasDataInUse = true;
        const int32_t lastDl = ReadPlaceFile(OpenFnGermanPlaceFile, CloseFnGermanPlaceFile, FnGermanPlaceFile,
                                             FnGermanPlaceBuffer, data.DlPlaces, AtlasDlOffsets, 0, opened);
        // Kept aside because opened is reused by the next read; the message waits until the
        // replacement data are in.
        atlasMissing = !opened;
        // If the mark is still there, the list is left to the block further down, so it is
        // appended once in either case.
        if (data.DlPlaces[1].Number != -1)
            AppendPlaceList(DataDirectory + "DLORTE.TXT", data.DlPlaces, lastDl + 1, true);
        // Drops the places read from the program's own file, so none of them shows through at
        // numbers the atlas file does not use.
        data.WorldPlaces.assign(WorldPlaceCount, TPlaceEntry{});
        lastWorld = ReadPlaceFile(OpenFnWorldPlaceFile, CloseFnWorldPlaceFile, FnWorldPlaceFile, FnWorldPlaceBuffer,
                                  data.WorldPlaces, OwnOffsets, 248, opened);
    }
    // The supplied place lists follow the places of the data files, whichever files those are.
    AppendPlaceList(DataDirectory + "ORTE.TXT", data.WorldPlaces, lastWorld + 1, false);
    if (data.DlPlaces[1].Number == -1) {
        int32_t lastDl = 0;
        // Opened and closed just to see whether it is there: the atlas options are switched off
        // only when this file can replace the atlas data. ReadPlaceFile then opens it again
        // itself.
        if (OpenGermanPlaceFile()) {
            CloseGermanPlaceFile();
            UseFennickOption = false;
            SmallPlacesOption = false;
            AtlasDataInUse = false;
            lastDl = ReadPlaceFile(OpenGermanPlaceFile, CloseGermanPlaceFile, GermanPlaceFile, GermanPlaceBuffer,
                                   data.DlPlaces, OwnDlOffsets, 0, opened);
        }
        // No place number 1 came from any data file. The mark is removed so that later users do
        // not meet -1, and the text list may fill the entry.
        if (data.DlPlaces[1].Number == -1) data.DlPlaces[1].Number = 0;
        AppendPlaceList(DataDirectory + "DLORTE.TXT", data.DlPlaces, lastDl + 1, true);
    }
    if (atlasMissing) ShowInfo("Quorvante kann auf die Fennick-Daten nicht zugreifen.");

    data.Lighthouses.assign(LighthouseCount, TLighthouseEntry{});
    ReadLighthouses(data);
    ReadOutlines(data);
    return report;
}

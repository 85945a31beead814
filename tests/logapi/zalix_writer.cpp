/*
 * Builds a small, valid logbook set in memory and writes it to disk, so that tests can run against
 * files whose every byte is known. Each image function returns the whole content of one file as a
 * byte vector, and WriteLogbookSet combines them under a base directory. Fixed layouts start as
 * zeroed vectors and are filled at absolute offsets, while sections of varying length grow through
 * the append helpers. The change stamp ties the set together, since the main file and the order
 * lists carry the same value.
 */
#include "tests/logapi/zalix_writer.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// Overwrites four existing bytes and never grows the vector; a position past the end throws
// std::out_of_range through at().
void PutLe32(std::vector<uint8_t>& b, size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(pos + i) = uint8_t(v >> (8 * i));
}

void PutLe16(std::vector<uint8_t>& b, size_t pos, uint16_t v) {
    b.at(pos) = uint8_t(v);
    b.at(pos + 1) = uint8_t(v >> 8);
}

uint32_t GetLe32(const std::vector<uint8_t>& b, size_t pos) {
    uint32_t v = 0;
    // The cast comes before the shift, because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b.at(pos + i)) << (8 * i);
    return v;
}

uint16_t GetLe16(const std::vector<uint8_t>& b, size_t pos) {
    return uint16_t(b.at(pos) | b.at(pos + 1) << 8);
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
    // Opening at the end makes tellg() return the file size, hence the seek back before reading.
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + name);
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // A short read sets the fail state, so a partly filled buffer is never returned.
    if (!in) throw std::runtime_error("cannot read " + name);
    return bytes;
}

void WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Overwritten in place and then cut: truncating to zero first makes ext4 flush on close.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + name);
    // One pwrite has to take all bytes; a short write counts as failure. Empty content skips the
    // call and leaves the work to ftruncate.
    bool ok = bytes.empty() || ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
    // The cut stands before the && so that it runs even after a failed write. It removes the tail
    // when the earlier file was longer.
    ok = ::ftruncate(fd, off_t(bytes.size())) == 0 && ok;
    ::close(fd);
    // Thrown after the close, so a failure does not leak the descriptor.
    if (!ok) throw std::runtime_error("cannot write " + name);
}

// Pads to three digits: 7 gives "log007". Larger numbers just get longer and still fit the buffer.
std::string LogFilePrefix(uint16_t nr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "log%03u", unsigned(nr));
    return buf;
}

std::vector<uint8_t> EmptyIndexImage(uint8_t keyLength, int32_t n, bool duplicates) {
    // An 8-byte head plus 2 * n items of key length + 9 bytes; 14 and 3 give 8 + 6 * 23 = 146. The
    // value is stored twice below and must be the same in both places.
    uint32_t pageSize = 8 + 2 * uint32_t(n) * (keyLength + 9);
    std::vector<uint8_t> b(75 + 26, 0);
    std::memcpy(b.data(), "Index written by the tests", 26); // bytes 0..50 are free
    PutLe32(b, 51, 100);                                     // file id
    PutLe32(b, 55, 0xFFFFFFFF);                              // first free
    PutLe32(b, 59, 0);                                       // free records
    PutLe32(b, 63, 0);                                       // records
    PutLe32(b, 67, pageSize);                                // record size
    PutLe32(b, 71, 26);                                      // user header size
    PutLe32(b, 75 + 0, 0x12345678);                          // kept as read
    b[75 + 4] = duplicates ? 1 : 0;
    b[75 + 5] = keyLength;
    PutLe32(b, 75 + 6, 0);           // keys
    PutLe32(b, 75 + 10, 2 * n);      // items per page
    PutLe32(b, 75 + 14, pageSize);   // page size
    PutLe32(b, 75 + 18, n);          // N
    PutLe32(b, 75 + 22, 0xFFFFFFFF); // root
    return b;
}

// An empty list gives just the 12-byte head with a count of 0.
std::vector<uint8_t> OrderListImage(uint32_t stamp, const std::vector<int32_t>& handles) {
    std::vector<uint8_t> b(12 + 4 * handles.size(), 0);
    PutLe32(b, 0, 0x42010142);
    PutLe32(b, 4, stamp);
    PutLe32(b, 8, uint32_t(handles.size()));
    for (size_t i = 0; i < handles.size(); ++i)
        PutLe32(b, 12 + 4 * i, uint32_t(handles[i]));
    return b;
}

std::vector<uint8_t> LogqsosImage(const TWriterOptions& o) {
    // FirstBlockOffset is also the size of the image. It must be at least 17124, where the last
    // entry of the free table ends (12000 + 4 * 1280 + 4).
    std::vector<uint8_t> b(size_t(o.FirstBlockOffset), 0);
    std::memcpy(b.data(), "Zalix32 logbook file written by the tests", 41);
    PutLe32(b, 100, o.ChangeStamp);
    PutLe32(b, 110, o.Magic);
    PutLe32(b, 122, uint32_t(o.FirstBlockOffset));
    PutLe32(b, 126, 50);
    for (int n = 0; n <= 99; ++n)
        PutLe32(b, 1000 + 4 * n, o.ChangeStamp);
    for (const TWriterLogbook& l : o.Logbooks) {
        // Numbers count from 1 to 99, so logbook 7 starts at 2000 + 96 * 6 = 2576. The name begins
        // 16 bytes into the 96-byte entry and may take at most 80 bytes before it reaches the next
        // one.
        size_t e = 2000 + 96 * (l.Nr - 1);
        PutLe16(b, e, l.Nr);
        b[e + 14] = l.Status;
        b[e + 15] = uint8_t(l.Name.size());
        std::memcpy(&b[e + 16], l.Name.data(), l.Name.size());
    }
    for (int k = 1; k <= 1280; ++k)
        PutLe32(b, 12000 + 4 * k, 0xFFFFFFFF);
    return b;
}

namespace {

// The source must not lie inside b, because insert may move the storage.
void AppendBytes(std::vector<uint8_t>& b, const void* p, size_t n) {
    b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
}
void AppendLe32(std::vector<uint8_t>& b, uint32_t v) {
    // Room is made first, since PutLe32 writes only within the current size.
    b.resize(b.size() + 4);
    PutLe32(b, b.size() - 4, v);
}
void AppendLe16(std::vector<uint8_t>& b, uint16_t v) {
    b.resize(b.size() + 2);
    PutLe16(b, b.size() - 2, v);
}
// The length is a single byte, so the text may have at most 255 bytes. An empty text adds just a
// zero byte.
void AppendShort(std::vector<uint8_t>& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    AppendBytes(b, s.data(), s.size());
}

// Fields follow one another without padding, so their order here is the layout, and a longer name
// or note shifts everything after it.
std::vector<uint8_t> EntityImage(uint16_t nr, const std::string& name, const std::string& prefix) {
    std::vector<uint8_t> e;
    AppendLe16(e, nr);
    AppendShort(e, name);
    std::string note = "Hinweis zu " + name;
    AppendLe16(e, uint16_t(note.size()));
    AppendBytes(e, note.data(), note.size());
    AppendLe16(e, 14);
    AppendShort(e, prefix);
    AppendLe16(e, 28);
    AppendShort(e, "EU");
    AppendShort(e, "");
    AppendShort(e, "x");
    e.push_back(1);
    double lat = 51.0, lon = 10.0;
    // The doubles are copied as they lie in memory and do not pass through the little-endian
    // helpers.
    AppendBytes(e, &lat, 8);
    AppendBytes(e, &lon, 8);
    AppendShort(e, "CET");
    return e;
}

} // namespace

std::vector<uint8_t> DxccListeImage() {
    std::vector<uint8_t> b(10, 0);
    PutLe32(b, 0, 0x42544308);
    PutLe32(b, 4, 3);
    b[8] = 0x55;
    b[9] = 0x02;

    std::vector<uint8_t> entities;
    AppendLe32(entities, 2);
    for (auto e : {EntityImage(230, "Fed. Rep. of Germany", "DL"), EntityImage(281, "Spain", "EA")}) {
        // Entities differ in size, so each is preceded by its own byte length.
        AppendLe32(entities, uint32_t(e.size()));
        AppendBytes(entities, e.data(), e.size());
    }
    // The section is built separately because its length has to stand in front of it.
    AppendLe32(b, uint32_t(entities.size()));
    AppendBytes(b, entities.data(), entities.size());

    std::vector<uint8_t> prefixes;
    AppendLe32(prefixes, 2);
    for (const char* p : {"DL", "EA"}) {
        // Fixed 19-byte entries: a length byte, the text, then zeros. "DL" becomes 2, 'D', 'L' and
        // 16 zeros.
        std::vector<uint8_t> entry(19, 0);
        entry[0] = uint8_t(std::strlen(p));
        std::memcpy(&entry[1], p, std::strlen(p));
        AppendBytes(prefixes, entry.data(), entry.size());
    }
    AppendLe32(prefixes, 1);
    AppendLe32(prefixes, 2);
    // These are the entity numbers used above, in the order of the prefixes; change both places
    // together.
    AppendLe16(prefixes, 230);
    AppendLe16(prefixes, 281);
    AppendLe32(b, uint32_t(prefixes.size()));
    AppendBytes(b, prefixes.data(), prefixes.size());
    return b;
}

std::vector<uint8_t> DxccStatsImage(int entities) {
    // 18013 is 13 + 6 * 3000: the head and a table of 3000 entries. More entities than that would
    // write over the first record.
    std::vector<uint8_t> b(18013, 0);
    PutLe32(b, 0, 0x42544309);
    PutLe32(b, 4, 2);
    b[8] = 0;
    PutLe32(b, 9, uint32_t(entities));
    for (int i = 1; i <= entities; ++i) {
        // Taken before the resize, so it is the start of the new record: 18013 for the first,
        // 18157 for the second.
        size_t offset = b.size();
        b.resize(offset + 144, 0);
        PutLe32(b, offset, 1); // worked once in column 0
        PutLe16(b, 13 + 6 * (i - 1), uint16_t(i));
        PutLe32(b, 13 + 6 * (i - 1) + 2, uint32_t(offset));
    }
    return b;
}

// The base is joined directly with "data/", so it must end in a slash unless it is empty.
void WriteLogbookSet(const std::string& base, const TWriterOptions& o) {
    std::string data = base + "data/";
    std::filesystem::create_directories(data);
    WriteWholeFile(data + "logqsos.dat", LogqsosImage(o));
    WriteWholeFile(data + "logAllCalls.idx", EmptyIndexImage(o.KeyLength, o.IndexN, true));
    for (const TWriterLogbook& l : o.Logbooks) {
        // Logbooks with another status appear in the directory of logqsos.dat but get no index or
        // order files.
        if (l.Status != 2) continue;
        std::string prefix = data + LogFilePrefix(l.Nr);
        WriteWholeFile(prefix + "Date.idx", EmptyIndexImage(o.KeyLength, o.IndexN, true));
        WriteWholeFile(prefix + "Call.idx", EmptyIndexImage(o.KeyLength, o.IndexN, true));
        WriteWholeFile(prefix + "Date.seq", OrderListImage(o.ChangeStamp));
        WriteWholeFile(prefix + "Call.seq", OrderListImage(o.ChangeStamp));
    }
    std::vector<uint8_t> dokIndex(12, 0), dokData(8, 0);
    PutLe32(dokIndex, 0, 0x42544306);
    PutLe32(dokIndex, 4, 1);
    PutLe32(dokData, 0, 0x42544307);
    PutLe32(dokData, 4, 1);
    WriteWholeFile(data + "DOKindex.dat", dokIndex);
    WriteWholeFile(data + "DOKdata.dat", dokData);
    WriteWholeFile(data + "dxccliste.dat", DxccListeImage());
    // Without the option the file is not written, but one left from an earlier call stays in
    // place.
    if (o.WithDxccStats) WriteWholeFile(data + "dxccstats.dat", DxccStatsImage(o.DxccStatEntities));
}

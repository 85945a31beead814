/*
 * Keeps counts per DOK and per DXCC number in files that are changed in place. Each key has one
 * block of counts, found through a table of file offsets held in memory. Open must come first,
 * since it loads that table; Count then reads the block, changes it and writes it back, or adds a
 * block and a table entry for a new key. Damaged DXCC statistics start again from zero, whereas a
 * damaged DOK index or DXCC list makes Open fail.
 */
#include "logapi/statistik.h"

#include "logapi/memblock.h"

#include <cstring>

namespace {

constexpr uint32_t DokIndexMagic = 0x42544306;
constexpr uint32_t DokDataMagic = 0x42544307;
constexpr uint32_t DxccListMagic = 0x42544308;
constexpr uint32_t DxccStatsMagic = 0x42544309;
// An index entry is a 4-byte offset, a length byte, 16 characters of the DOK, the DOK length again
// and the text length: 4 + 1 + 16 + 1 + 1 = 23.
constexpr int64_t DokEntrySize = 23;
constexpr int64_t StatBlockSize = 144;

[[noreturn]] void Damaged(const std::string& name) {
    ZalixFail("Datei besch\xE4"
              "digt: " +
              name);
}

TStatBlock LoadBlock(const TZalixFile& file, int64_t offset, int64_t firstOffset) {
    // firstOffset is where blocks begin behind the file's header. In a file under 144 bytes the
    // upper limit is negative, so no offset passes.
    if (offset < firstOffset || offset > file.Size() - StatBlockSize) Damaged(file.FileName());
    uint8_t buf[StatBlockSize];
    file.ReadAt(offset, buf, sizeof buf);
    TStatBlock block;
    for (int i = 0; i < 2 * StatColumns; ++i)
        block[size_t(i)] = GetInt32(buf + 4 * i);
    return block;
}

void StoreBlock(TZalixFile& file, int64_t offset, const TStatBlock& block) {
    uint8_t buf[StatBlockSize];
    for (int i = 0; i < 2 * StatColumns; ++i)
        PutInt32(buf + 4 * i, block[size_t(i)]);
    file.WriteAt(offset, buf, sizeof buf);
}

} // namespace

int32_t SaturatingChange(int32_t count, int32_t delta) {
    // A decrease stops at zero: 2 changed by -5 gives 0. Negating in 64 bits also works for the
    // lowest 32-bit delta.
    if (delta < 0 && int64_t(count) < -int64_t(delta)) return 0;
    return int32_t(uint32_t(int64_t(count) + delta));
}

// Each column has its total at 2 * column and its confirmed count right after it, so column 3 uses
// 6 and 7. The column must be in range already; both Count methods see to that.
void ChangeStatBlock(TStatBlock& block, int column, int32_t delta, bool confirmed) {
    block[size_t(2 * column)] = SaturatingChange(block[size_t(2 * column)], delta);
    if (confirmed) block[size_t(2 * column + 1)] = SaturatingChange(block[size_t(2 * column + 1)], delta);
}

void CheckFileHeader(const TZalixFile& file, const std::string& name, uint32_t magic, uint32_t version) {
    uint8_t head[8];
    if (file.Size() < 8) ZalixFail("Ung\xFCltig: " + name);
    file.ReadAt(0, head, 8);
    if (GetUInt32(head) != magic) ZalixFail("Ung\xFCltig: " + name);
    if (GetUInt32(head + 4) != version) ZalixFail("Ung\xFCltige Version: " + name);
}

// --- TDOKListe ---

std::string TDOKListe::NormalizeDok(const std::string& dok) {
    // The cut to 16 comes before the trimming, so leading blanks use up room. Blanks inside are
    // dropped as well: " h 12 " becomes "H12".
    std::string d = dok.substr(0, 16);
    size_t b = 0, e = d.size();
    while (b < e && uint8_t(d[b]) <= ' ')
        ++b;
    while (e > b && uint8_t(d[e - 1]) <= ' ')
        --e;
    std::string s;
    for (size_t i = b; i < e; ++i) {
        char c = d[i];
        if (c == ' ') continue;
        s += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return s.substr(0, 16);
}

void TDOKListe::Open(const std::string& dataDir) {
    std::string indexName = ResolveFileName(dataDir, "DOKindex.dat");
    std::string dataName = ResolveFileName(dataDir, "DOKdata.dat");
    IndexFile.Open(indexName);
    DataFile.Open(dataName);
    CheckFileHeader(IndexFile, indexName, DokIndexMagic, 1);
    CheckFileHeader(DataFile, dataName, DokDataMagic, 1);
    uint8_t b[4];
    IndexFile.ReadAt(8, b, 4);
    int64_t count = GetInt32(b);
    // With 2 entries the file needs 12 + 2 * 23 = 58 bytes. The test must precede the buffer,
    // whose size comes from the count.
    if (count < 0 || 12 + count * DokEntrySize > IndexFile.Size()) Damaged(indexName);
    std::vector<uint8_t> buf(static_cast<size_t>(count * DokEntrySize));
    if (!buf.empty()) IndexFile.ReadAt(12, buf.data(), buf.size());
    Verweise.clear();
    Verweise.reserve(size_t(count / 1000 + 1) * 1000);
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* p = buf.data() + i * DokEntrySize;
        TDOKVerweis v;
        v.Offset = GetInt32(p);
        // The DOK occupies p + 5 to p + 20; a greater length would run into the two length bytes
        // behind it.
        if (p[4] > 16) Damaged(indexName);
        v.Dok.assign(reinterpret_cast<const char*>(p + 5), p[4]);
        v.DokLength = p[21];
        v.TextLength = p[22];
        Verweise.push_back(v);
    }
}

void TDOKListe::Close() {
    IndexFile.Close();
    DataFile.Close();
    Verweise.clear();
}

// Compares exactly, so the DOK must already have the form NormalizeDok gives. When nothing is
// found, index stays untouched.
bool TDOKListe::FindDOK(const std::string& dok, int32_t& index) const {
    for (size_t i = 0; i < Verweise.size(); ++i)
        if (Verweise[i].Dok == dok) {
            index = int32_t(i);
            return true;
        }
    return false;
}

// Does not look for an existing entry; Count calls FindDOK first. The order is data record, index
// entry, count, memory: if a write of the record or entry fails, the old count still covers only
// complete entries.
int32_t TDOKListe::AddDOK(const std::string& dok, const std::string& text) {
    if (dok.empty()) ZalixFail("Ein leerer DOK kann nicht eingetragen werden");
    std::string d = dok.substr(0, 16);
    std::string t = text.substr(0, 255);
    int64_t offset = DataFile.Size();
    // Offsets are stored in 32 bits. The margin of 1000 covers the longest record, 144 + 16 + 255
    // = 415 bytes.
    if (offset > INT32_MAX - 1000) Damaged(DataFile.FileName());
    std::vector<uint8_t> record(size_t(StatBlockSize), 0);
    record.insert(record.end(), d.begin(), d.end());
    record.insert(record.end(), t.begin(), t.end());
    DataFile.WriteAt(offset, record.data(), record.size());

    uint8_t entry[DokEntrySize] = {};
    PutInt32(entry, int32_t(offset));
    entry[4] = uint8_t(d.size());
    std::memcpy(entry + 5, d.data(), d.size());
    entry[21] = uint8_t(d.size());
    entry[22] = uint8_t(t.size());
    int64_t index = int64_t(Verweise.size());
    IndexFile.WriteAt(12 + index * DokEntrySize, entry, sizeof entry);
    uint8_t count[4];
    PutInt32(count, int32_t(index + 1));
    IndexFile.WriteAt(8, count, 4);
    Verweise.push_back({int32_t(offset), d, uint8_t(d.size()), uint8_t(t.size())});
    return int32_t(index);
}

TStatBlock TDOKListe::ReadBlock(int32_t index) const {
    // at throws for an index outside the list, including -1, which becomes a huge size_t. Blocks
    // start at 8, behind the header.
    return LoadBlock(DataFile, Verweise.at(size_t(index)).Offset, 8);
}

void TDOKListe::Count(const std::string& dok, int column, int32_t delta, bool confirmed) {
    if (column < 0 || column >= StatColumns) return; // no such column in the block
    std::string d = NormalizeDok(dok);
    if (d.empty()) return;
    int32_t index;
    // A DOK met for the first time gets an entry with zero counts and no text, even if delta is
    // negative.
    if (!FindDOK(d, index)) index = AddDOK(d, "");
    TStatBlock block = ReadBlock(index);
    ChangeStatBlock(block, column, delta, confirmed);
    StoreBlock(DataFile, Verweise[size_t(index)].Offset, block);
}

// --- TDXCCListe ---

void TDXCCListe::Open(const std::string& dataDir) {
    LoadList(ResolveFileName(dataDir, "dxccliste.dat"));

    std::string statsName = ResolveFileName(dataDir, "dxccstats.dat");
    bool recreate = false;
    try {
        StatsFile.Open(statsName);
    } catch (const EZalixIoError& e) {
        // Only result 2 leads to a new file; other failures to open go to the caller.
        if (e.Result != 2) throw;
        recreate = true;
    }
    // The counts are derived from the logbooks: a damaged file starts again from zero rather than
    // making every logbook unreadable.
    if (recreate || !LoadStats(statsName)) RecreateStats(statsName);
}

// Returns false for contents that cannot be used, which makes Open wipe the file. The members
// change only after all checks have passed, so a refused file leaves them as they were.
bool TDXCCListe::LoadStats(const std::string& fileName) {
    try {
        CheckFileHeader(StatsFile, fileName, DxccStatsMagic, 2);
    } catch (const EZalixIoError& e) {
        if (e.Result != ZalixReadPastEnd) throw; // a failing disk is no reason to wipe the counts
        return false;
    } catch (const EZalixError&) {
        return false;
    }
    const int64_t size = StatsFile.Size();
    if (size < DxccStatsHeaderSize) return false;
    std::vector<uint8_t> head(static_cast<size_t>(DxccStatsHeaderSize));
    StatsFile.ReadAt(0, head.data(), head.size());
    const int32_t count = GetInt32(&head[9]);
    if (count < 0 || count > MaxDxccEntities) return false;
    std::vector<TDXCCStatEntry> entries(static_cast<size_t>(MaxDxccEntities));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries of 6 bytes start at 13, a 16-bit number and a 32-bit offset: entry 2 has them at
        // 25 and 27. The unused slots are loaded too, so that Count can fill the next one
        // directly.
        entries[i].Number = GetUInt16(&head[13 + 6 * i]);
        entries[i].Offset = GetInt32(&head[15 + 6 * i]);
        // Every counted entity's block must lie whole in the file.
        if (int32_t(i) < count &&
            (entries[i].Offset < DxccStatsHeaderSize || entries[i].Offset > size - StatBlockSize))
            return false;
    }
    ResetMark = head[8];
    EntityCount = count;
    StatEntries = std::move(entries);
    return true;
}

void TDXCCListe::LoadList(const std::string& fileName) {
    ListFile.Open(fileName);
    CheckFileHeader(ListFile, fileName, DxccListMagic, 3);
    uint8_t b[2];
    ListFile.ReadAt(8, b, 2);
    Flags = b[1] & 3;

    TMemBlock entities = TMemBlock::FromFile(ListFile, 10);
    int64_t count = entities.ReadInt();
    // Each entity takes at least the 4 bytes of its block length, so a count above Remaining() / 4
    // cannot be met. The counts below are tested in the same way before memory is set aside for
    // them.
    if (count < 0 || count > int64_t(entities.Remaining() / 4)) Damaged(fileName);
    Entities.clear();
    for (int64_t i = 0; i < count; ++i) {
        // Each entity is read from its own block, so bytes behind the fields read here are skipped
        // and the next entity still starts in the right place.
        TMemBlock e = entities.ReadBlock();
        TDXCCInfo info;
        info.Number1 = e.ReadWord();
        info.Text1 = e.ReadShortStr();
        info.LongText = e.ReadLongStr();
        info.Number2 = e.ReadWord();
        info.Text6 = e.ReadShortStr().substr(0, 6);
        info.Number3 = e.ReadWord();
        info.Text2 = e.ReadShortStr().substr(0, 2);
        info.Text3 = e.ReadShortStr();
        info.Text4 = e.ReadShortStr();
        info.Byte1 = e.ReadByte();
        info.Double1 = e.ReadDouble();
        info.Double2 = e.ReadDouble();
        info.Text5 = e.ReadShortStr();
        Entities.push_back(std::move(info));
    }

    // The second block follows the length and bytes of the first: with 500 bytes of entities it
    // starts at 514.
    TMemBlock prefixes = TMemBlock::FromFile(ListFile, 10 + 4 + int64_t(entities.Size()));
    int64_t p = prefixes.ReadInt();
    if (p < 0 || p > int64_t(prefixes.Remaining() / 19)) Damaged(fileName);
    Prefixes.assign(size_t(p), {});
    for (auto& prefix : Prefixes)
        prefixes.ReadRaw(prefix.data(), prefix.size());
    int64_t m = prefixes.ReadInt();
    if (m < 0 || m > int64_t(prefixes.Remaining() / 4)) Damaged(fileName);
    MultiPrefixes.clear();
    for (int64_t i = 0; i < m; ++i) {
        int64_t k = prefixes.ReadInt();
        if (k < 0 || k > int64_t(prefixes.Remaining() / 2)) Damaged(fileName);
        std::vector<uint16_t> numbers(static_cast<size_t>(k), 0);
        for (auto& n : numbers)
            n = prefixes.ReadWord();
        MultiPrefixes.push_back(std::move(numbers));
    }
}

// Uses the open file if its contents were refused. The old blocks are cut off and the whole header
// with an empty entry table is written at once, because Count appends blocks at the file's end and
// needs that end to lie behind the header.
void TDXCCListe::RecreateStats(const std::string& fileName) {
    if (!StatsFile.IsOpen()) StatsFile.Open(fileName, true);
    std::vector<uint8_t> head(size_t(DxccStatsHeaderSize), 0);
    PutInt32(&head[0], int32_t(DxccStatsMagic));
    PutInt32(&head[4], 2);
    head[8] = 1; // the counts start from zero
    StatsFile.Truncate(0);
    StatsFile.WriteAt(0, head.data(), head.size());
    ResetMark = 1;
    EntityCount = 0;
    StatEntries.assign(size_t(MaxDxccEntities), {});
}

void TDXCCListe::Close() {
    ListFile.Close();
    StatsFile.Close();
}

int32_t TDXCCListe::FindEntry(uint16_t number) const {
    // Slots from EntityCount on are unused, so the search must stop before them.
    for (int32_t i = 0; i < EntityCount; ++i)
        if (StatEntries[size_t(i)].Number == number) return i;
    return -1;
}

bool TDXCCListe::NeedsNewEntry(uint16_t number) const {
    return number != 0 && FindEntry(number) < 0;
}

TStatBlock TDXCCListe::ReadBlock(uint16_t number) const {
    int32_t i = FindEntry(number);
    // An unknown number reads as all zeros, which Count takes as the start of a new block.
    if (i < 0) return TStatBlock{};
    return LoadBlock(StatsFile, StatEntries[size_t(i)].Offset, DxccStatsHeaderSize);
}

void TDXCCListe::Count(uint16_t number, int column, int32_t delta, bool confirmed) {
    if (number == 0 || column < 0 || column >= StatColumns) return;
    int32_t i = FindEntry(number);
    TStatBlock block = ReadBlock(number);
    ChangeStatBlock(block, column, delta, confirmed);
    if (i >= 0) {
        StoreBlock(StatsFile, StatEntries[size_t(i)].Offset, block);
        return;
    }
    if (EntityCount >= MaxDxccEntities) ZalixFail("Dxcc-Liste voll");
    int64_t offset = StatsFile.Size();
    if (offset < DxccStatsHeaderSize || offset > INT32_MAX - StatBlockSize) Damaged(StatsFile.FileName());
    StoreBlock(StatsFile, offset, block);
    // The block is already in the file here. On disk the count comes last, so it does not cover an
    // entry still to be written; the third entity's entry goes to 13 + 6 * 2 = 25.
    StatEntries[size_t(EntityCount)] = {number, int32_t(offset)};
    ++EntityCount;
    uint8_t entry[6];
    PutUInt16(entry, number);
    PutInt32(entry + 2, int32_t(offset));
    StatsFile.WriteAt(13 + 6 * int64_t(EntityCount - 1), entry, 6);
    uint8_t count[4];
    PutInt32(count, EntityCount);
    StatsFile.WriteAt(9, count, 4);
}

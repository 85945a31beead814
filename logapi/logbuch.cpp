/*
 * Stores QSOs as records of whole 50-byte blocks in one shared data file and keeps each logbook's
 * indexes, order lists and statistics in step with it. A record is named by its handle, the number
 * of its first block; the B-tree indexes hold handles as references, and the order lists hold the
 * same handles in index order. Adding or updating checks first, then writes the record, raises the
 * change stamp, updates indexes and lists, and counts the statistics last. Opening compares stamps
 * to refuse auxiliary files that do not match the data file, so a changed logbook has to go
 * through Close, which writes them back.
 */
#include "logapi/logbuch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr uint8_t StartMark[4] = {'*', 'T', 'C', 0x0A};
constexpr uint8_t EndMark[4] = {'*', 'T', 'C', 0x0B};
// Covers the start mark, length, deleted flag and next free handle (4 + 4 + 1 + 4). In a record in
// use the last four bytes are the logbook number and the first bytes of the encoding instead.
constexpr int RecHeadSize = 13;

// An accepted length gives a size class from 1 to 1280, so it can index the NextFree table without
// leaving it.
bool ValidLength(int32_t length) {
    return length >= ZalixBlockSize && length <= MaxZalixRecSize && length % ZalixBlockSize == 0;
}

// A stamp mismatch between the data file and an auxiliary file.
struct TInconsistent {
    std::string FileName;
};

// A file of the set held by another program: the logbook is in use, which a caller may wait out,
// not damaged.
bool IsInUse(const EZalixError& e) {
    return e.Result == ZalixSharingViolation;
}

// The key of a QSO in the index of the given kind.
std::string IndexKey(int kind, const TQSO& qso) {
    if (kind == KeyDate) return DateKey(qso);
    if (kind == KeyCall || kind == KeyAllCalls) return CallKey(qso);
    ZalixFail("Index nicht unterst\xFCtzt");
}

} // namespace

// Builds the whole record in memory, so an oversized QSO fails before the data file is touched.
std::vector<uint8_t> BuildRecordImage(const TQSO& qso, uint16_t logNr) {
    TMemBlock encoding = EncodeQso(qso);
    size_t e = encoding.Size();
    // The 19 extra bytes are 11 before the encoding and 8 after it, and the sum is rounded up to
    // whole blocks. With e = 31 the record takes 50 bytes, with e = 32 it takes 100.
    size_t length = (e + 19 + ZalixBlockSize - 1) / ZalixBlockSize * ZalixBlockSize;
    if (length > size_t(MaxZalixRecSize)) ZalixFail("RecSize zu gro\xDF");
    std::vector<uint8_t> image(length, 0);
    std::memcpy(&image[0], StartMark, 4);
    PutInt32(&image[4], int32_t(length));
    image[8] = 0;
    PutUInt16(&image[9], logNr);
    if (e > 0) std::memcpy(&image[11], encoding.Data(), e);
    PutInt32(&image[length - 8], int32_t(length));
    std::memcpy(&image[length - 4], EndMark, 4);
    return image;
}

// --- TZalixDataFile ---

void TZalixDataFile::Open(const std::string& fileName) {
    File.Open(fileName);
    uint8_t head[20];
    File.ReadAt(110, head, sizeof head);
    uint32_t magic = GetUInt32(head);
    if (magic != ZalixMagic && magic != ZalixOldMagic) ZalixFail(fileName + " ist keine Zalix32-Datei");
    if (magic == ZalixOldMagic) {
        try {
            WriteUInt(110, ZalixMagic);
        } catch (const EZalixError&) {
            // The older variant reads the same; rewriting its mark is a courtesy.
        }
    }
    // The buffer starts at offset 110, so these two values come from offsets 122 and 126. A first
    // block equal to the file size is accepted and means that no record is stored yet.
    FirstBlock = GetInt32(head + 12);
    int32_t blockSize = GetInt32(head + 16);
    // A first block inside the tables, or another block size, would let records overwrite them.
    if (blockSize != ZalixBlockSize || FirstBlock < ZalixFirstBlockMin || FirstBlock > File.Size())
        ZalixFail("Datei besch\xE4"
                  "digt: Illegaler Dateikopf");
}

uint32_t TZalixDataFile::ReadUInt(int64_t pos) const {
    uint8_t b[4];
    File.ReadAt(pos, b, 4);
    return GetUInt32(b);
}

void TZalixDataFile::WriteUInt(int64_t pos, uint32_t v) {
    uint8_t b[4];
    PutInt32(b, int32_t(v));
    File.WriteAt(pos, b, 4);
}

// Entry n starts at 2000 + 96(n-1), so logbook 2 is at 2096. Number 0 is refused, although it is a
// valid stamp number.
TLogbuchInfo TZalixDataFile::ReadInfo(int n) const {
    if (n < 1 || n > 99) ZalixFail("Illegale Logbuchnummer");
    TLogbuchInfo info;
    File.ReadAt(2000 + 96 * int64_t(n - 1), &info, sizeof info);
    return info;
}

void TZalixDataFile::ReadInfos(TLogbuchInfos& infos) const {
    File.ReadAt(2000, &infos, sizeof infos);
}

// The division drops a partial block at the end, so the next append starts over it. The upper
// limit leaves room to add a record's blocks (at most 1280) to a handle without overflowing 32
// bits.
int32_t TZalixDataFile::BlockCount() const {
    int64_t count = (File.Size() - FirstBlock) / ZalixBlockSize;
    if (count < 0 || count > INT32_MAX - 2000)
        ZalixFail("Datei besch\xE4"
                  "digt: Illegale Dateil\xE4nge");
    return int32_t(count);
}

// One block past the end is allowed because AddImage appends there.
int64_t TZalixDataFile::BlockPos(int32_t b) const {
    if (b < 1 || b > BlockCount() + 1) ZalixFail("Illegal BlockNr: " + std::to_string(b));
    return FirstBlock + int64_t(b - 1) * ZalixBlockSize;
}

// NextFree has a meaning only when Deleted is set; the caller has to test the flag and the start
// mark.
TZalixDataFile::TRecHead TZalixDataFile::ReadHead(int32_t h) const {
    uint8_t b[RecHeadSize];
    File.ReadAt(BlockPos(h), b, sizeof b);
    TRecHead head;
    head.StartMarkOk = std::memcmp(b, StartMark, 4) == 0;
    head.Length = GetInt32(b + 4);
    head.Deleted = b[8];
    head.NextFree = GetInt32(b + 9);
    return head;
}

int32_t TZalixDataFile::AddRec(const TLogQSO& q) {
    if (q.Deleted) ZalixFail("AddRec mit LogQSO.Deleted");
    return AddImage(BuildRecordImage(q.Qso.Q, q.LogNr));
}

// Takes the head of the free chain for exactly this size, or appends. Larger free records are not
// split. An image of 150 bytes is class 3, whose chain head is stored at offset 12012. The image
// must be a whole number of blocks, as BuildRecordImage makes it.
int32_t TZalixDataFile::AddImage(const std::vector<uint8_t>& image) {
    int32_t length = int32_t(image.size());
    int sizeClass = length / ZalixBlockSize;
    int32_t h = NextFree(sizeClass);
    if (h != -1) {
        TRecHead head = ReadHead(h);
        // A free record that passes has the same length and ends inside the file: with h = 7 and
        // class 3 it covers blocks 7 to 9, so there must be at least 9 blocks. Otherwise the write
        // could run over a neighbouring record.
        if (!head.Deleted || head.Length != length || !head.StartMarkOk ||
            int64_t(h) + sizeClass - 1 > BlockCount())
            ZalixFail("Datei besch\xE4"
                      "digt: Illegaler Eintrag in NextFree");
        // The class head moves on first: a failed write below loses blocks, never a record.
        WriteUInt(ZalixNextFreeTable + 4 * sizeClass, uint32_t(head.NextFree));
    } else {
        h = BlockCount() + 1;
    }
    File.WriteAt(BlockPos(h), image.data(), image.size());
    return h;
}

void TZalixDataFile::WriteImageAt(int32_t h, const std::vector<uint8_t>& image) {
    TRecHead head = ReadHead(h);
    if (!head.StartMarkOk || head.Deleted || head.Length != int32_t(image.size()))
        ZalixFail("Kein g\xFCltiger Eintrag: Startkennung falsch");
    File.WriteAt(BlockPos(h), image.data(), image.size());
}

// A deleted record is no failure here: it returns with Deleted set, logbook number 0 and an empty
// QSO, so callers have to test the flag.
void TZalixDataFile::ReadRec(int32_t h, TLogQSO& q) const {
    TRecHead head = ReadHead(h);
    if (!head.StartMarkOk) ZalixFail("Kein g\xFCltiger Eintrag: Startkennung falsch");
    if (head.Length > MaxZalixRecSize) ZalixFail("RecSize zu gro\xDF");
    // The length is checked before it sizes the buffer, and a valid one is at least 50, which
    // keeps the fixed offsets below inside the buffer.
    if (!ValidLength(head.Length)) ZalixFail("Kein g\xFCltiger Eintrag: L\xE4nge falsch");
    std::vector<uint8_t> rec(static_cast<size_t>(head.Length));
    File.ReadAt(BlockPos(h), rec.data(), rec.size());
    if (std::memcmp(&rec[rec.size() - 4], EndMark, 4) != 0)
        ZalixFail("Kein g\xFCltiger Eintrag: Endekennung falsch");
    q.Deleted = head.Deleted != 0;
    q.Length = head.Length;
    q.Blocks = head.Length / ZalixBlockSize;
    q.Qso.Clear();
    if (q.Deleted) {
        q.LogNr = 0;
        return;
    }
    q.LogNr = GetUInt16(&rec[9]);
    // The encoding's own length is not stored, so the decoder gets everything between head and
    // tail, zero padding included. A 100-byte record hands over 81 bytes.
    TMemBlock encoding = TMemBlock::FromBytes(&rec[11], rec.size() - 19);
    DecodeQso(encoding, q.Qso);
}

// Puts the record at the front of its class's free chain, so the record freed last is the first
// one AddImage reuses.
void TZalixDataFile::DeleteRec(int32_t h) {
    TRecHead head = ReadHead(h);
    if (head.Deleted || !head.StartMarkOk || !ValidLength(head.Length))
        ZalixFail("Datei besch\xE4"
                  "digt: Illegaler Eintrag zum L\xF6schen");
    int sizeClass = head.Length / ZalixBlockSize;
    uint8_t b[5];
    b[0] = 1;
    PutInt32(b + 1, NextFree(sizeClass));
    // Flag and link go out in one write, before the table points here. If the second write fails,
    // the blocks are lost but the chain stays intact; the other order could leave the table
    // pointing at a record still in use.
    File.WriteAt(BlockPos(h) + 8, b, sizeof b);
    WriteUInt(ZalixNextFreeTable + 4 * sizeClass, uint32_t(h));
}

// --- TRecNrListe ---

void TRecNrListe::Open(const std::string& fileName) {
    File.Open(fileName);
    uint8_t head[12];
    if (File.Size() < 12) ZalixFail("Falsche Dateikennung");
    File.ReadAt(0, head, sizeof head);
    if (GetUInt32(head) != RecNrListeMagic) ZalixFail("Falsche Dateikennung");
    ListStamp = GetUInt32(head + 4);
    // The count is widened to 64 bits so that 4 * count cannot overflow before it is compared with
    // the file size. Three handles need 24 bytes; a longer file is accepted.
    int64_t count = GetInt32(head + 8);
    if (count < 0 || 12 + 4 * count > File.Size())
        ZalixFail("Datei besch\xE4"
                  "digt: " +
                  fileName);
    std::vector<uint8_t> buf(static_cast<size_t>(4 * count));
    if (!buf.empty()) File.ReadAt(12, buf.data(), buf.size());
    Handles.resize(size_t(count));
    for (size_t i = 0; i < Handles.size(); ++i)
        Handles[i] = GetInt32(&buf[4 * i]);
    Changed = false;
}

// The list lives in memory until here: inserts, deletions and a new stamp reach the file only
// through this write.
void TRecNrListe::Close() {
    if (Changed && File.IsOpen()) {
        std::vector<uint8_t> buf(12 + 4 * Handles.size());
        PutInt32(&buf[0], int32_t(RecNrListeMagic));
        PutInt32(&buf[4], int32_t(ListStamp));
        PutInt32(&buf[8], int32_t(Handles.size()));
        for (size_t i = 0; i < Handles.size(); ++i)
            PutInt32(&buf[12 + 4 * i], Handles[i]);
        File.WriteAt(0, buf.data(), buf.size());
        Changed = false;
    }
    File.Close();
}

int32_t TRecNrListe::Get(int32_t pos) const {
    if (pos < 1 || pos > Count())
        ZalixFail("Listenindex \xFC"
                  "berschreitet das Maximum (" +
                  std::to_string(pos) + ")");
    return Handles[size_t(pos - 1)];
}

void TRecNrListe::Insert(int32_t pos, int32_t h) {
    if (pos < 1 || pos > Count() + 1)
        ZalixFail("Listenindex \xFC"
                  "berschreitet das Maximum (" +
                  std::to_string(pos) + ")");
    Handles.insert(Handles.begin() + (pos - 1), h);
    Changed = true;
}

// Searches by handle, not position, because AddKey learns the neighbour's handle from the index
// and not where it stands in the list.
void TRecNrListe::InsertBefore(int32_t h, int32_t next) {
    auto it = std::find(Handles.begin(), Handles.end(), next);
    if (it == Handles.end()) ZalixFail("TRecNrListe.InsertBefore: Konnte Eintrag nicht finden");
    Handles.insert(it, h);
    Changed = true;
}

void TRecNrListe::Add(int32_t h) {
    Handles.push_back(h);
    Changed = true;
}

void TRecNrListe::Delete(int32_t pos) {
    // Called only for its range check; the handle is not needed.
    Get(pos);
    Handles.erase(Handles.begin() + (pos - 1));
    Changed = true;
}

void TRecNrListe::DeleteEintrag(int32_t h) {
    auto it = std::find(Handles.begin(), Handles.end(), h);
    if (it == Handles.end()) ZalixFail("TRecNrListe.DeleteEintrag: Konnte Eintrag nicht finden");
    Handles.erase(it);
    Changed = true;
}

bool TRecNrListe::Contains(int32_t h) const {
    return std::find(Handles.begin(), Handles.end(), h) != Handles.end();
}

// An equal stamp leaves Changed alone, so an untouched list is not rewritten on Close.
void TRecNrListe::SetStamp(uint32_t stamp) {
    if (stamp != ListStamp) Changed = true;
    ListStamp = stamp;
}

// --- TLogBuch ---

std::string ZalixDataDir(const std::string& basePath) {
    return ResolveFileName(basePath, "data") + "/";
}

void TLogBuch::Open(const std::string& dataDir, uint16_t logNr) {
    LogNr = logNr;
    Changed = false;
    DataFile.Open(ResolveFileName(dataDir, "logqsos.dat"));
    TLogbuchInfo info = DataFile.ReadInfo(logNr);
    if (info.LogbuchStatus == ZalixLogbuchNotCreated) throw EZalixIoError(2, "Logbuch ist nicht angelegt");
    if (info.LogbuchStatus != ZalixLogbuchInUse) ZalixFail("Ung\xFCltiger LogbuchStatus");

    char nnn[16];
    // Logbook 7 gives "log007Date.idx" and so on; "logAllCalls.idx" has no number because the
    // logbooks share it.
    std::snprintf(nnn, sizeof nnn, "%03u", unsigned(logNr));
    std::string prefix = std::string("log") + nnn;
    try {
        uint32_t change = DataFile.ReadChangeStamp();
        uint32_t stampN = DataFile.ReadStamp(logNr);
        std::string name = ResolveFileName(dataDir, "logAllCalls.idx");
        AllCallsIdx.Open(name);
        // MarkChanged raises the change stamp and Close copies it to stamp 0. A logbook that was
        // changed but not closed leaves the two different, and the next open is refused here.
        if (DataFile.ReadStamp(0) != change) throw TInconsistent{name};
        DateIdx.Open(ResolveFileName(dataDir, prefix + "Date.idx"));
        DateSeq.Open(ResolveFileName(dataDir, prefix + "Date.seq"));
        if (DateSeq.Stamp() != stampN) throw TInconsistent{DateSeq.FileName()};
        CallIdx.Open(ResolveFileName(dataDir, prefix + "Call.idx"));
        CallSeq.Open(ResolveFileName(dataDir, prefix + "Call.seq"));
        if (CallSeq.Stamp() != stampN) throw TInconsistent{CallSeq.FileName()};
    } catch (const TInconsistent& e) {
        throw ELogbuch("Daten und Hilfsdaten sind inkonsistent (" + e.FileName + ")");
    } catch (const EZalixError& e) {
        std::string message = "\xD6"
                              "ffnen der Hilfsdateien: " +
                              e.Message;
        // A sharing violation keeps its own code, so that callers can tell a busy logbook from a
        // damaged one; other failures become ELogbuch.
        if (IsInUse(e)) throw EZalixIoError(ZalixSharingViolation, message);
        throw ELogbuch(message);
    }
    try {
        DOKListe.Open(dataDir);
    } catch (const EZalixError& e) {
        if (IsInUse(e)) throw EZalixIoError(ZalixSharingViolation, e.Message);
        throw EDOKStatistik(e.Message);
    }
}

void TLogBuch::Close() {
    std::exception_ptr first;
    // Runs one step and keeps only the first exception, so that a failure does not stop the later
    // steps; it is raised again at the end.
    auto step = [&](auto&& f) {
        try {
            f();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    if (Changed) {
        step([&] {
            // Must come before the lists are closed, since their Close writes the stamp to the
            // file.
            uint32_t stampN = DataFile.ReadStamp(LogNr);
            DateSeq.SetStamp(stampN);
            CallSeq.SetStamp(stampN);
        });
    }
    DateIdx.Close();
    CallIdx.Close();
    AllCallsIdx.Close();
    if (Changed) step([&] { DataFile.WriteStamp(0, DataFile.ReadChangeStamp()); });
    step([&] { DateSeq.Close(); });
    step([&] { CallSeq.Close(); });
    DOKListe.Close();
    // Every open takes the data file first; letting it go last means that whoever gets it next
    // finds the other files free instead of failing on one still held here.
    DataFile.Close();
    if (first) std::rethrow_exception(first);
}

// Raises the change stamp once per open logbook: 41 becomes 42 on the first change and stays
// there. Passing false does nothing and does not take a change back.
void TLogBuch::MarkChanged(bool changed) {
    if (!changed || Changed) return;
    uint32_t stamp = DataFile.ReadChangeStamp();
    // The step from 0xFFFEFFFF goes to 1, so the count passes over 0 there.
    stamp = stamp == 0xFFFEFFFFu ? 1 : stamp + 1;
    DataFile.WriteChangeStamp(stamp);
    // Set only after the stamp was written, so a failed write is tried again at the next change.
    Changed = true;
}

// For KeyAllCalls the list is not used and may be null; the other kinds need one.
void TLogBuch::AddKey(int kind, int32_t h, const TQSO& qso, TIndexStream& index, TRecNrListe* list) {
    const std::string key = IndexKey(kind, qso);
    index.Insert(key, h);
    if (kind == KeyAllCalls) return;

    // The list follows the index: find the new item, the handle after it goes behind it.
    std::string cut = key.substr(0, size_t(index.KeyLength()));
    std::string k;
    int32_t ref = 0;
    bool found = index.Find(key, ref);
    // Equal keys are ordered by handle, so the new item may stand behind others. If handles 3, 7
    // and 9 share a key, 7 is new and Find lands on 3, one Next reaches 7; the Next below gives 9,
    // and 7 goes before 9 in the list.
    while (found && ref != h)
        found = index.Next(k, ref) && k == cut;
    if (!found) ZalixFail("TLogbuch.AddKey: Konnte Key nicht wiederfinden");
    if (index.Next(k, ref))
        list->InsertBefore(h, ref);
    else
        list->Add(h);
}

// Needs the QSO as it was stored, because the key is built from it. A pair missing from the index
// is passed over, but a handle missing from the list fails.
void TLogBuch::DeleteKey(int kind, int32_t h, const TQSO& qso, TIndexStream& index, TRecNrListe* list) {
    const std::string key = IndexKey(kind, qso);
    index.Delete(key, h);
    if (kind != KeyAllCalls) list->DeleteEintrag(h);
}

void TLogBuch::CheckStatistics(const TQSO* old, const TQSO& qso, const TDXCCListe* dxcc) const {
    if (qso.StatColumn >= StatColumns) ZalixFail("Ung\xFCltige Statistikspalte");
    if (!dxcc) ZalixFail("Keine DXCC-Liste");
    // Refuse a full entity list before anything is written, so that a caller's retry cannot
    // store the QSO twice. Counting out an entity without counts adds it as well.
    int needed = 0;
    if (old && old->StatColumn < StatColumns && dxcc->NeedsNewEntry(old->DxccNumber)) ++needed;
    // The same new entity is counted once: if old and new QSO both name entity 5 and it has no
    // entry, one free entry is enough; two different ones need two.
    if (dxcc->NeedsNewEntry(qso.DxccNumber) && !(needed && old->DxccNumber == qso.DxccNumber)) ++needed;
    if (needed > dxcc->FreeEntries()) ZalixFail("Dxcc-Liste voll");
}

// A delta of 1 counts a QSO in and -1 counts it out, in the DOK and DXCC lists alike.
void TLogBuch::CountStatistics(const TQSO& qso, int32_t delta, TDXCCListe* dxcc) {
    bool confirmed = IsConfirmed(qso);
    DOKListe.Count(ShortText(qso.Dok, 16), qso.StatColumn, delta, confirmed);
    dxcc->Count(qso.DxccNumber, qso.StatColumn, delta, confirmed);
}

int32_t TLogBuch::AddQSO(const TQSO& qso, TDXCCListe* dxcc) {
    // Everything that can refuse the QSO is checked before the first write.
    CheckStatistics(nullptr, qso, dxcc);
    CheckQsoTimes(qso);
    std::vector<uint8_t> image = BuildRecordImage(qso, LogNr);

    int32_t h = DataFile.AddImage(image);
    MarkChanged(true);
    AddKey(KeyDate, h, qso, DateIdx, &DateSeq);
    AddKey(KeyCall, h, qso, CallIdx, &CallSeq);
    AllCallsIdx.Insert(CallKey(qso), h);
    CountStatistics(qso, 1, dxcc);
    return h;
}

// Returns the handle that is valid afterwards. It differs from h when the record length changes,
// so callers must go on with the returned one.
int32_t TLogBuch::UpdateQSO(int32_t h, const TQSO& qso, TDXCCListe* dxcc) {
    TLogQSO old;
    DataFile.ReadRec(h, old);
    if (old.Deleted)
        ZalixFail("Datei besch\xE4"
                  "digt: Illegaler Eintrag zum L\xF6schen");
    CheckOwnHandle(h);
    CheckStatistics(&old.Qso.Q, qso, dxcc);
    CheckQsoTimes(qso);
    std::string oldDate = DateKey(old.Qso.Q), newDate = DateKey(qso);
    std::string oldCall = CallKey(old.Qso.Q), newCall = CallKey(qso);
    std::vector<uint8_t> image = BuildRecordImage(qso, LogNr);

    // The new record is written before the old one is released, so a failed write loses nothing.
    int32_t h2 = h;
    // Lengths are equal when both encodings round to the same number of blocks. If the old record
    // has 100 bytes and the new encoding has 90, 109 rounds up to 150 and the record moves.
    if (int32_t(image.size()) == old.Length) {
        DataFile.WriteImageAt(h, image);
        MarkChanged(true);
    } else {
        h2 = DataFile.AddImage(image);
        MarkChanged(true);
        DataFile.DeleteRec(h);
    }
    // Index items and list entries hold the handle, so a moved record needs new ones even when its
    // key is the same. In place, only a changed key costs an update.
    if (h2 != h || oldCall != newCall) {
        DeleteKey(KeyCall, h, old.Qso.Q, CallIdx, &CallSeq);
        AllCallsIdx.Delete(oldCall, h);
        AddKey(KeyCall, h2, qso, CallIdx, &CallSeq);
        AllCallsIdx.Insert(newCall, h2);
    }
    if (h2 != h || oldDate != newDate) {
        DeleteKey(KeyDate, h, old.Qso.Q, DateIdx, &DateSeq);
        AddKey(KeyDate, h2, qso, DateIdx, &DateSeq);
    }
    // The old QSO is counted out even when nothing that is counted has changed; the two calls then
    // cancel out.
    CountStatistics(old.Qso.Q, -1, dxcc);
    CountStatistics(qso, 1, dxcc);
    return h2;
}

void TLogBuch::GetQSO(int32_t h, TOwnedQso& out) {
    TLogQSO q;
    DataFile.ReadRec(h, q);
    if (q.Deleted) ZalixFail("QSO ist gel\xF6scht");
    out.Clear();
    // The swap hands over the QSO just read, and the local one leaves with the cleared content.
    std::swap(out.Q, q.Qso.Q);
}

void TLogBuch::CheckOwnHandle(int32_t h) const {
    if (!DateSeq.Contains(h)) ZalixFail("QSO geh\xF6rt nicht zu diesem Logbuch");
}

// Positions run from 1 in the chosen order; one outside the list fails in Get.
int32_t TLogBuch::HandleAt(uint8_t order, int32_t nr) const {
    if (order == ZalixIndexCall) return CallSeq.Get(nr);
    if (order == ZalixIndexDate) return DateSeq.Get(nr);
    ZalixFail("Illegaler IndexTyp");
}

// --- TLogbuecher ---

void TLogbuecher::Open(const std::string& dataDir) {
    DataFile.Open(ResolveFileName(dataDir, "logqsos.dat"));
}

// Restructure, reindex, rebuild and reorganisation of whole fileblocks. Both passes stream the data
// file through a read-ahead window and write the new data file through an append buffer, so they
// need no intact index and tolerate a damaged free chain.
#include "engine/isamint.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A buffer from SafeGetMem, freed on leaving scope.
struct TMemBuf {
    uint8_t* P = nullptr;
    int64_t Size = 0;
    TMemBuf() = default;
    TMemBuf(const TMemBuf&) = delete;
    TMemBuf& operator=(const TMemBuf&) = delete;
    ~TMemBuf() { Free(); }
    bool Alloc(int64_t size) {
        Free();
        P = static_cast<uint8_t*>(SafeGetMem(size));
        Size = P ? size : 0;
        return P != nullptr;
    }
    // Keeps the contents when growing is not needed.
    bool AtLeast(int64_t size) { return Size >= size || Alloc(size); }
    void Free() {
        SafeFreeMem(P);
        P = nullptr;
        Size = 0;
    }
};

constexpr int32_t WindowBytes = 32768;
const char* const NewCopyExtension = "NEW";
// The index a reindex replaces, until the new one is whole.
const char* const IndexAsideExtension = "IXA";
constexpr int32_t MaxBufferedSlot = 16384;

// Deletes a file if it is there; the caller settles the status.
void DeleteFileQuietly(const std::string& path) {
    TEngineFile f;
    f.Path = path;
    FileDelete(f);
}

int32_t SlotsFor(int32_t length) { return length >= 1 && length <= MaxBufferedSlot ? WindowBytes / length : 0; }

// Read-ahead window over the slots of one data file.
struct TReadAhead {
    TMemBuf Buf;
    int32_t L = 0;
    int32_t Slots = 0;     // capacity in slots
    int32_t First = 1;     // first slot in the window
    int32_t Count = 0;     // slots held
    int64_t FileBytes = 0; // bytes read into the window

    void Start(int32_t length) {
        L = length;
        Slots = SlotsFor(length);
        while (Slots >= 2 && !Buf.Alloc(static_cast<int64_t>(Slots) * L))
            --Slots;
        if (Slots < 2) {
            Buf.Free();
            Slots = 0;
        }
        Rewind();
    }
    void Rewind() {
        First = 1;
        Count = 0;
        FileBytes = 0;
    }
    int64_t Begin() const { return static_cast<int64_t>(First) * L; }
    int64_t End() const { return Begin() + FileBytes; }

    bool Read(TEngineFile& file, int64_t pos, uint32_t count, void* out) {
        if (Slots > 0) {
            if (pos >= Begin() && pos + count <= End()) {
                std::memcpy(out, Buf.P + (pos - Begin()), count);
                return true;
            }
            int64_t nextBegin = static_cast<int64_t>(First + Count) * L;
            if (pos >= nextBegin && pos < nextBegin + static_cast<int64_t>(Slots) * L) {
                First += Count;
                Count = 0;
                FileBytes = 0;
                uint32_t want = static_cast<uint32_t>(Slots) * L;
                if (!FileReadAt(file, Begin(), want, Buf.P)) {
                    if (DbError != EsShortRead)
                        return false;
                    ResetDbStatus();
                }
                int64_t got = file.Position - Begin();
                FileBytes = got;
                Count = static_cast<int32_t>(got / L);
                if (pos >= Begin() && pos + count <= End()) {
                    std::memcpy(out, Buf.P + (pos - Begin()), count);
                    return true;
                }
            }
        }
        return FileReadAt(file, pos, count, out);
    }
    // Gives back 1023 div L + 1 slots, or the whole window when less than 2 slots or 1 KB would remain;
    // the next read refills from where the pass stands.
    bool Shrink() {
        if (Slots == 0)
            return false;
        int32_t keep = Slots - (1023 / L + 1);
        First += Count;
        Count = 0;
        FileBytes = 0;
        Buf.Free();
        Slots = 0;
        if (keep >= 2 && static_cast<int64_t>(keep) * L >= 1024 && Buf.Alloc(static_cast<int64_t>(keep) * L))
            Slots = keep;
        return true;
    }
    void MarkDeleted(int32_t slot) {
        if (Slots > 0 && slot >= First && static_cast<int64_t>(slot - First + 1) * L <= FileBytes)
            Buf.P[static_cast<int64_t>(slot - First) * L] = 1;
    }
};

// Append buffer for a freshly created target fileblock.
struct TAppender {
    TFileBlock* Fb = nullptr;
    TMemBuf Buf;
    int32_t L = 0;
    int32_t Slots = 0;
    int32_t First = 1;
    int32_t Count = 0;

    void Start(TFileBlock* fb) {
        Fb = fb;
        L = fb->Desc[0].SlotSize;
        Slots = 0;
        if (fb->Desc[0].InUse == 0 && fb->Desc[0].FreeCount == 0)
            Slots = SlotsFor(L);
        while (Slots >= 2 && !Buf.Alloc(static_cast<int64_t>(Slots) * L))
            --Slots;
        if (Slots < 2) {
            Buf.Free();
            Slots = 0;
        }
        First = 1;
        Count = 0;
    }
    int32_t NextSlot() const { return Slots > 0 ? First + Count : Fb->Desc[0].InUse + 1; }
    bool Flush() {
        if (Count == 0)
            return true;
        if (!MarkInUse(Fb))
            return false;
        if (!FileWriteAt(Fb->Data, static_cast<int64_t>(First) * L, static_cast<uint32_t>(Count) * L, Buf.P))
            return false;
        Fb->Desc[0].InUse += Count;
        Fb->Desc[0].Dirty = true;
        First += Count;
        Count = 0;
        return true;
    }
    bool Shrink() {
        if (Slots == 0 || !Flush())
            return false;
        int32_t keep = Slots - (1023 / L + 1);
        Buf.Free();
        Slots = 0;
        if (keep >= 2 && static_cast<int64_t>(keep) * L >= 1024 && Buf.Alloc(static_cast<int64_t>(keep) * L))
            Slots = keep;
        return true;
    }
    bool Append(const uint8_t* slot) {
        if (Slots == 0) {
            int32_t ref = 0;
            return AddRecordInner(Fb, ref, slot);
        }
        std::memcpy(Buf.P + static_cast<int64_t>(Count) * L, slot, L);
        if (++Count == Slots)
            return Flush();
        return true;
    }
    // A variable record as consecutive sections, main section first.
    bool AppendVar(const uint8_t* record, int32_t length, uint8_t* section) {
        const int32_t s = L;
        int32_t done = 0;
        bool main = true;
        do {
            const int32_t room = main ? s - 6 : s - 7;
            const int32_t n = std::min(room, length - done);
            std::memset(section, 0, s);
            uint8_t* data = section;
            if (!main) {
                section[0] = 1;
                data = section + 1;
            }
            std::memcpy(data, record + done, n);
            done += n;
            int32_t link = done < length ? NextSlot() + 1 : 0;
            uint16_t count = static_cast<uint16_t>(n);
            std::memcpy(section + s - 6, &count, 2);
            std::memcpy(section + s - 4, &link, 4);
            if (!Append(section))
                return false;
            main = false;
        } while (done < length);
        return true;
    }
};

// Allocates a record buffer of a pass, giving memory back from the read-ahead window first and then
// from the append buffer until it fits; false (10411) when nothing is left to give. keep: grow only,
// keeping the contents.
bool AllocRecordBuffer(TMemBuf& buf, int64_t size, TReadAhead& window, TAppender* appender, bool keep = false) {
    for (;;) {
        if (keep ? buf.AtLeast(size) : buf.Alloc(size))
            return true;
        if (window.Shrink())
            continue;
        if (appender != nullptr && appender->Shrink())
            continue;
        if (appender != nullptr && !DbOk)
            return false; // writing out the append buffer failed
        return SetStatus(EsNoRestructureMemory);
    }
}

// The slots a continuation section names as its successor. A continuation whose first bytes a power
// cut lost (appended past the file's end, they read back as zero) looks like a main section with its
// mark 0; being named by another continuation tells it apart.
struct TNamedSlots {
    bool Built = false;
    std::vector<bool> Named;

    bool Build(TReadAhead& window, TEngineFile& file, int32_t s, int64_t slotsInFile, uint8_t* section) {
        Built = true;
        Named.assign(static_cast<size_t>(std::max<int64_t>(slotsInFile, 0)), false);
        const int32_t room = s - 7;
        for (int64_t slot = 1; slot < slotsInFile; ++slot) {
            if (!window.Read(file, slot * s, s, section)) {
                if (DbError != EsShortRead && DbError != EsOsFailure)
                    return false;
                ResetDbStatus();
                break;
            }
            if (section[0] != 1)
                continue;
            uint16_t count;
            std::memcpy(&count, section + s - 6, 2);
            int32_t link;
            std::memcpy(&link, section + s - 4, 4);
            if (count == room && link >= 1 && link < slotsInFile && link != slot)
                Named[static_cast<size_t>(link)] = true;
        }
        window.Rewind();
        return true;
    }
    // The slot at `slot` with the bytes in `section` is the torn head of a named continuation: it
    // crosses a sector boundary and everything before that boundary is zero.
    bool TornContinuation(int32_t slot, int32_t s, const uint8_t* section) const {
        if (static_cast<size_t>(slot) >= Named.size() || !Named[static_cast<size_t>(slot)])
            return false;
        const int64_t start = static_cast<int64_t>(slot) * s;
        const int64_t boundary = (start / SectorBytes + 1) * SectorBytes;
        if (boundary >= start + s)
            return false;
        for (int64_t i = 0; i < boundary - start; ++i)
            if (section[i] != 0)
                return false;
        return true;
    }

    // The smallest piece a disk writes whole.
    static constexpr int64_t SectorBytes = 512;
};

// Reads the next variable record of a raw data file from slot `cursor` on. Gives 1 with the record,
// 0 at the end of the file, 2 when it needs a buffer of `needed` bytes, -1 on a failure, -2 for a
// broken chain (the caller skips it; cursor then points behind its main section).
int ReadNextVar(TReadAhead& window, TEngineFile& file, int32_t s, int64_t slotsInFile, int32_t& cursor,
                int32_t& mainSlot, uint8_t* out, int64_t capacity, int32_t& length, int32_t& needed,
                uint8_t* section, TNamedSlots& named) {
    const int32_t maxSections = (65525 - s) / (s - 6) + 2;
    if (!named.Built && !named.Build(window, file, s, slotsInFile, section))
        return -1;
    for (; cursor < slotsInFile; ++cursor) {
        int32_t mark = 0;
        if (!window.Read(file, static_cast<int64_t>(cursor) * s, 4, &mark))
            return -1;
        if (mark != 0)
            continue;
        mainSlot = cursor;
        // First pass measures, second copies, so a long record is never cut.
        int32_t total = 0;
        int32_t slot = cursor;
        bool first = true;
        for (int sections = 1;; ++sections) {
            if (sections > maxSections)
                return ++cursor, -2;
            if (!window.Read(file, static_cast<int64_t>(slot) * s, s, section)) {
                if (DbError == EsShortRead || DbError == EsOsFailure) {
                    ResetDbStatus();
                    return ++cursor, -2;
                }
                return -1;
            }
            // A continuation without its mark is a freed or foreign slot: its bytes are no record data.
            if (!first && section[0] != 1)
                return ++cursor, -2;
            if (first && named.TornContinuation(slot, s, section))
                return ++cursor, -2;
            uint16_t count;
            std::memcpy(&count, section + s - 6, 2);
            int32_t link;
            std::memcpy(&link, section + s - 4, 4);
            // Every section but the last is full and a continuation is never empty: a chain that breaks
            // this is the torn part of an unfinished write, not a record.
            const int32_t room = first ? s - 6 : s - 7;
            if (count > room || (link != 0 && count != room) || (!first && count == 0))
                return ++cursor, -2;
            if (total + count <= capacity)
                std::memcpy(out + total, section + (first ? 0 : 1), count);
            total += count;
            first = false;
            if (link == 0)
                break;
            if (link < 1 || link >= slotsInFile)
                return ++cursor, -2;
            slot = link;
        }
        if (total == 0 || total > MaxVarRecordLength)
            return ++cursor, -2;
        if (total > capacity) {
            needed = total;
            return 2;
        }
        length = total;
        ++cursor;
        return 1;
    }
    return 0;
}

enum class TWalkStep { Record, End, Failed, NoMemory };

// The next live record of a data file walked from slot `cursor` on, into rec (slot and length with
// it): deleted fixed slots and broken variable chains are passed over, and rec grows for a longer
// variable record (NoMemory when it cannot). `dirty`: the bytes of rec that may still hold an earlier,
// longer record; they are cleared, so that a key builder never sees them.
TWalkStep NextLiveRecord(TReadAhead& window, TFileBlock* fb, bool variable, int64_t slotsInFile,
                         int64_t builderSize, int32_t& cursor, int32_t& slot, int32_t& length, TMemBuf& rec,
                         TMemBuf& section, int32_t& dirty, TNamedSlots& named) {
    const int32_t L = fb->Desc[0].SlotSize;
    for (;;) {
        length = L;
        if (!variable) {
            slot = cursor++;
            if (slot >= slotsInFile)
                return TWalkStep::End;
            if (!window.Read(fb->Data, static_cast<int64_t>(slot) * L, L, rec.P)) {
                if (DbError != EsShortRead)
                    return TWalkStep::Failed;
                ResetDbStatus();
                return TWalkStep::End;
            }
            int32_t mark;
            std::memcpy(&mark, rec.P, 4);
            if (mark == 0)
                return TWalkStep::Record;
            continue;
        }
        int32_t needed = 0;
        const int res = ReadNextVar(window, fb->Data, L, slotsInFile, cursor, slot, rec.P, rec.Size, length,
                                    needed, section.P, named);
        if (res == 0)
            return TWalkStep::End;
        if (res == -1)
            return TWalkStep::Failed;
        if (res == -2)
            continue;
        if (res == 2) {
            if (!AllocRecordBuffer(rec, std::max<int64_t>(needed, builderSize), window, nullptr))
                return TWalkStep::NoMemory;
            std::memset(rec.P, 0, rec.Size);
            dirty = 0;
            continue;
        }
        if (dirty > length)
            std::memset(rec.P + length, 0, dirty - length);
        dirty = length;
        return TWalkStep::Record;
    }
}

bool Status(int32_t code) { return SetStatus(code); }

bool CallHook(uint16_t keyNr, int32_t read, int32_t written, const void* record, uint16_t length) {
    if (!EngineProgressHook)
        return true;
    EngineProgressHook(keyNr, read, written, record, length);
    if (!DbOk)
        return Status(EsStoppedByHook);
    return true;
}

bool RestoreSaveCopy(const std::string& savePath, const std::string& dataPath) {
    TEngineFile save;
    save.Path = savePath;
    if (FileRename(save, dataPath))
        return true;
    ResetDbStatus();
    return FileCopyAndDelete(savePath, dataPath, true);
}

std::string KeyText(int32_t value) { return std::to_string(value); }

// The whole of a small file; false, with the status left alone, when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text) {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    TEngineFile f;
    f.Path = path;
    bool ok = FileOpen(f, false, true);
    if (ok) {
        const int64_t size = FileSize(f);
        ok = size >= 0 && size < (int64_t{64} << 20);
        if (ok) {
            text.resize(static_cast<size_t>(size));
            ok = size == 0 || FileReadAt(f, 0, static_cast<uint32_t>(size), text.data());
        }
        FileClose(f);
    }
    if (!ok)
        text.clear();
    RestoreDbStatus(saved);
    return ok;
}

std::string JournalSetAsideLine(const std::string& journal, const std::string& aside) {
    return "Journal " + journal + " not applied (not whole or not written for this file), set aside as " + aside +
           "\r\n";
}

// The rebuild's log ("MSG"): started afresh at its first entry of a run, with what the run's restructure
// wrote before (Carried) at its start.
struct TReindexLog {
    TEngineFile File;
    bool Open = false;
    std::string Carried;

    bool Write(const std::string& text) {
        if (!FileWriteNext(File, text.data(), static_cast<uint32_t>(text.size()))) {
            int32_t io = DbError == EsShortWrite ? 101 : LastFileOsError;
            return Status(EsLogWriteBase + io);
        }
        return true;
    }
    bool Entry(const std::string& path, const std::string& key, int keyNr, int32_t ref, bool deleted,
               const uint8_t* record, int32_t length) {
        if (!Start(path))
            return false;
        std::string line = "Key:<" + key + "> KeyNr: " + KeyText(keyNr) + " Ref: " + KeyText(ref) + " not added\r\n";
        if (deleted) {
            line += "Data record deleted - Dump follows\r\n";
            line.append(reinterpret_cast<const char*>(record), length);
            line += "\r\n\r\n";
        }
        return Write(line);
    }
    bool Start(const std::string& path) {
        if (Open)
            return true;
        File.Path = path;
        if (!FileCreate(File))
            return Status(EsLogWriteBase + LastFileOsError);
        Open = true;
        return Carried.empty() || Write(Carried);
    }
    // A record with its mark 0 whose sections do not read back whole: left out of the rebuilt file,
    // its readable bytes kept here. Slots that hold nothing (zeros, as a gap in a file reads) are
    // named by runs, one line for each run.
    bool Dropped(const std::string& path, int32_t slot, const uint8_t* bytes, int32_t length) {
        if (std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; })) {
            if (EmptyLast != 0 && slot == EmptyLast + 1) {
                EmptyLast = slot;
                return true;
            }
            if (!EndEmptyRun(path))
                return false;
            EmptyFirst = EmptyLast = slot;
            return true;
        }
        if (!EndEmptyRun(path) || !Start(path))
            return false;
        std::string line = "Ref: " + KeyText(slot) + " sections incomplete, not added - Dump follows\r\n";
        line.append(reinterpret_cast<const char*>(bytes), length);
        line += "\r\n\r\n";
        return Write(line);
    }
    bool EndEmptyRun(const std::string& path) {
        if (EmptyLast == 0)
            return true;
        const std::string slots =
            EmptyFirst == EmptyLast ? KeyText(EmptyFirst) : KeyText(EmptyFirst) + " to " + KeyText(EmptyLast);
        EmptyFirst = EmptyLast = 0;
        return Start(path) && Write("Ref: " + slots + " empty, not added\r\n");
    }
    // A journal of in-place changes the open set aside instead of applying it.
    bool JournalSetAside(const std::string& path, const std::string& dataName) {
        const std::string aside = SetAsideJournalOf(dataName);
        return aside.empty() ||
               (Start(path) && Write(JournalSetAsideLine(ForceExtension(dataName, "DIA"), aside)));
    }
    int32_t EmptyFirst = 0;
    int32_t EmptyLast = 0;
    void Close() {
        if (Open) {
            TDbSavedStatus saved;
            SaveDbStatus(saved);
            FileClose(File);
            RestoreDbStatus(saved);
            Open = false;
        }
    }
};

} // namespace

bool CopyRecordUnlessDeleted(const void* oldRecord, void* newRecord, uint16_t& length) {
    int32_t mark;
    std::memcpy(&mark, oldRecord, 4);
    if (mark != 0)
        return false;
    std::memcpy(newRecord, oldRecord, length);
    return true;
}

namespace {

bool RestructureLogging(const std::string& name, int32_t newLength, int32_t oldLength,
                        const TRecordConverter& converter, int32_t growthAllowance, bool variable, bool& logged,
                        bool keepSave = false) {
    logged = false;
    if (!EngineEntryCheck(nullptr, false, false, -1))
        return false;
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    const std::string saveBase = SaveCopyBaseName(name);
    const bool thirdPart = std::count(name.begin(), name.end(), ';') >= 2;
    const std::string dataPath = ForceExtension(dataName, "DAT");
    const std::string savePath = ForceExtension(saveBase, "SAV");
    // The copy is written under its own name and takes the data file's name only when whole, so a
    // data file beside a save copy is always a finished one.
    const std::string newPath = ForceExtension(dataName, NewCopyExtension);
    const int32_t limit = variable ? MaxVarRecordLength : MaxFixedRecordLength;
    if (oldLength > limit || newLength > limit || oldLength < MinSlotLength)
        return Status(EsRecordTooLong);
    if (FileExists(savePath) && FileExists(dataPath))
        return Status(EsSaveAndDataExist);
    ResetDbStatus();
    if (variable && !EnsureSectionBufferInner(std::max(oldLength, newLength)))
        return Status(EsNoRestructureMemory);

    // Move the old data file aside as the save copy.
    bool resuming = false;
    {
        TEngineFile data;
        data.Path = dataPath;
        if (!FileRename(data, savePath)) {
            if (DbError == EsOsFailure)
                return Status(EsSaveRenameFailed);
            if (FileExists(savePath)) {
                resuming = true; // an interrupted run left only the save copy
            } else if (thirdPart) {
                ResetDbStatus();
                TEngineFile index;
                index.Path = ForceExtension(indexName, "IX");
                FileDelete(index);
                ResetDbStatus();
                if (!FileCopyAndDelete(dataPath, savePath, true))
                    return false;
            } else {
                return Status(EsNoDataNoSave);
            }
            ResetDbStatus();
        }
    }

    TFileBlock* target = nullptr;
    TEngineFile save;
    save.Path = savePath;
    TReadAhead window;
    TAppender appender;
    TMemBuf oldRec, newRec, section;
    int32_t read = 0, written = 0;
    TReindexLog log;

    auto fail = [&]() {
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        log.Close();
        oldRec.Free();
        newRec.Free();
        if (save.Handle >= 0)
            FileClose(save);
        if (target != nullptr) {
            appender.Flush();
            CloseOrAbandonFileBlock(target);
        }
        TEngineFile newData;
        newData.Path = newPath;
        FileDelete(newData);
        if (!resuming)
            RestoreSaveCopy(savePath, dataPath);
        RestoreDbStatus(saved);
        return false;
    };

    if (!log.JournalSetAside(ForceExtension(dataName, "MSG"), dataName))
        return fail();
    logged = log.Open;
    if (!CreateFileBlockInner(dataName, indexName, newLength, 0, nullptr, NewCopyExtension))
        return fail();
    if (!OpenFileBlockInner(target, dataName + ";" + indexName, false, false, NewCopyExtension))
        return fail();
    window.Start(oldLength);
    appender.Start(target);
    int64_t newSize = variable ? (growthAllowance < 0 ? -static_cast<int64_t>(growthAllowance)
                                                      : static_cast<int64_t>(oldLength) + growthAllowance)
                               : newLength;
    if (!AllocRecordBuffer(oldRec, oldLength, window, &appender) ||
        !AllocRecordBuffer(newRec, std::max<int64_t>(newSize, newLength), window, &appender) ||
        !AllocRecordBuffer(section, std::max(oldLength, newLength), window, &appender))
        return fail();
    if (!FileOpen(save, false, true))
        return fail();

    if (!variable) {
        for (int32_t slot = 1;; ++slot) {
            if (!window.Read(save, static_cast<int64_t>(slot) * oldLength, oldLength, oldRec.P)) {
                if (DbError != EsShortRead)
                    return fail();
                ResetDbStatus();
                break;
            }
            ++read;
            std::memset(newRec.P, 0, newRec.Size);
            uint16_t length = static_cast<uint16_t>(std::min(oldLength, newLength));
            bool keep = converter(oldRec.P, newRec.P, length);
            if (!DbOk)
                return Status(EsConverterFailed), fail();
            if (keep) {
                if (!appender.Append(newRec.P))
                    return fail();
                ++written;
            }
            if (!CallHook(0, read, written, oldRec.P, static_cast<uint16_t>(oldLength)))
                return fail();
        }
    } else {
        int64_t slotsInFile = FileSize(save);
        if (slotsInFile < 0)
            return fail();
        slotsInFile /= oldLength;
        int32_t cursor = 1;
        TNamedSlots named;
        for (;;) {
            int32_t mainSlot = 0, length = 0, needed = 0;
            int res = ReadNextVar(window, save, oldLength, slotsInFile, cursor, mainSlot, oldRec.P, oldRec.Size,
                                  length, needed, section.P, named);
            if (res == 0)
                break;
            if (res == -1)
                return fail();
            if (res == -2) {
                // Broken chain: the record is left out, its main section kept in the log.
                if (window.Read(save, static_cast<int64_t>(mainSlot) * oldLength, oldLength, section.P)) {
                    if (!log.Dropped(ForceExtension(dataName, "MSG"), mainSlot, section.P, oldLength - 6))
                        return fail();
                    logged = true;
                }
                ResetDbStatus();
                continue;
            }
            if (res == 2) {
                int64_t newNeed = growthAllowance < 0 ? std::max<int64_t>(-int64_t(growthAllowance), needed)
                                                      : needed + int64_t(growthAllowance);
                if (!AllocRecordBuffer(oldRec, needed, window, &appender) ||
                    !AllocRecordBuffer(newRec, newNeed, window, &appender))
                    return fail();
                continue; // the same record again, cursor unchanged
            }
            ++read;
            std::memset(newRec.P, 0, newRec.Size);
            uint16_t newLen = static_cast<uint16_t>(std::min<int64_t>(length, newRec.Size));
            bool keep = converter(oldRec.P, newRec.P, newLen);
            if (!DbOk)
                return Status(EsConverterFailed), fail();
            if (keep) {
                if (!appender.AppendVar(newRec.P, std::min<int32_t>(newLen, static_cast<int32_t>(newRec.Size)),
                                        section.P))
                    return fail();
                ++written;
            }
            if (!CallHook(0, read, written, oldRec.P, static_cast<uint16_t>(length)))
                return fail();
        }
    }
    oldRec.Free();
    newRec.Free();
    if (!log.EndEmptyRun(ForceExtension(dataName, "MSG")))
        return fail();
    logged = logged || log.Open;
    log.Close();
    if (!appender.Flush())
        return fail();
    if (!CloseOrAbandonFileBlock(target))
        return fail();
    if (!FileClose(save))
        return fail();
    {
        TEngineFile done;
        done.Path = newPath;
        if (!FileRename(done, dataPath))
            return fail();
    }
    // The new data file is in place; a save copy that cannot be deleted now is removed by the
    // recovery at the next open.
    if (!keepSave)
        FileDelete(save);
    ResetDbStatus();
    return true;
}

} // namespace

bool RestructureFileBlock(const std::string& name, int32_t newLength, int32_t oldLength,
                          const TRecordConverter& converter, int32_t growthAllowance, bool variable) {
    bool logged = false;
    return RestructureLogging(name, newLength, oldLength, converter, growthAllowance, variable, logged);
}

namespace {

struct TRawHeader {
    bool Read = false;
    int64_t Size = 0;
    TDataHeader H{};
};

TRawHeader ReadRawHeader(const std::string& path) {
    TRawHeader r;
    TEngineFile f;
    f.Path = path;
    if (!FileOpen(f, false, true))
        return r;
    r.Size = FileSize(f);
    r.Read = r.Size >= static_cast<int64_t>(sizeof r.H) && FileReadAt(f, 0, sizeof r.H, &r.H);
    FileClose(f);
    return r;
}

// A data file left beside a save copy by an earlier version of the restructure can be the half-written
// new copy: unclosed, shorter than its header says, or still empty while the save copy holds records.
bool LooksUnfinished(const TRawHeader& data, const TRawHeader& save) {
    if (!data.Read || data.H.InUseFlag != 0 || data.H.SlotLength < MinSlotLength)
        return true;
    if (data.Size != (static_cast<int64_t>(data.H.InUse) + 1) * data.H.SlotLength)
        return true;
    return data.H.InUse == 0 && save.Read && save.H.InUse > 0;
}

} // namespace

bool RecoverInterruptedRestructure(const std::string& name) {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    const std::string dataPath = ForceExtension(dataName, "DAT");
    const std::string savePath = ForceExtension(SaveCopyBaseName(name), "SAV");
    const std::string newPath = ForceExtension(dataName, NewCopyExtension);
    bool found = false;
    if (FileExists(newPath)) {
        DeleteFileQuietly(newPath); // never finished under this name
        found = true;
    }
    if (FileExists(savePath)) {
        found = true;
        bool restore = !FileExists(dataPath);
        if (!restore && LooksUnfinished(ReadRawHeader(dataPath), ReadRawHeader(savePath))) {
            DeleteFileQuietly(dataPath);
            restore = !FileExists(dataPath);
        }
        if (restore) {
            TEngineFile save;
            save.Path = savePath;
            FileRename(save, dataPath);
        } else {
            DeleteFileQuietly(savePath); // the finished copy is in place
        }
    }
    if (found)
        DeleteFileQuietly(ForceExtension(indexName, "IX")); // its references belong to one of the copies
    RestoreDbStatus(saved);
    return found;
}

namespace {

// Checks the data header against the file's size and free chain; gives the slot length.
bool CheckDataHeader(const std::string& dataPath, int32_t& slotLength) {
    TEngineFile f;
    f.Path = dataPath;
    if (!FileOpen(f, false, true))
        return false;
    TDataHeader h;
    int64_t size = FileSize(f);
    bool ok = size >= 0 && FileReadAt(f, 0, sizeof h, &h);
    bool consistent = false;
    if (ok && h.SlotLength > 0) {
        consistent = size % h.SlotLength == 0 && size / h.SlotLength == static_cast<int64_t>(h.InUse) + 1;
        if (consistent && h.FirstFree != -1) {
            int32_t link = 0;
            consistent = h.FirstFree >= 1 && h.FirstFree <= h.InUse &&
                         FileReadAt(f, static_cast<int64_t>(h.FirstFree) * h.SlotLength, 4, &link) && link != 0;
        }
    }
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    FileClose(f);
    RestoreDbStatus(saved);
    if (!ok && DbError != EsShortRead)
        return false;
    if (!consistent)
        return Status(EsHeaderMismatch);
    ResetDbStatus();
    slotLength = h.SlotLength;
    return true;
}

enum { BulkDone, BulkFallBack, BulkFailed };

// The keys of one key number gathered by a bulk pass: entries of a length byte, the key and the slot,
// in blocks from SafeGetMem. The room left in the last block is kept at hand, as thirty arenas take
// turns. Cleared, the full-sized blocks go on to hold the pages of the keys built next: memory the
// build has touched already costs less than fresh.
struct TKeyArena {
    struct TBlock {
        uint8_t* P;
        int64_t Size, Used; // Used: of all but the last block, whose end is Cur
    };
    std::vector<TBlock> Blocks;
    uint8_t* Cur = nullptr;
    uint8_t* End = nullptr;
    int64_t Bytes = 0;
    int32_t Count = 0;
    // What all keys so far begin with, measured while each key is still in the cache.
    const uint8_t* First = nullptr;
    int Shared = 0;

    TKeyArena() = default;
    TKeyArena(const TKeyArena&) = delete;
    TKeyArena& operator=(const TKeyArena&) = delete;
    ~TKeyArena() { Clear(nullptr); }

    bool Append(const std::string& key, int32_t slot) {
        const int64_t n = 1 + static_cast<int64_t>(key.size()) + 4;
        if (End - Cur < n) {
            const int64_t size = std::max<int64_t>(
                n, Blocks.empty() ? 4096 : std::min<int64_t>(2 * Blocks.back().Size, BulkBlockBytes));
            auto* block = static_cast<uint8_t*>(SafeGetMem(size));
            if (block == nullptr)
                return false;
            if (!Blocks.empty())
                Blocks.back().Used = Cur - Blocks.back().P;
            Blocks.push_back(TBlock{block, size, 0});
            Bytes += size;
            Cur = block;
            End = block + size;
        }
        uint8_t* p = Cur;
        p[0] = static_cast<uint8_t>(key.size());
        std::memcpy(p + 1, key.data(), key.size());
        std::memcpy(p + 1 + key.size(), &slot, 4);
        Cur += n;
        if (Count++ == 0) {
            First = p;
            Shared = p[0];
        } else {
            const int most = std::min<int>(Shared, p[0]);
            int same = 0;
            while (same < most && First[1 + same] == p[1 + same])
                ++same;
            Shared = same;
        }
        return true;
    }
    // Calls f(begin, end) for the used part of every block in turn.
    template <typename F> void ForEachBlock(F f) const {
        for (const TBlock& b : Blocks)
            f(b.P, &b == &Blocks.back() ? Cur : b.P + b.Used);
    }
    // Full-sized blocks go to pages when given.
    void Clear(TBulkPages* pages) {
        for (const TBlock& b : Blocks) {
            if (pages != nullptr && b.Size == BulkBlockBytes)
                pages->Lend(b.P);
            else
                SafeFreeMem(b.P);
        }
        Blocks.clear();
        Cur = End = nullptr;
        Bytes = 0;
        Count = 0;
        First = nullptr;
        Shared = 0;
    }
};

// Sorts the keys of one arena into index order. It touches nothing but the arena, which it only
// reads, and its own vectors, so that it can run on a second thread.
struct TKeySort {
    // The sort looks at the items alone as long as the keys end within their sixteen bytes, and
    // the build reads the entries in sorted order a few ahead.
    struct TItem {
        uint64_t High, Low; // sixteen key bytes from the first that differ, big-endian
        const uint8_t* Entry;
        int32_t Ref;
        uint8_t Len;
    };
    std::vector<TItem> Items, Spread;
    std::vector<uint32_t> BucketStart, BucketFill;
    bool Sorted = false; // false also when memory ran out

    void Sort(const TKeyArena& arena) {
        try {
            SortItems(arena);
            Sorted = true;
        } catch (const std::bad_alloc&) {
            Sorted = false;
        }
    }

private:
    void SortItems(const TKeyArena& arena) {
        Items.clear();
        Items.reserve(static_cast<size_t>(arena.Count));
        // Keys of a column that is mostly empty share a long run of blanks: the prefixes start
        // behind what all keys share, so that most comparisons end in them.
        const int shared = arena.Shared;
        arena.ForEachBlock([&](const uint8_t* begin, const uint8_t* end) {
            for (const uint8_t* p = begin; p < end; p += 5 + p[0]) {
                uint8_t bytes[16] = {};
                std::memcpy(bytes, p + 1 + shared, std::min(16, p[0] - shared));
                uint64_t high, low;
                std::memcpy(&high, bytes, 8);
                std::memcpy(&low, bytes + 8, 8);
                int32_t ref;
                std::memcpy(&ref, p + 1 + p[0], 4);
                Items.push_back(TItem{__builtin_bswap64(high), __builtin_bswap64(low), p, ref, p[0]});
            }
        });
        // Equal keys in slot order, as the index orders them.
        const int whole = shared + 16;
        auto less = [whole](const TItem& a, const TItem& b) {
            if (a.High != b.High)
                return a.High < b.High;
            if (a.Low != b.Low)
                return a.Low < b.Low;
            if (a.Len > whole || b.Len > whole) {
                const int c = std::memcmp(a.Entry + 1, b.Entry + 1, std::min(a.Len, b.Len));
                if (c != 0)
                    return c < 0;
            }
            if (a.Len != b.Len)
                return a.Len < b.Len;
            return a.Ref < b.Ref;
        };
        // Keys gathered in slot order are often in index order already: the record numbers, and the
        // blanks of a column that no record fills.
        if (std::is_sorted(Items.begin(), Items.end(), less))
            return;
        // Many keys: first into buckets by their first two bytes, so that the sort works within
        // small ranges.
        constexpr size_t Buckets = 1 << 16, BucketsFrom = 1 << 14;
        if (Items.size() < BucketsFrom) {
            std::sort(Items.begin(), Items.end(), less);
            return;
        }
        BucketStart.assign(Buckets + 1, 0);
        for (const TItem& item : Items)
            ++BucketStart[(item.High >> 48) + 1];
        for (size_t b = 1; b <= Buckets; ++b)
            BucketStart[b] += BucketStart[b - 1];
        Spread.resize(Items.size());
        BucketFill.assign(BucketStart.begin(), BucketStart.end() - 1);
        for (const TItem& item : Items)
            Spread[BucketFill[item.High >> 48]++] = item;
        Items.swap(Spread);
        for (size_t b = 0; b < Buckets; ++b)
            if (BucketStart[b + 1] - BucketStart[b] > 1)
                std::sort(Items.begin() + BucketStart[b], Items.begin() + BucketStart[b + 1], less);
    }
};

// What one bulk pass may hold in gathered keys: beyond it the pass gives up its last key numbers,
// which the next pass gathers. A logbook of a million QSOs holds near a gigabyte of keys over its
// thirty key numbers: with 32 MB every pass took a single key number and read the whole data file
// again for it, which cost more than the keys themselves.
constexpr int64_t DefaultBulkBudget = int64_t{256} << 20;
int64_t BulkBudget = DefaultBulkBudget;

// Builds the keys of a freshly created index in few passes over the data file: each pass gathers the
// keys of as many key numbers as its budget holds, sorts them and builds each index bottom-up from
// the sorted keys, writing every page once, where thirty passes in record order each touched the
// whole index. The keys and their order are the same. BulkFallBack (nothing to report, the index partly
// built) when a key that allows no duplicates occurs twice, a key is too long or memory runs out:
// the caller then builds the index anew the classic way, which settles those cases as it always did.
int BulkReindexPasses(TFileBlock* fb, int keyCount, const TEngineKeyDef* keyTable,
                      const TEngineKeyBuilder& keyBuilder, bool variable, const TRebuildOptions& options,
                      TBulkPages& pages) {
    const int32_t L = fb->Desc[0].SlotSize;
    TReadAhead window;
    TMemBuf rec, section;
    TNamedSlots named;
    const int64_t builderSize = std::max<int64_t>(L, options.BuilderBufferSize);
    window.Start(L);
    if (!AllocRecordBuffer(rec, builderSize, window, nullptr) ||
        !AllocRecordBuffer(section, L, window, nullptr)) {
        ResetDbStatus();
        return BulkFallBack;
    }
    std::memset(rec.P, 0, rec.Size);
    const int64_t slotsInFile = static_cast<int64_t>(fb->Desc[0].InUse) + 1;
    std::vector<TKeyArena> arenas(static_cast<size_t>(keyCount) + 1);
    std::string key;
    for (int first = 1; first <= keyCount;) {
        int last = keyCount;
        window.Rewind();
        int32_t cursor = 1, read = 0;
        int32_t dirty = static_cast<int32_t>(rec.Size); // bytes of rec that may hold an earlier record
        for (;;) {
            int32_t slot = 0, length = L;
            const TWalkStep step = NextLiveRecord(window, fb, variable, slotsInFile, builderSize, cursor,
                                                  slot, length, rec, section, dirty, named);
            if (step == TWalkStep::End)
                break;
            if (step == TWalkStep::Failed)
                return BulkFailed;
            if (step == TWalkStep::NoMemory) {
                ResetDbStatus();
                return BulkFallBack;
            }
            ++read;
            int64_t held = 0;
            for (int i = first; i <= last; ++i) {
                key.clear();
                keyBuilder(rec.P, static_cast<uint16_t>(i), key);
                if (!DbOk) {
                    Status(EsKeyBuilderFailed);
                    return BulkFailed;
                }
                if (key.size() > keyTable[i - 1].KeyLength || !arenas[i].Append(key, slot))
                    return BulkFallBack;
                if (!CallHook(static_cast<uint16_t>(i), read, arenas[i].Count, rec.P,
                              static_cast<uint16_t>(length)))
                    return BulkFailed;
                held += arenas[i].Bytes;
            }
            for (; held > BulkBudget && last > first; --last) {
                held -= arenas[last].Bytes;
                arenas[last].Clear(&pages);
            }
        }
        // The keys of the next number are sorted beside the build of the current one's index.
        TKeySort sorts[2];
        std::thread helper;
        const auto waitHelper = [&] {
            if (helper.joinable()) helper.join();
        };
        sorts[0].Sort(arenas[first]);
        for (int i = first; i <= last; ++i) {
            TKeySort& current = sorts[(i - first) % 2];
            if (i < last) {
                TKeySort& following = sorts[(i - first + 1) % 2];
                const TKeyArena& arena = arenas[i + 1];
                try {
                    helper = std::thread([&following, &arena] { following.Sort(arena); });
                } catch (const std::system_error&) {
                    following.Sort(arena); // no thread to be had: in turn
                }
            }
            const std::vector<TKeySort::TItem>& items = current.Items;
            size_t next = 0;
            const TBulkKeyFeed feed = [&](const uint8_t*& key, uint8_t& length, int32_t& ref) {
                if (next + 16 < items.size())
                    __builtin_prefetch(items[next + 16].Entry);
                const TKeySort::TItem& item = items[next++];
                key = item.Entry + 1;
                length = item.Len;
                ref = item.Ref;
            };
            if (!current.Sorted) {
                waitHelper();
                return BulkFallBack;
            }
            const bool loaded = BulkLoadKeys(fb, i, static_cast<int64_t>(items.size()), feed, &pages);
            waitHelper();
            if (!loaded) {
                // A key twice where the index allows it once: the classic passes settle it.
                if (DbError != EsKeyExists)
                    return BulkFailed;
                ResetDbStatus();
                return BulkFallBack;
            }
            arenas[i].Clear(&pages);
        }
        first = last + 1;
    }
    return BulkDone;
}

// The pages are held and written in position order, the bytes those of pages written one by one.
// An eighth of the pass budget holds the pages of several keys, whose slots in a row then go out in
// one write; holding more saved no time, as fresh memory costs about what the writes save.
int BulkReindex(TFileBlock* fb, int keyCount, const TEngineKeyDef* keyTable,
                const TEngineKeyBuilder& keyBuilder, bool variable, const TRebuildOptions& options) {
    TBulkPages pages(fb, BulkBudget / 8);
    const int result = BulkReindexPasses(fb, keyCount, keyTable, keyBuilder, variable, options, pages);
    if (result == BulkDone)
        return pages.Flush() ? BulkDone : BulkFailed;
    if (result == BulkFailed) {
        // The index stays marked incomplete; what was built goes out as it would have page by page.
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        pages.Flush();
        RestoreDbStatus(saved);
    }
    return result; // falling back, the index is made anew
}

} // namespace

void SetReindexPassBudget(int64_t bytes) {
    BulkBudget = bytes > 0 ? bytes : DefaultBulkBudget;
}

namespace {

bool ReindexInner(const std::string& name, int keyCount, const TEngineKeyDef* keyTable, bool& logWritten,
                  bool deleteDuplicates, const TEngineKeyBuilder& keyBuilder, bool variable,
                  const TRebuildOptions& options) {
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    const std::string dataPath = ForceExtension(dataName, "DAT");
    int32_t L = 0;
    if (!CheckDataHeader(dataPath, L))
        return false;
    if (L > (variable ? MaxVarRecordLength : MaxFixedRecordLength) || L < MinSlotLength)
        return Status(EsRecordTooLong);
    if (keyCount < 0 || keyCount > MaxKeys)
        return Status(EsTooManyKeys);
    if (variable && !EnsureSectionBufferInner(L))
        return Status(EsNoRestructureMemory);

    // A fresh index file opened as fb; the data file's stand-in is the placeholder with the log's
    // extension.
    TFileBlock* fb = nullptr;
    auto openFreshIndex = [&]() {
        if (!CreateFileBlockInner(dataName, indexName, L, keyCount, keyTable, "MSG"))
            return false;
        {
            TEngineFile placeholder;
            placeholder.Path = ForceExtension(dataName, "MSG");
            FileDelete(placeholder);
            ResetDbStatus();
        }
        {
            TEngineFile data;
            data.Path = dataPath;
            if (!FileOpen(data, false, false))
                return false;
            int32_t k = keyCount;
            uint8_t zero = 0;
            bool ok = FileWriteAt(data, 16, 4, &k) && FileWriteAt(data, 20, 1, &zero);
            TDbSavedStatus saved;
            SaveDbStatus(saved);
            FileClose(data);
            RestoreDbStatus(saved);
            if (!ok)
                return false;
        }
        if (!OpenFileBlockInner(fb, dataName + ";" + indexName, false, false))
            return false;
        // Until the last key is built the index says it is incomplete, whatever stops the pass; the
        // mark makes the close sync the index before the data header says it is current.
        fb->IndexIncomplete = true;
        if (MarkInUse(fb))
            return true;
        // Not left open: the next open of the file would find it in use.
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        CloseOrAbandonFileBlock(fb);
        fb = nullptr;
        RestoreDbStatus(saved);
        return false;
    };
    // The placeholder of the fresh index takes the log's name: what the restructure logged is kept.
    std::string carried;
    if (options.CarryLog)
        ReadWholeFile(ForceExtension(dataName, "MSG"), carried);
    // After a restructure its log holds the line already.
    const std::string aside = options.CarryLog ? std::string() : SetAsideJournalOf(dataName);
    if (!aside.empty())
        carried = JournalSetAsideLine(ForceExtension(dataName, "DIA"), aside) + carried;
    if (!openFreshIndex())
        return false;
    const int bulk = BulkReindex(fb, keyCount, keyTable, keyBuilder, variable, options);
    if (bulk == BulkDone) {
        fb->IndexIncomplete = false;
        if (!carried.empty()) {
            TReindexLog log;
            log.Carried = carried;
            const bool ok = log.Start(ForceExtension(dataName, "MSG"));
            log.Close();
            if (!ok) {
                TDbSavedStatus saved;
                SaveDbStatus(saved);
                CloseOrAbandonFileBlock(fb);
                RestoreDbStatus(saved);
                return false;
            }
            logWritten = true;
        }
        return CloseOrAbandonFileBlock(fb);
    }
    {
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        CloseOrAbandonFileBlock(fb);
        fb = nullptr;
        RestoreDbStatus(saved);
    }
    if (bulk == BulkFailed)
        return false;
    // A key that collides or memory that ran out: the passes below start again from an empty index,
    // so collisions are settled exactly as they always were.
    ResetDbStatus();
    if (!openFreshIndex())
        return false;
    TReadAhead window;
    TReindexLog log;
    log.Carried = carried;
    TMemBuf rec, section;
    TNamedSlots named;
    auto fail = [&]() {
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        log.Close();
        if (fb != nullptr)
            CloseOrAbandonFileBlock(fb);
        RestoreDbStatus(saved);
        return false;
    };
    const int64_t builderSize = std::max<int64_t>(L, options.BuilderBufferSize);
    window.Start(L);
    if (!AllocRecordBuffer(rec, builderSize, window, nullptr) || !AllocRecordBuffer(section, L, window, nullptr))
        return fail();
    std::memset(rec.P, 0, rec.Size);
    const std::string logPath = ForceExtension(dataName, "MSG");
    int64_t slotsInFile = static_cast<int64_t>(fb->Desc[0].InUse) + 1;
    auto build = [&](const uint8_t* record, int keyNr, std::string& key) {
        key.clear();
        keyBuilder(record, static_cast<uint16_t>(keyNr), key);
        return DbOk || Status(EsKeyBuilderFailed);
    };

    for (int i = 1; i <= keyCount; ++i) {
        const TAutoNumberKey* autoKey = nullptr;
        for (const TAutoNumberKey& a : options.AutoNumbers)
            if (a.KeyNr == i && a.Offset >= 4 && a.Offset + 4 <= (variable ? L - 6 : L) && a.Increment > 0)
                autoKey = &a;
        struct TCollision {
            int32_t Slot;
            std::vector<uint8_t> Record;
        };
        std::vector<TCollision> collisions;
        int64_t highest = 0;
        window.Rewind();
        int32_t read = 0, added = 0;
        int32_t cursor = 1;
        int32_t dirty = static_cast<int32_t>(rec.Size); // bytes of rec that may hold an earlier record
        for (;;) {
            int32_t slot = 0, length = L;
            const TWalkStep step = NextLiveRecord(window, fb, variable, slotsInFile, builderSize, cursor,
                                                  slot, length, rec, section, dirty, named);
            if (step == TWalkStep::End)
                break;
            if (step != TWalkStep::Record)
                return fail();
            ++read;
            if (autoKey != nullptr) {
                int32_t number;
                std::memcpy(&number, rec.P + autoKey->Offset, 4);
                highest = std::max<int64_t>(highest, number);
            }
            std::string key;
            if (!build(rec.P, i, key))
                return fail();
            if (AddKeyInner(fb, i, slot, key)) {
                ++added;
            } else if (DbError == EsKeyExists) {
                ResetDbStatus();
                if (autoKey != nullptr && !deleteDuplicates) {
                    // Numbered anew once the pass knows the highest number in use.
                    collisions.push_back({slot, std::vector<uint8_t>(rec.P, rec.P + rec.Size)});
                } else {
                    if (!log.Entry(logPath, key, i, slot, deleteDuplicates, rec.P, L))
                        return fail();
                    logWritten = true;
                }
                if (deleteDuplicates) {
                    for (int j = 1; j < i; ++j) {
                        std::string earlier;
                        if (!build(rec.P, j, earlier))
                            return fail();
                        DeleteKeyInner(fb, j, slot, earlier);
                        ResetDbStatus();
                    }
                    if (!(variable ? DeleteVarRecordInner(fb, slot) : DeleteRecordInner(fb, slot)))
                        return fail();
                    window.MarkDeleted(slot);
                }
            } else {
                return fail();
            }
            if (!CallHook(static_cast<uint16_t>(i), read, added, rec.P, static_cast<uint16_t>(length)))
                return fail();
        }
        for (TCollision& c : collisions) {
            std::string oldKey;
            if (!build(c.Record.data(), i, oldKey))
                return fail();
            std::vector<uint8_t> renumbered = c.Record;
            std::string key;
            int64_t number = highest;
            bool placed = false;
            for (int tries = 0; tries < 100 && !placed; ++tries) {
                number += autoKey->Increment;
                if (number > INT32_MAX)
                    break;
                auto value = static_cast<int32_t>(number);
                std::memcpy(renumbered.data() + autoKey->Offset, &value, 4);
                if (!build(renumbered.data(), i, key))
                    return fail();
                placed = AddKeyInner(fb, i, c.Slot, key);
                if (!placed && DbError != EsKeyExists)
                    return fail();
                ResetDbStatus();
            }
            if (!log.Entry(logPath, oldKey, i, c.Slot, false, nullptr, 0))
                return fail();
            logWritten = true;
            if (!placed)
                continue; // kept in the data file and its other keys
            highest = number;
            ++added;
            if (!log.Write("Data record kept with the new number " + KeyText(static_cast<int32_t>(number)) +
                           "\r\n"))
                return fail();
            if (!FileWriteAt(fb->Data, static_cast<int64_t>(c.Slot) * L + autoKey->Offset, 4,
                             renumbered.data() + autoKey->Offset))
                return fail();
            // Keys built before this one may contain the number too.
            for (int j = 1; j < i; ++j) {
                std::string before, after;
                if (!build(c.Record.data(), j, before) || !build(renumbered.data(), j, after))
                    return fail();
                if (before == after)
                    continue;
                DeleteKeyInner(fb, j, c.Slot, before);
                ResetDbStatus();
                if (!AddKeyInner(fb, j, c.Slot, after)) {
                    if (DbError != EsKeyExists)
                        return fail();
                    ResetDbStatus();
                    if (!log.Entry(logPath, after, j, c.Slot, false, nullptr, 0))
                        return fail();
                }
            }
        }
    }
    rec.Free();
    // What the restructure logged is kept when this pass logged nothing of its own.
    if (!log.Carried.empty() && !log.Start(logPath))
        return fail();
    log.Close();
    fb->IndexIncomplete = false;
    return CloseOrAbandonFileBlock(fb);
}

} // namespace

bool ReindexFileBlock(const std::string& name, int keyCount, const TEngineKeyDef* keyTable, bool& logWritten,
                      bool deleteDuplicates, const TEngineKeyBuilder& keyBuilder, bool variable,
                      const TRebuildOptions& options) {
    logWritten = false;
    if (!EngineEntryCheck(nullptr, false, false, -1))
        return false;
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    const std::string indexPath = ForceExtension(indexName, "IX");
    const std::string asidePath = ForceExtension(indexName, IndexAsideExtension);
    // The old index is set aside rather than deleted: a pass that fails, for lack of room above all,
    // puts it back and leaves the files as they were; the data file's mark still asks for a rebuild.
    bool setAside = false;
    if (FileExists(indexPath)) {
        DeleteFileQuietly(asidePath);
        ResetDbStatus();
        TEngineFile index;
        index.Path = indexPath;
        setAside = FileRename(index, asidePath);
        ResetDbStatus();
    }
    const bool ok = ReindexInner(name, keyCount, keyTable, logWritten, deleteDuplicates, keyBuilder, variable, options);
    if (setAside) {
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        if (!ok) {
            DeleteFileQuietly(indexPath);
            TEngineFile aside;
            aside.Path = asidePath;
            FileRename(aside, indexPath);
        } else {
            DeleteFileQuietly(asidePath);
        }
        RestoreDbStatus(saved);
    }
    return ok;
}

bool RebuildFixedFileBlock(const std::string& name, int32_t recordLength, int keyCount,
                           const TEngineKeyDef* keyTable, const TEngineKeyBuilder& keyBuilder,
                           const TRebuildOptions& options) {
    return ReorgFixedFileBlock(name, recordLength, keyCount, keyTable, recordLength, keyBuilder,
                               CopyRecordUnlessDeleted, options);
}

bool RebuildVarFileBlock(const std::string& name, int32_t sectionLength, int keyCount,
                         const TEngineKeyDef* keyTable, const TEngineKeyBuilder& keyBuilder,
                         const TRebuildOptions& options) {
    return ReorgVarFileBlock(name, sectionLength, keyCount, keyTable, sectionLength, 0, keyBuilder,
                             CopyRecordUnlessDeleted, options);
}

namespace {

// The restructure, then the reindex, which keeps at the log's start what the restructure logged.
bool RestructureAndReindex(const std::string& name, int32_t newLength, int keyCount, const TEngineKeyDef* keyTable,
                           int32_t oldLength, int32_t growthAllowance, bool variable,
                           const TEngineKeyBuilder& keyBuilder, const TRecordConverter& converter,
                           const TRebuildOptions& options) {
    bool logged = false;
    if (!RestructureLogging(name, newLength, oldLength, converter, growthAllowance, variable, logged, keyCount > 0))
        return false;
    if (keyCount <= 0)
        return true;
    bool logWritten = false;
    TRebuildOptions carry = options;
    carry.CarryLog = logged;
    const bool ok = ReindexFileBlock(name, keyCount, keyTable, logWritten, false, keyBuilder, variable, carry);
    // The save copy goes once the new index is whole; a reindex that fails brings back the data file
    // as it was, beside its old index, and the next open rebuilds both again.
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    const std::string savePath = ForceExtension(SaveCopyBaseName(name), "SAV");
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    if (!ok) {
        DeleteFileQuietly(ForceExtension(dataName, "DAT"));
        RestoreSaveCopy(savePath, ForceExtension(dataName, "DAT"));
    } else {
        DeleteFileQuietly(savePath);
    }
    RestoreDbStatus(saved);
    return ok;
}

} // namespace

bool ReorgFixedFileBlock(const std::string& name, int32_t newRecordLength, int keyCount,
                         const TEngineKeyDef* keyTable, int32_t oldRecordLength, const TEngineKeyBuilder& keyBuilder,
                         const TRecordConverter& converter, const TRebuildOptions& options) {
    return RestructureAndReindex(name, newRecordLength, keyCount, keyTable, oldRecordLength, 0, false, keyBuilder,
                                 converter, options);
}

bool ReorgVarFileBlock(const std::string& name, int32_t newSectionLength, int keyCount,
                       const TEngineKeyDef* keyTable, int32_t oldSectionLength, int32_t growthAllowance,
                       const TEngineKeyBuilder& keyBuilder, const TRecordConverter& converter,
                       const TRebuildOptions& options) {
    return RestructureAndReindex(name, newSectionLength, keyCount, keyTable, oldSectionLength, growthAllowance, true,
                                 keyBuilder, converter, options);
}

bool EngineRepairSlotLength(const std::string& name, int32_t slotLength) {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    TEngineFile f;
    f.Path = ForceExtension(dataName, "DAT");
    bool repaired = false;
    if (slotLength >= MinSlotLength && FileOpen(f, false, false)) {
        TDataHeader h{};
        int64_t size = FileSize(f);
        bool read = size >= slotLength && FileReadAt(f, 0, sizeof h, &h);
        // Only a header whose other counts still describe the file is mended: then the slot length
        // alone is wrong, and a file of another layout is never taken for a damaged one.
        bool ownLengthFits = size % slotLength == 0 && size / slotLength == static_cast<int64_t>(h.InUse) + 1;
        bool storedFits = h.SlotLength > 0 && size % h.SlotLength == 0 &&
                          size / h.SlotLength == static_cast<int64_t>(h.InUse) + 1;
        if (read && h.SlotLength != slotLength && ownLengthFits && !storedFits) {
            uint8_t inUse = 1; // the rebuild that follows copies the records with the mended length
            repaired = FileWriteAt(f, 12, 4, &slotLength) && FileWriteAt(f, 20, 1, &inUse);
        }
        FileClose(f);
    }
    RestoreDbStatus(saved);
    return repaired;
}

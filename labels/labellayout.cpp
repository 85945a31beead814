/*
 * Stores the objects of a label design as a stream of tagged bytes and builds them again from it.
 * A stream too long for one record is split over a chain with the same category and name: sequence
 * 0 is the main record, 1, 2 and so on continue it. Saving measures and packs the objects first,
 * then writes the continuations and last the main record; loading walks the chain and lets the
 * factory registered for each tag create the object. Designs and templates share the loader but
 * have their own file and buffer. Results of file calls arrive in the global DbShellStatus, which
 * the next call overwrites. The last part fills template placeholders with headings or sample
 * values.
 */
#include "labels/labellayout.h"

#include "core/messages.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <array>
#include <memory>
#include <cstring>
#include <vector>

// Called when container and stored design agree: after loading into a Sheet container and after a
// successful save. May stay null.
void (*ClearDesignerChangedHook)() = nullptr;
// Consulted only for a PrintPage container with an object that wants its text typed in; while
// null, no text is asked for.
bool (*IsPrintPreviewPageHook)(TLabelContainer* container) = nullptr;

namespace {

// Indexed by the tag as an unsigned byte, so 256 entries cover each possible tag without a range
// check. A null entry is an unknown class.
std::array<TLabelObjectFactory, 256> Factories{};

// One stored record of a design: its sequence number and bytes (fixed part + chunk).
struct TStoredChunk {
    int32_t Sequence = 0;
    std::vector<uint8_t> Bytes;
};

// Lengths come from the file and are used as copy sizes and read limits, so they are checked
// before use.
bool ValidStreamLength(int32_t length) {
    return length >= 0 && length <= LabelStreamMax;
}

// Reads the chain of continuation records k = 1, 2 ... as stored now.
std::vector<TStoredChunk> ReadContinuations(const std::string& category, const std::string& name) {
    std::vector<TStoredChunk> chain;
    // The chain ends at the first sequence number that is not found, so the numbers must have no
    // gaps.
    for (int32_t k = 1;; ++k) {
        LabelFile->ReadFind(1, LabelLayoutKey(category, name, k));
        if (DbShellStatus != 0) break;
        const int32_t length = LayoutRec(CurrentLabelRecord).StreamLength;
        // For an impossible length only the fixed part is kept, so the copy stays inside the
        // record.
        const int32_t size = LabelRecordFixed + (ValidStreamLength(length) ? length : 0);
        chain.push_back({k, std::vector<uint8_t>(CurrentLabelRecord, CurrentLabelRecord + size)});
    }
    return chain;
}

// Writes one continuation record: rewritten when it exists, added otherwise. True on success.
bool StoreContinuation(const std::string& category, const std::string& name, int32_t sequence,
                       const uint8_t* bytes, int32_t size) {
    // The search also decides between update and add, and makes the record to be updated the
    // current one.
    LabelFile->ReadFind(1, LabelLayoutKey(category, name, sequence));
    const bool exists = DbShellStatus == 0;
    if (!exists) LabelFile->ClearRecord();
    // The whole buffer is cleared, so that no bytes of a longer record read before remain behind
    // the new ones.
    std::memset(CurrentLabelRecord, 0, LabelRecordMax);
    std::memcpy(CurrentLabelRecord, bytes, static_cast<std::size_t>(size));
    LabelFile->SetVarRecLength(static_cast<uint16_t>(size));
    if (exists)
        LabelFile->UpdateRecord();
    else
        LabelFile->AddRecord();
    return DbShellStatus == 0;
}

void DeleteContinuation(const std::string& category, const std::string& name, int32_t sequence) {
    LabelFile->ReadFind(1, LabelLayoutKey(category, name, sequence));
    if (DbShellStatus == 0) LabelFile->DeleteRecord(0);
}

// Puts the chain read before the save back: stored records rewritten, new ones removed.
void RestoreContinuations(const std::string& category, const std::string& name,
                          const std::vector<TStoredChunk>& old, int32_t written) {
    // written counts the record whose store failed as well. With two old records and a failure at
    // 3, records 1 and 2 get their old bytes back and 3 is deleted.
    for (int32_t k = 1; k <= written; ++k) {
        if (k <= static_cast<int32_t>(old.size()))
            StoreContinuation(category, name, k, old[k - 1].Bytes.data(),
                              static_cast<int32_t>(old[k - 1].Bytes.size()));
        else
            DeleteContinuation(category, name, k);
    }
}

void FindMainRecord(TDbFile* file, const std::string& category, const std::string& name) {
    file->ReadFind(1, LabelLayoutKey(category, name, 0));
}

// Steps on in key order and accepts the record only if category and name still match. On false the
// buffer may already hold another design's record, so the caller has to find its own again.
bool NextChunk(TDbFile* file, uint8_t* buffer, const std::string& category, const std::string& name) {
    if (file == nullptr || name.empty() || LayoutRec(buffer).StreamLength == 0) return false;
    file->ReadNext(1);
    if (DbShellStatus != 0) return false;
    const TLabelLayoutRec& rec = LayoutRec(buffer);
    return rec.Category.Get() == category && rec.Name.Get() == name;
}

// The loader shared by designs and templates.
void LoadLayout(TDbFile* file, uint8_t* buffer, TLabelContainer& container, bool isTemplate, bool sample) {
    if (file == nullptr || buffer == nullptr) return;
    TLabelLayoutRec& rec = LayoutRec(buffer);
    // Copies, because rec refers to the buffer and shows different contents after each NextChunk.
    const std::string category = rec.Category.Get();
    const std::string name = rec.Name.Get();
    const TLabelContainerKind kind = container.ContainerKind();
    bool askTexts = false;
    int leftOut = 0;
    // Other containers and templates keep what they hold, and the loaded objects are added to it.
    if (!isTemplate && (kind == TLabelContainerKind::LabelPanel || kind == TLabelContainerKind::Sheet))
        container.FreeObjects();
    // Positions in the stream count from 1, hence Stream[i - 1].
    int32_t i = 1;
    for (;;) {
        // A stored length outside the chunk is damage: nothing past it is read.
        const int32_t length = rec.StreamLength;
        if (!ValidStreamLength(length)) break;
        // Decides that a chunk is used up. With length 40 a tag is still read at position 38, but
        // at 39 the next chunk is fetched and reading restarts at 1.
        if (i + 1 >= length || i + 1 > LabelStreamMax) {
            if (!NextChunk(file, buffer, category, name)) break;
            i = 1;
            continue;
        }
        const auto tag = static_cast<uint8_t>(rec.Stream[i - 1]);
        ++i;
        const TLabelObjectFactory factory = Factories[tag];
        std::unique_ptr<TLabelObject> made = factory != nullptr ? factory(&container) : nullptr;
        // The size of an unknown object is not known, so the rest of its chunk is skipped. The
        // next chunk can be read again, since saving never splits an object across two.
        if (made == nullptr) {
            if (!NextChunk(file, buffer, category, name)) break;
            i = 1;
            continue;
        }
        TLabelObject* object = container.AddObject(std::move(made));
        // Discards the count left by earlier reads, so that the call after reading counts this
        // object's refused values only.
        TakeRefusedStreamDoubles();
        const bool read = object->ReadFromStream(rec.Stream, i, length);
        if (TakeRefusedStreamDoubles() > 0) {
            // Impossible measures: the object is left out, so that no paint or print ever meets them.
            object->FreeOwnedObjects();
            container.FreeObject(object);
            ++leftOut;
            if (!read) break;
            continue;
        }
        // The object is still loaded, only hidden outside the sheet.
        if (object->SheetOnly() && kind != TLabelContainerKind::Sheet) object->Visible = false;
        if (!read) break;
        object->AfterLoad();
        if (tag == 'T' && object->AsksTextAtPrint()) askTexts = true;
        if (isTemplate && tag == 'H') object->PrepareForTemplate(sample);
    }
    // Said where the design is shown or edited; a print run, which loads it once per label, is quiet.
    if (leftOut > 0 && kind != TLabelContainerKind::PrintPage)
        ShowInfo(LangStr("Das Layout \"" + name +
                             "\" ist besch\xE4"
                             "digt: " +
                             std::to_string(leftOut) +
                             " Objekt(e) mit unm\xF6glichen Ma\xDF"
                             "en wurden ausgelassen.",
                         "The layout \"" + name + "\" is damaged: " + std::to_string(leftOut) +
                             " object(s) with impossible measures were left out."));
    if (isTemplate) return;
    // The walk has left the buffer on a later record. Callers of LoadLabelLayout go on using
    // CurrentLabelRecord as the main record, so it is fetched again.
    FindMainRecord(file, category, name);
    if (kind == TLabelContainerKind::Sheet && ClearDesignerChangedHook) ClearDesignerChangedHook();
    // Asked only after the whole design is loaded and the main record is back.
    if (askTexts && kind == TLabelContainerKind::PrintPage && IsPrintPreviewPageHook &&
        IsPrintPreviewPageHook(&container)) {
        for (const auto& object : container.Objects())
            if (object->AsksTextAtPrint()) object->AskText();
    }
}

bool ReportLayoutNotSaved() {
    ReportNotWritten(LangStr("Das Layout konnte nicht gespeichert werden.", "The layout could not be saved."));
    return false;
}

} // namespace

// A second registration for a tag replaces the first. The cast matters because plain char may be
// signed, and a tag above 127 would give a negative index.
void RegisterLabelObjectClass(char tag, TLabelObjectFactory factory) {
    Factories[static_cast<uint8_t>(tag)] = factory;
}

TLabelObjectFactory LabelObjectClass(char tag) {
    return Factories[static_cast<uint8_t>(tag)];
}

bool NextLayoutChunk(const std::string& category, const std::string& name) {
    return NextChunk(LabelFile, CurrentLabelRecord, category, name);
}

bool NextTemplateChunk(const std::string& category, const std::string& name) {
    return NextChunk(LabelTemplateFile, LabelTemplateBuffer, category, name);
}

// Saves into the design whose main record is in CurrentLabelRecord. Each failure returns false;
// ClearDesignerChangedHook runs only after the main record is stored.
bool SaveLabelLayout(TLabelContainer& container) {
    if (LabelFile == nullptr || CurrentLabelRecord == nullptr) return false;
    const std::string category = LayoutRec(CurrentLabelRecord).Category.Get();
    const std::string name = LayoutRec(CurrentLabelRecord).Name.Get();

    // Lay the objects out into chunks first, so that nothing is stored when one cannot be.
    std::vector<std::vector<uint8_t>> chunks(1, std::vector<uint8_t>(LabelStreamMax, 0));
    std::vector<int32_t> lengths;
    // The next free position in the current chunk, counted from 1, so p - 1 bytes are in use.
    int32_t p = 1;
    int32_t highestRow = -1;
    for (const auto& object : container.Objects()) {
        if (!object->Enabled || object->StoredByOwner()) continue;
        int32_t end = p;
        // A measuring pass: without a buffer only end moves on. From p = 101 to end = 151 the
        // object needs 50 bytes.
        object->WriteToStream(nullptr, end, true);
        const int32_t size = end - p;
        if (size == 0) continue;
        if (size > LabelStreamMax) {
            ShowInfo(LangStr(
                "Ein Objekt ist zu groß, um gespeichert zu werden. Das Layout wurde nicht gespeichert.",
                "An object is too large to be stored. The layout was not saved."));
            return false;
        }
        // end - 1 is the last byte the object would fill. Starting 9 before LabelStreamMax, 10
        // bytes just fit, while 11 move the whole object to a new chunk.
        if (end - 1 > LabelStreamMax) {
            lengths.push_back(p - 1);
            chunks.emplace_back(LabelStreamMax, 0);
            p = 1;
        }
        object->WriteToStream(chunks.back().data(), p, false);
        highestRow = std::max(highestRow, object->PlaceholderRow());
    }
    // Closes the last chunk, so lengths has one entry per chunk. A container with nothing to store
    // gives a single length of 0.
    lengths.push_back(p - 1);

    FindMainRecord(LabelFile, category, name);
    // A status above 1 is reported to the user; 1 returns false without a message.
    if (DbShellStatus > 1) return ReportLayoutNotSaved();
    if (DbShellStatus != 0) return false;

    // Continuation records first, the main record last; the old chain is kept to put it back.
    const std::vector<TStoredChunk> old = ReadContinuations(category, name);
    std::vector<uint8_t> record(LabelRecordMax, 0);
    for (std::size_t k = 1; k < chunks.size(); ++k) {
        std::memset(record.data(), 0, record.size());
        TLabelLayoutRec& rec = LayoutRec(record.data());
        rec.Category.Set(category);
        rec.Name.Set(name);
        rec.Sequence = static_cast<int32_t>(k);
        rec.StreamLength = lengths[k];
        std::memcpy(rec.Stream, chunks[k].data(), static_cast<std::size_t>(lengths[k]));
        if (!StoreContinuation(category, name, static_cast<int32_t>(k), record.data(),
                               LabelRecordFixed + lengths[k])) {
            // k is passed although its store failed, so that this record is put back or removed
            // too.
            RestoreContinuations(category, name, old, static_cast<int32_t>(k));
            FindMainRecord(LabelFile, category, name);
            return ReportLayoutNotSaved();
        }
    }
    // Surplus old records go only after all new ones are stored. With three old continuations and
    // two chunks now, 2 and 3 are deleted.
    for (std::size_t k = chunks.size(); k <= old.size(); ++k)
        DeleteContinuation(category, name, static_cast<int32_t>(k));

    // The continuations went through the same buffer. Rereading brings back the main record's
    // other fields, such as its sheet and card, which the update must keep.
    FindMainRecord(LabelFile, category, name);
    if (DbShellStatus > 1) return ReportLayoutNotSaved();
    if (DbShellStatus != 0) return false;
    TLabelLayoutRec& main = LayoutRec(CurrentLabelRecord);
    std::memset(main.Stream, 0, LabelStreamMax);
    std::memcpy(main.Stream, chunks[0].data(), static_cast<std::size_t>(lengths[0]));
    main.StreamLength = lengths[0];
    // The value is only raised here; the label window uses it to decide whether to ask about the
    // sorting.
    if (highestRow > main.HighestQsoRow) main.HighestQsoRow = highestRow;
    LabelFile->SetVarRecLength(static_cast<uint16_t>(LabelRecordFixed + lengths[0]));
    LabelFile->UpdateRecord();
    // Noted before the next search overwrites DbShellStatus.
    const bool stored = DbShellStatus == 0;
    FindMainRecord(LabelFile, category, name);
    if (!stored) {
        return ReportLayoutNotSaved();
    }
    if (ClearDesignerChangedHook) ClearDesignerChangedHook();
    // The design is stored; a write it could do without (the old copy's room given back) still says
    // that the disk is full, without a word of the design not being saved.
    ReportNoRoomOnDisk();
    return true;
}

void LoadLabelLayout(TLabelContainer& container) {
    LoadLayout(LabelFile, CurrentLabelRecord, container, false, false);
}

void LoadTemplateLayout(TLabelContainer& container, bool sample) {
    LoadLayout(LabelTemplateFile, LabelTemplateBuffer, container, true, sample);
}

// ---- template placeholders ----

namespace {

// One sample text per field, the same for each QSO row.
struct TSampleByField {
    int32_t Field;
    const char* Text;
};

const TSampleByField SamplesByField[] = {
    {1, "DL1XYZ"},  {7, "Max"},      {8, "Irgendwo"}, {14, "DK9ABC"},
    {16, "JO51MM"}, {17, "Antenne"}, {18, "xx W"},    {19, "QSL-Kommentar"},
};

// Sample texts that differ by row; Rows is indexed from 0.
struct TSampleByRow {
    int32_t Field;
    const char* Rows[3];
};

const TSampleByRow SamplesByRow[] = {
    {3, {"14:51", "22:36", "08:23"}},
    {4, {"14:52", "22:38", "08:23"}},
    {5, {"599", "599", "599"}},
    {6, {"599", "599", "599004"}},
    {11, {"CW", "CW", "CW"}},
    {13, {"N", "N", "N"}},
    {15, {"EinSAT 1", "EinSAT 2", "EinSAT 3"}},
};

// Day, month, year, in the order EncodeDayNumber takes them.
const int SampleDates[3][3] = {{17, 10, 1999}, {21, 10, 2000}, {16, 4, 2001}};
const long double SampleFrequencies[3] = {7.0L, 3.5L, 7.0L};

} // namespace

// Settles the text and field of a placeholder first, and only then, if sample is set, replaces the
// text with sample data. The field correction has to come before the lookups, which go by
// FieldIndex.
void PrepareTemplatePlaceholder(TTemplatePlaceholder& p, bool sample) {
    if (p.Text.compare(0, 2, "__") == 0 && p.Text != "__QSLManager__") {
        uint8_t dateFlag = 0;
        int32_t dayNumber = 0;
        std::string value;
        ReadQsoFieldText(2, p.FieldIndex, p.FieldFormat, 2, dateFlag, dayNumber, nullptr, value);
        p.Text = value;
    }
    if (p.Text.empty()) p.Text = " ";
    // A field 7 placeholder whose text contains "RSTr" is turned into field 6 with "RSTs"; at + 3
    // is the final r. In sample mode it then shows "599" instead of "Max".
    if (p.FieldIndex == 7) {
        const std::size_t at = p.Text.find("RSTr");
        if (at != std::string::npos) {
            p.Text[at + 3] = 's';
            p.FieldIndex = 6;
        }
    }
    if (!sample) return;
    p.SampleMode = true;
    // Must precede the formatting below, which uses the changed picture: "999" becomes "###".
    for (char& c : p.FieldFormat)
        if (c == '9') c = '#';
    for (const TSampleByField& s : SamplesByField)
        if (s.Field == p.FieldIndex) p.Text = s.Text;
    if (p.QsoRow > 3) return;
    // Rows 0 and 1 both take the first sample, 2 the second, 3 the third. Higher rows have left
    // above with the text from the table by field, if it had one.
    const int row = p.QsoRow <= 1 ? 0 : p.QsoRow - 1;
    if (p.FieldIndex == 2) {
        const int* d = SampleDates[row];
        p.Text = FormatDatePicture(p.FieldFormat, EncodeDayNumber(d[0], d[1], d[2]));
    } else if (p.FieldIndex == 9) {
        p.Text = FormatRealPicture(p.FieldFormat, SampleFrequencies[row]);
    } else if (p.FieldIndex == 10) {
        p.Text = FormatRealPicture(p.FieldFormat, 0.0L);
    }
    // Field 3 in QSO row 2 has row = 1 and shows "22:36".
    for (const TSampleByRow& s : SamplesByRow)
        if (s.Field == p.FieldIndex) p.Text = s.Rows[row];
}

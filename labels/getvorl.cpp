/*
 * Lets the operator pick a label template and turns it into a temporary one made to suit the
 * design being edited. RunTemplatePicker shows the picker; choosing a tree node finds that
 * template and draws it into LabelBlatt. On OK the preview is redrawn, its placeholders are
 * renumbered by a fixed table or the assignment hook, its objects are stretched if wished, and
 * StoreTempTemplate writes the result. Tree, preview and storing share one file position and one
 * LabelTemplateBuffer, so reading another template replaces the current record. Steps that need a
 * certain template therefore find it again first, and the format files must stay open throughout.
 */
#include "labels/getvorl.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "labels/etwin.h"
#include "labels/kdbild.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/labellayout.h"
#include "labels/labelprintopt.h"
#include "labels/labelrec.h"
#include "labels/labelselect.h"
#include "labels/lablproc.h"

#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <cstring>

// The position gives the template field number: "FREQ" at index 8 is field 9. The three target
// tables below follow the same order, so a name moved or inserted here needs the same change in
// each of them.
const char* const TemplateFieldNames[19] = {
    "CALL",     "QSO_DATE",    "TIME_ON", "TIME_OFF", "RST_SENT",   "RST_RCVD", "NAME",
    "QTH",      "FREQ",        "FREQ_RX", "MODE",     "QSL_SENT",   "QSL_RCVD", "QSL_VIA",
    "SAT_NAME", "OGRIDSQUARE", "OWN_ANT", "TX_PWR",   "QSLCOMMENT",
};

bool (*PlaceholderAssignmentHook)(const std::vector<std::string>& used,
                                  const std::vector<std::string>& logbookFields,
                                  std::vector<std::string>& order) = nullptr;

namespace {

// Entry n - 1 is the logbook field for template field n. Here CALL (1) goes to field 2 and
// QSO_DATE (2) to field 1.
constexpr int32_t OwnFormatTargets[19] = {2,  1,  28, 37, 30, 31, 19, 20, 18, 41,
                                          16, 13, 12, 36, 35, 42, 33, 32, 29};
constexpr int32_t OlderFormatTargets[19] = {1, 2,  3,  11, 6,  7,  8,  21, 4, 12,
                                            5, 23, 22, 9,  13, 20, 16, 14, 10};
constexpr int32_t Zalix32Targets[19] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 15, 16, 22, 23, 31, 33, 34, 36};
// Bounds the search for a free temporary name: the numbers 0 to 9999 are tried.
constexpr int32_t TempTemplateTries = 10000;
constexpr int32_t HelpTopic = 300020002;

// The layout type decides before the format name, so the name counts only for types other than 9
// and 5. The null result means that the operator has to assign the fields.
const int32_t* TargetTable(uint8_t layoutType, const std::string& formatName) {
    if (layoutType == 9) return OwnFormatTargets;
    if (layoutType == 5) return OlderFormatTargets;
    if (formatName == "WIN-ZALIX32") return Zalix32Targets;
    return nullptr;
}

// Own-station and QSL-manager placeholders keep their key as the format (their text may already
// show the station's value).
bool IsKeyPlaceholder(const TKdPlatzhalter& p) {
    // A string shorter than two characters compares unequal, so an empty format or text does not
    // make a key.
    return p.FieldFormat.compare(0, 2, "__") == 0 || p.Text.compare(0, 2, "__") == 0;
}

// Reads a string stored as a length byte followed by its characters. The cap at maxChars keeps a
// too large length byte from reading on into the next field of the record.
std::string RecordString(const uint8_t* record, int offset, int maxChars) {
    const int length = std::min<int>(record[offset], maxChars);
    return std::string(reinterpret_cast<const char*>(record + offset + 1), static_cast<std::size_t>(length));
}

// The edges of the two kinds of objects a template holds.
struct TEdges {
    TKdShape* Shape = nullptr;
    TKdImage* Image = nullptr;
    long double Left() const { return Shape ? Shape->GetLeftMm() : Image->GetLeftMm(); }
    long double Top() const { return Shape ? Shape->GetTopMm() : Image->GetTopMm(); }
    long double Right() const { return Shape ? Shape->GetRightMm() : Image->GetRightMm(); }
    long double Bottom() const { return Shape ? Shape->GetBottomMm() : Image->GetBottomMm(); }
    void Defer(bool on) {
        if (Shape)
            Shape->PixelsDeferred = on;
        else
            Image->PixelsDeferred = on;
    }
    // `far` selects the right or bottom edge, otherwise the left or top one.
    void Set(bool horiz, bool far, long double v) {
        if (Shape) {
            if (horiz)
                far ? Shape->SetRightMm(v) : Shape->SetLeftMm(v);
            else
                far ? Shape->SetBottomMm(v) : Shape->SetTopMm(v);
        } else {
            if (horiz)
                far ? Image->SetRightMm(v) : Image->SetLeftMm(v);
            else
                far ? Image->SetBottomMm(v) : Image->SetTopMm(v);
        }
    }
};

// Objects that are neither shape nor picture are passed over, so they count neither for the extent
// nor for the stretching.
std::vector<TEdges> TemplateObjects(const TLabelContainer& preview) {
    std::vector<TEdges> objects;
    for (const auto& object : preview.Objects()) {
        if (auto* shape = dynamic_cast<TKdShape*>(object.get())) {
            // Members move with their symbol.
            if (!shape->SymbolMember) objects.push_back({shape, nullptr});
        } else if (auto* image = dynamic_cast<TKdImage*>(object.get())) {
            objects.push_back({nullptr, image});
        }
    }
    return objects;
}

// One stretch: the near edge (left/top) to `to` keeping the far edge, or the far edge keeping the
// near one.
void Stretch(TLabelContainer& preview, bool horiz, bool farEdge, long double to) {
    // Measured anew on each call, because an earlier stretch has already changed the extent.
    const TTemplateExtent x = MeasureTemplateExtent(preview);
    if (!x.Any) return;
    const long double lo = horiz ? x.Left : x.Top;
    const long double hi = horiz ? x.Right : x.Bottom;
    const long double e = hi - lo;
    // Objects without any extent cannot be stretched.
    if (e <= 0) return;
    long double d = farEdge ? to - hi : to - lo;
    // The near edge may not pass the far one: with objects from -50 to -20 and `to` = 0, d would
    // be 50 against an extent of 30. It becomes 29.9, which leaves 0.1 mm.
    if (!farEdge && d > 0 && d > e) d = e - 0.1L;
    // The same limit for the far edge: from 20 to 50 with `to` = 10, d = -40 becomes -29.9 and the
    // far edge ends at 20.1.
    if (farEdge && d < 0 && e < -d) d = -(e - 0.1L);
    // The shift fades linearly from d at the moved edge to 0 at the kept one. Objects from 10 to
    // 60 with the near edge pulled to 0 give d = -10 and e = 50: an edge at 35 moves to 35 - 10 *
    // 25 / 50 = 30, while 60 stays.
    auto moved = [&](long double c) { return farEdge ? c + d * (c - lo) / e : c + d * (hi - c) / e; };
    for (TEdges& o : TemplateObjects(preview)) {
        // Both new positions are computed before either edge is set, so that setting one cannot
        // influence the other.
        const long double nearNew = moved(horiz ? o.Left() : o.Top());
        const long double farNew = moved(horiz ? o.Right() : o.Bottom());
        // Holds back the pixel values while one edge is new and the other still old; they are
        // brought up to date once both are set.
        o.Defer(true);
        // Moving right or down: the far edge first, so that the box never turns inside out.
        if (d > 0) {
            o.Set(horiz, true, farNew);
            o.Set(horiz, false, nearNew);
        } else {
            o.Set(horiz, false, nearNew);
            o.Set(horiz, true, farNew);
        }
        o.Defer(false);
        if (o.Shape) {
            o.Shape->RecalcPixels();
            o.Shape->FitTextToBox();
        } else {
            o.Image->ApplyBounds();
        }
    }
}

} // namespace

// Example: layout type 5 and n = 8 (QTH) give field 21. The caller takes 0 as "no counterpart" and
// deletes the placeholder.
int32_t TemplateFieldTarget(int32_t n, uint8_t layoutType, const std::string& formatName) {
    const int32_t* table = TargetTable(layoutType, formatName);
    if (table == nullptr || n < 1 || n > 19) return 0;
    return table[n - 1];
}

bool TemplateMappingFixed(uint8_t layoutType, const std::string& formatName) {
    return TargetTable(layoutType, formatName) != nullptr;
}

// Going by field number outside and by object inside gives the field order, and the break lists a
// field once even if several placeholders show it. Field 9 appears as "FREQ[9]".
std::vector<std::string> UsedTemplateFields(const TLabelContainer& preview) {
    std::vector<std::string> used;
    for (int32_t n = 1; n <= 19; ++n) {
        for (const auto& object : preview.Objects()) {
            const auto* p = dynamic_cast<const TKdPlatzhalter*>(object.get());
            if (p == nullptr || p->FieldIndex != n || IsKeyPlaceholder(*p)) continue;
            used.push_back(std::string(TemplateFieldNames[n - 1]) + "[" + std::to_string(n) + "]");
            break;
        }
    }
    return used;
}

int32_t AssignedLogbookField(const std::vector<std::string>& order, int32_t v) {
    // The brackets belong to the search text: without them 1 would also be found in "[11]".
    const std::string mark = "[" + std::to_string(v) + "]";
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i].find(mark) != std::string::npos) return static_cast<int32_t>(i + 1);
    return 0;
}

// Run this once per loaded template. Each placeholder's old number is read once and overwritten,
// so a swap such as 1 to 2 and 2 to 1 does not chain, but a second run would take the new numbers
// for template fields. Without a current label record the type is 0 and the name empty, which
// leads to the assignment dialog.
void RemapTemplatePlaceholders(TLabelContainer& preview) {
    const uint8_t layoutType = CurrentLabelRecord != nullptr ? CurrentLabelRecord[LabelLayoutTypeOffset] : 0;
    const std::string formatName =
        CurrentLabelRecord != nullptr ? RecordString(CurrentLabelRecord, LabelFormatNameOffset, 20) : "";
    // Gathered up front, so that freeing objects at the end does not disturb a walk through the
    // container.
    std::vector<TKdPlatzhalter*> placeholders;
    for (const auto& object : preview.Objects())
        if (auto* p = dynamic_cast<TKdPlatzhalter*>(object.get())) placeholders.push_back(p);

    std::vector<TKdPlatzhalter*> unassigned;
    if (TemplateMappingFixed(layoutType, formatName)) {
        for (TKdPlatzhalter* p : placeholders) {
            if (IsKeyPlaceholder(*p)) continue;
            const int32_t target = TemplateFieldTarget(p->FieldIndex, layoutType, formatName);
            if (target == 0)
                unassigned.push_back(p);
            else
                p->FieldIndex = target;
        }
    } else {
        std::vector<std::string> order;
        // Empty headings are left out of the list: an entry's position is no field number.
        std::vector<std::string> fields;
        // Runs parallel to `fields`. If field 3 has no heading, the third entry offered is field
        // 4, and this list leads back to it.
        std::vector<int32_t> fieldNumbers;
        bool assigned = false;
        if (!placeholders.empty()) {
            const std::vector<std::string> used = UsedTemplateFields(preview);
            for (int32_t f = 1; f <= 52; ++f) {
                std::string heading;
                QsoFieldHeading(2, f, false, true, false, false, false, heading);
                heading = heading.substr(0, 50);
                if (heading.empty()) continue;
                fields.push_back(heading);
                fieldNumbers.push_back(f);
            }
            // Cancel asks whether every placeholder goes; No shows the dialog again.
            while (PlaceholderAssignmentHook != nullptr) {
                // Entries left by a cancelled round must not reach the next one.
                order.clear();
                if (PlaceholderAssignmentHook(used, fields, order)) {
                    assigned = true;
                    break;
                }
                if (AskYesNo("Alle Platzhalter l\xF6schen?")) break;
            }
        }
        for (TKdPlatzhalter* p : placeholders) {
            if (IsKeyPlaceholder(*p)) continue;
            const int32_t target = assigned ? AssignedFieldOfList(order, fieldNumbers, p->FieldIndex) : 0;
            if (target == 0)
                unassigned.push_back(p);
            else
                p->FieldIndex = target;
        }
    }
    for (TKdPlatzhalter* p : unassigned)
        preview.FreeObject(p);
    preview.ObjectsChanged();
}

// `order` counts entries from 1, fieldNumbers from 0. With fieldNumbers 1, 2, 4 and "[7]" in the
// third entry, v = 7 gives entry 3 and so field 4.
int32_t AssignedFieldOfList(const std::vector<std::string>& order, const std::vector<int32_t>& fieldNumbers,
                            int32_t v) {
    const int32_t entry = AssignedLogbookField(order, v);
    if (entry <= 0) return 0;
    if (entry <= static_cast<int32_t>(fieldNumbers.size())) return fieldNumbers[static_cast<size_t>(entry - 1)];
    return entry;
}

TTemplateExtent MeasureTemplateExtent(const TLabelContainer& preview) {
    TTemplateExtent x;
    for (const TEdges& o : TemplateObjects(preview)) {
        // The first object supplies the starting values. Starting from zeros would pull the extent
        // to the origin even if all objects lie right of and below it.
        if (!x.Any) {
            x = {o.Left(), o.Top(), o.Right(), o.Bottom(), true};
            continue;
        }
        x.Left = std::min(x.Left, o.Left());
        x.Top = std::min(x.Top, o.Top());
        x.Right = std::max(x.Right, o.Right());
        x.Bottom = std::max(x.Bottom, o.Bottom());
    }
    return x;
}

// The near edges go to 0 first, because the far stretches keep the near edge where it is; width
// and height are then measured from 0. Objects from 10 to 60 become 0 to 60 and, for a width of
// 100, 0 to 100.
void ScaleTemplateObjects(TLabelContainer& preview, long double width, long double height) {
    Stretch(preview, true, false, 0);
    Stretch(preview, false, false, 0);
    Stretch(preview, true, true, width);
    Stretch(preview, false, true, height);
    preview.ObjectsChanged();
}

// A sheet key takes precedence over the card key. On failure `width` and `height` keep the
// caller's values.
bool TemplateTargetSize(long double& width, long double& height) {
    if (CurrentLabelRecord == nullptr) return false;
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    const std::string sheetKey = rec.SheetKey.Get();
    double w = 0, h = 0;
    if (!sheetKey.empty()) {
        TLabelSheetRec sheet{};
        if (!FindLabelSheet(sheetKey, sheet)) return false;
        w = sheet.Breite;
        h = sheet.Hoehe;
    } else {
        TCardFormatRec card{};
        if (!FindCardFormat(rec.CardKey.Get(), card)) return false;
        w = card.Breite;
        h = card.Hoehe;
    }
    // A zero side would squeeze the template flat, so it counts as no size.
    if (w == 0 || h == 0) return false;
    // The stored sizes are a tenth of the millimetre values: 9.5 becomes 95.
    width = static_cast<long double>(w) * 10;
    height = static_cast<long double>(h) * 10;
    return true;
}

bool ScaleTemplateToLabel(TLabelContainer& preview) {
    long double w = 0, h = 0;
    if (!TemplateTargetSize(w, h)) return false;
    ScaleTemplateObjects(preview, w, h);
    return true;
}

namespace {

// The template being written: its name, the next continuation number and the chunk position.
struct TTempWriter {
    std::string Name;
    int32_t Continuation = 0;
    // Counts from 1 and names the next byte to write, so Pos - 1 bytes are in use.
    int32_t Pos = 1;

    TLabelLayoutRec& Rec() { return LayoutRec(LabelTemplateBuffer); }
    // Prepares an empty chunk in the buffer but does not add it to the file; that is the caller's
    // step. Sequence 0 is the main record, higher numbers are its continuations.
    void StartRecord(int32_t sequence) {
        LabelTemplateFile->ClearRecord();
        Rec().Category.Set(TempTemplateCategory);
        Rec().Name.Set(Name);
        Rec().Sequence = sequence;
        Rec().StreamLength = 0;
        Pos = 1;
        LabelTemplateFile->SetVarRecLength(LabelRecordFixed);
    }
    // Writes the chunk back with its real length: the fixed part plus the bytes used. With Pos =
    // 301 that is LabelRecordFixed + 300.
    bool UpdateCurrent() {
        Rec().StreamLength = Pos - 1;
        LabelTemplateFile->SetVarRecLength(static_cast<uint16_t>(Pos + LabelRecordFixed - 1));
        LabelTemplateFile->UpdateRecord();
        return DbShellStatus == 0;
    }
    bool Flush() {
        if (!UpdateCurrent()) return false;
        // Counted up before use, so the first continuation gets 1. The number is taken even if the
        // add then fails, which the clean-up in StoreTempTemplate allows for.
        StartRecord(++Continuation);
        LabelTemplateFile->AddRecord();
        return DbShellStatus == 0;
    }
    // Writes one object's part, in a new chunk when it does not fit; false when it cannot be stored.
    bool Write(TLabelObject& object) {
        int32_t end = Pos;
        // A trial run without a target that only moves `end`, to learn the size before anything is
        // written.
        object.WriteToStream(nullptr, end, true);
        if (end == Pos) return true;
        if (end - Pos > LabelStreamMax) return true; // never fits: left out, as a failed flush would
        // An object is not split between chunks. If a chunk held 1000 bytes, an object of 200 at
        // Pos 901 would end with byte 1100, so the chunk is closed and the object starts the next
        // one at Pos 1.
        if (end - 1 > LabelStreamMax && !Flush()) return false;
        object.WriteToStream(Rec().Stream, Pos, false);
        const int32_t row = object.PlaceholderRow();
        if (row > Rec().HighestQsoRow) Rec().HighestQsoRow = row;
        return true;
    }
};

} // namespace

// The main record is added empty to claim its name, then filled through the writer. Reading for a
// free name and adding chunks both overwrite the template buffer, so what the caller still needs
// from it must be copied before.
bool StoreTempTemplate(TLabelContainer& preview) {
    if (LabelTemplateFile == nullptr || LabelTemplateBuffer == nullptr) return false;
    TTempWriter w;
    // The first free number; a number in use is skipped, any other failure of the add ends it.
    bool added = false;
    for (int32_t i = 0; i < TempTemplateTries && !added; ++i) {
        w.Name = FormatLongPicture("@@@@@@@@@@", i);
        LabelTemplateFile->ReadFind(1, LabelLayoutKey(TempTemplateCategory, w.Name, 0));
        if (DbShellStatus == 0) continue;
        // Must follow the search, since ReadFind uses the same buffer.
        w.StartRecord(0);
        LabelTemplateFile->AddRecord();
        if (DbShellStatus != 0) break;
        added = true;
    }
    if (!added) {
        LabelTemplateFile->ClearRecord();
        return false;
    }
    bool stored = true;
    for (const auto& object : preview.Objects()) {
        if (!object->Enabled || object->StoredByOwner()) continue;
        if (!w.Write(*object)) {
            stored = false;
            break;
        }
    }
    // Flush writes a chunk only when the next one begins, so the last chunk still has to be saved
    // here.
    stored = stored && w.UpdateCurrent();
    if (!stored) {
        // Takes back the main record and the continuations up to the last number used. A chunk
        // that was not added is not found and is passed over.
        for (int32_t k = 0; k <= w.Continuation; ++k) {
            LabelTemplateFile->ReadFind(1, LabelLayoutKey(TempTemplateCategory, w.Name, k));
            if (DbShellStatus == 0) LabelTemplateFile->DeleteRecord(0);
        }
        LabelTemplateFile->ClearRecord();
        return false;
    }
    // After the last write a continuation may be current; the designer needs the main record.
    LabelTemplateFile->ReadFind(1, LabelLayoutKey(TempTemplateCategory, w.Name, 0));
    return DbShellStatus == 0;
}

// ---- the tree ----

void FillTemplateTree(TTreeView* tree, bool& ready) {
    ready = false;
    if (tree == nullptr || LabelTemplateFile == nullptr) return;
    tree->Clear();
    // Copied out before the loop, because the first read already overwrites the buffer.
    const std::string category = LayoutRec(LabelTemplateBuffer).Category.Get();
    const std::string name = LayoutRec(LabelTemplateBuffer).Name.Get();
    TTreeNode* root = nullptr;
    std::string previous;
    LabelTemplateFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
        const std::string c = rec.Category.Get();
        if (c.empty()) break;
        // Continuation records carry higher numbers and are no templates of their own.
        if (rec.Sequence == 0) {
            // A new top-level node starts when the category changes, which relies on the index
            // delivering the records of a category together.
            if (root == nullptr || c != previous) {
                root = tree->AddRoot(c);
                previous = c;
            }
            // The name takes the first 21 columns. LabelsChange and FormCreate cut the first 20
            // characters out of the node text to get it back, so this layout and those cuts must
            // agree.
            tree->AddChild(root, PadStr(rec.Name.Get(), 21) +
                                     PadStr(FormatRealPicture("#####.#", rec.TemplateWidth), 15) + " " +
                                     PadStr(FormatRealPicture("#####.#", rec.TemplateHeight), 15));
        }
        LabelTemplateFile->ReadNext(1);
    }
    LabelTemplateFile->ReadFind(1, LabelLayoutKey(category, name, 0));
    if (DbShellStatus != 0) LabelTemplateFile->ClearRecord();
    ready = true;
}

// ---- the picker ----

namespace {

// Some literals are split after an escape because a hex escape swallows the hex digits that
// follow: "\xDF" and "end" in one piece would be read as \xDFe. The constructor shows exactly nine
// lines.
const char* const InstructionLines[9] = {
    "W\xE4hlen Sie aus der nebenstehenden Liste",
    "die gew\xFCnschte Vorlage aus, indem Sie auf",
    "die Vorlage doppelklicken oder sie einfach",
    "anklicken und anschlie\xDF"
    "end die \xDC"
    "bernahme-",
    "Schaltfl\xE4"
    "che bet\xE4tigen.",
    "Anschlie\xDF"
    "end",
    "kann das Label bearbeitet werden.",
    "Mit <Abbrechen> gelangen Sie sofort zur",
    "Bearbeitung ohne Nutzung einer Vorlage.",
};

// On success the template's main record is current in the buffer. An empty name, as with a
// selected category, fails without touching the file.
bool FindTemplate(const std::string& category, const std::string& name) {
    if (LabelTemplateFile == nullptr || name.empty()) return false;
    LabelTemplateFile->ReadFind(1, LabelLayoutKey(category, name, 0));
    return DbShellStatus == 0;
}

// Used by the constructor and by btnVClick, which returns the preview to this place when it is
// made small again.
constexpr int PreviewLeft = 40, PreviewTop = 168, PreviewWidth = 265, PreviewHeight = 161;

} // namespace

TGetVorlage::TGetVorlage() {
    SetCaption("Auswahl Vorlage");
    SetClientSize(646, 496);
    // Centred in the label printing window right of its menu strip; on the desktop without it.
    PlaceBesideLabelPrintWindow(*this);
    SetColor(FormColour);
    Tab.SetBounds(8, 8, 630, 440);
    tsVorlagen.SetCaption("Vorlagen");
    for (int i = 0; i < 9; ++i) {
        lZeile[i].SetBounds(10, 6 + 15 * i, 300, 15);
        lZeile[i].SetCaption(InstructionLines[i]);
    }
    lGruppeText.SetBounds(10, 146, 50, 18);
    lGruppeText.SetCaption("Gruppe:");
    lGruppe.SetBounds(60, 146, 100, 18);
    lNameText.SetBounds(165, 146, 42, 18);
    lNameText.SetCaption("Name:");
    lName.SetBounds(208, 146, 140, 18);
    lName.Font().SetStyle(fsBold);
    Labels.SetBounds(320, 8, 296, 392);
    Labels.OnChange = BindEvent(this, &TGetVorlage::LabelsChange);
    Labels.OnDblClick = BindEvent(this, &TGetVorlage::LabelsDblClick);
    lNotiz.SetBounds(10, 334, 60, 16);
    lNotiz.SetCaption("Notiz");
    Memo.SetBounds(10, 350, 300, 50);
    // The Qt editor may sit inside the memo's widget or be that widget itself, so both are tried.
    if (auto* edit = Memo.Handle()->findChild<QPlainTextEdit*>())
        edit->setReadOnly(true);
    else if (auto* self = qobject_cast<QPlainTextEdit*>(Memo.Handle()))
        self->setReadOnly(true);
    LabelUntergrund.SetBounds(PreviewLeft, PreviewTop, PreviewWidth, PreviewHeight);
    LabelUntergrund.SetBevelOuter(bvLowered);
    // Opaque, so that the enlarged preview covers the list and the texts beneath it.
    LabelUntergrund.SetColor(clSilver);
    LabelBlatt.SetColor(clWhite);
    LabelBlatt.Hide();
    const struct {
        TSpeedButton* Button;
        const char* Caption;
        int Left;
    } buttons[] = {{&btnOK,
                    "\xDC"
                    "bernehmen",
                    8},
                   {&btnCancel, "Abbrechen", 116},
                   {&btnHilfe, "Hilfe", 224},
                   {&btnLoeschen, "L\xF6schen", 332},
                   {&btnV,
                    "Vergr\xF6\xDF"
                    "ern",
                    422},
                   {&btnBsp, "Beispiel", 530}};
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, 458, 100, 28);
        b.Button->SetCaption(b.Caption);
    }
    btnLoeschen.Hide();
    btnOK.OnClick = BindEvent(this, &TGetVorlage::btnOKClick);
    btnCancel.OnClick = BindEvent(this, &TGetVorlage::btnCancelClick);
    btnHilfe.OnClick = BindEvent(this, &TGetVorlage::btnHilfeClick);
    btnV.OnClick = BindEvent(this, &TGetVorlage::btnVClick);
    btnBsp.OnClick = BindEvent(this, &TGetVorlage::btnBspClick);
    OnCreate = BindEvent(this, &TGetVorlage::FormCreate);
    // Comes last, because FormCreate fills the tree and may select a node, for which the controls
    // and handlers must be in place.
    DoCreate();
}

TGetVorlage::~TGetVorlage() {
    LabelBlatt.FreeObjects();
    // Closes only what FormCreate managed to open, so that the picker's opening and closing stay
    // paired.
    if (FFilesOpen) CloseLabelFormatFiles();
}

// Covers the buttons that need a chosen template; Abbrechen and Hilfe stay usable without one.
void TGetVorlage::SetActionsEnabled(bool enabled) {
    btnOK.SetEnabled(enabled);
    btnLoeschen.SetEnabled(enabled);
    btnV.SetEnabled(enabled);
    btnBsp.SetEnabled(enabled);
}

void TGetVorlage::FormCreate(TObject*) {
    lGruppe.SetCaption("");
    lName.SetCaption("");
    FFilesOpen = OpenLabelFormatFiles();
    if (!FFilesOpen) {
        SetActionsEnabled(false);
        Close();
        return;
    }
    const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
    // Padded to fixed columns, 10 for the category and 20 for the name, so that the two can be cut
    // apart again below.
    const std::string remembered = PadStr(rec.Category.Get(), 10) + PadStr(rec.Name.Get(), 20);
    FillTemplateTree(&Labels, TreeReady);
    if (LabelTemplateFile->RecordCount() <= 0) {
        SetActionsEnabled(false);
        return;
    }
    // Must stand before the selection: LabelsChange enables the buttons for a template it finds,
    // and a later call would undo that.
    SetActionsEnabled(false);
    const std::string category = TrimWhite(remembered.substr(0, 10));
    const std::string name = TrimWhite(remembered.substr(10, 20));
    if (name.empty()) return;
    for (TTreeNode* root : Labels.Roots()) {
        if (root->Text() != category) continue;
        for (TTreeNode* node : root->Children())
            if (TrimWhite(node->Text().substr(0, 20)) == name) Labels.Select(node);
    }
}

void TGetVorlage::LabelsChange(TObject*, TTreeNode* node) {
    if (!TreeReady || node == nullptr) return;
    LabelBlatt.FreeObjects();
    Memo.SetText("");
    // A node without a parent is a category: there is nothing to preview or take over.
    if (node->Parent() == nullptr) {
        Category = node->Text().substr(0, 10);
        TemplateName.clear();
        SetActionsEnabled(false);
        LabelBlatt.Hide();
    } else {
        TemplateName = TrimWhite(node->Text().substr(0, 20));
        Category = node->Parent()->Text().substr(0, 10);
        if (!FindTemplate(Category, TemplateName)) {
            LabelTemplateFile->ClearRecord();
            Category.clear();
            TemplateName.clear();
            SetActionsEnabled(false);
            LabelBlatt.Hide();
        } else {
            SetActionsEnabled(true);
            const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
            // Kept in members, since the buffer changes with the next record read and
            // ShowTemplatePreview needs the sizes again later.
            TemplateHeight = rec.TemplateHeight;
            TemplateWidth = rec.TemplateWidth;
            const int32_t note = rec.SettingsRecord;
            // The file with the notes is opened for this one read and closed again; a note that is
            // not found leaves the memo empty.
            if (note > 0 && OpenLabelTemplateSetupFile()) {
                LabelTemplateSetupFile->ReadFind(1, LongToKey5(note));
                if (DbShellStatus == 0) {
                    const auto& n = *reinterpret_cast<const TLabelNoteRec*>(LabelTemplateSetupBuffer);
                    // Keeps a negative or too large stored length from reading outside the note
                    // text.
                    const int32_t length = std::clamp<int32_t>(n.TextLength, 0, LabelNoteTextMax);
                    Memo.SetText(std::string(n.Text, static_cast<std::size_t>(length)));
                }
                CloseLabelTemplateSetupFile();
            }
            ShowTemplatePreview(false);
        }
    }
    // Reached on each of the three ways above, so the captions also go blank when the template was
    // not found.
    lGruppe.SetCaption(Category);
    lName.SetCaption(TemplateName);
}

void TGetVorlage::ShowTemplatePreview(bool sample) {
    if (!FindTemplate(Category, TemplateName)) return;
    LabelBlatt.Show();
    // Passed on as a tenth, the reverse of the step in TemplateTargetSize: a height of 90 goes in
    // as 9.
    SizeLabelPreview("", "", &LabelBlatt, &LabelUntergrund, TemplateHeight / 10, TemplateWidth / 10);
    LabelBlatt.FreeObjects();
    LoadTemplateLayout(LabelBlatt, sample);
    // Makes the template's main record current again, whatever record the loading left in the
    // buffer.
    FindTemplate(Category, TemplateName);
    LabelBlatt.ObjectsChanged();
}

void TGetVorlage::LabelsDblClick(TObject*) {
    // A double click on a category does nothing, because the button is disabled there.
    if (btnOK.Enabled()) btnOKClick(nullptr);
}

void TGetVorlage::btnOKClick(TObject*) {
    if (!FindTemplate(Category, TemplateName)) {
        if (LabelTemplateFile != nullptr) LabelTemplateFile->ClearRecord();
        return;
    }
    // The preview is drawn without sample values again, so that the stored texts are the template's.
    ShowTemplatePreview(false);
    // Works on the freshly loaded preview. If storing fails and the operator presses the button
    // again, the numbers and sizes start from the template once more instead of being changed
    // twice.
    RemapTemplatePlaceholders(LabelBlatt);
    // Without a target size nothing is scaled, and the template is still taken over in its own
    // size.
    if (AskScaleTemplate()) ScaleTemplateToLabel(LabelBlatt);
    if (!StoreTempTemplate(LabelBlatt)) {
        ShowInfo(LangStr("Die Vorlage konnte nicht \xFC"
                         "bernommen werden.",
                         "The template could not be taken over."));
        return;
    }
    // Set only after the storing, so mrOk tells RunTemplatePicker that the temporary template is
    // current. The failures above leave the picker open.
    SetModalResult(mrOk);
}

void TGetVorlage::btnCancelClick(TObject*) {
    SetModalResult(mrCancel);
}

void TGetVorlage::btnHilfeClick(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(HelpTopic);
}

void TGetVorlage::btnVClick(TObject*) {
    Enlarged = !Enlarged;
    if (Enlarged) {
        LabelUntergrund.SetBounds(0, 0, tsVorlagen.Width() - 5, tsVorlagen.Height() - 5);
        Memo.Hide();
        btnV.SetCaption("Verkleinern");
    } else {
        LabelUntergrund.SetBounds(PreviewLeft, PreviewTop, PreviewWidth, PreviewHeight);
        Memo.Show();
        btnV.SetCaption("Vergr\xF6\xDF"
                        "ern");
    }
    // The panel has a new size, so the label is fitted and drawn again. Sample values shown before
    // are dropped by this.
    ShowTemplatePreview(false);
}

void TGetVorlage::btnBspClick(TObject*) {
    ShowTemplatePreview(true);
}

TFrageVorlage::TFrageVorlage() {
    SetCaption("Gr\xF6\xDF"
               "e anpassen?");
    SetPosition(poDesktopCenter);
    SetClientSize(440, 170);
    lFrage.SetBounds(12, 10, 416, 20);
    lFrage.SetCaption("Soll die Gr\xF6\xDF"
                      "e der Vorlage angepa\xDFt werden?");
    lFrage.Font().SetStyle(fsBold);
    const char* lines[5] = {"Die Gr\xF6\xDF"
                            "e der Karte oder Etikette weicht m\xF6glicherweise",
                            "von der Gr\xF6\xDF"
                            "e der Vorlage ab. Das Programm kann die",
                            "Vorlage entsprechend anpassen.",
                            "Falls dabei die Schriften nicht korrekt angepa\xDFt werden,",
                            "w\xE4hlen Sie hier <Nein> und \xE4ndern anschlie\xDF"
                            "end manuell."};
    for (int i = 0; i < 5; ++i) {
        lText[i].SetBounds(12, 36 + 17 * i, 416, 17);
        lText[i].SetCaption(lines[i]);
    }
    btnJa.SetBounds(60, 130, 150, 28);
    btnJa.SetCaption("Ja, anpassen");
    btnJa.SetModalResult(mrOk);
    btnNein.SetBounds(230, 130, 150, 28);
    btnNein.SetCaption("Nein, nicht anpassen");
    btnNein.SetModalResult(mrCancel);
}

// Any result other than mrOk counts as No and leaves the template's size alone.
bool AskScaleTemplate() {
    TFrageVorlage dialog;
    return dialog.ShowModal() == mrOk;
}

bool RunTemplatePicker(TForm* owner) {
    (void)owner;
    // Opened here in addition to the picker's own opening, so that the template file outlasts the
    // picker's destructor and can still be cleared below.
    if (!OpenLabelFormatFiles()) {
        CloseLabelFormatFiles();
        return false;
    }
    bool chosen = false;
    try {
        TGetVorlage picker;
        picker.btnOK.Show();
        picker.btnLoeschen.Hide();
        chosen = picker.ShowModal() == mrOk;
    } catch (...) {
        chosen = false;
    }
    if (!chosen && LabelTemplateBuffer != nullptr) LabelTemplateFile->ClearRecord();
    CloseLabelFormatFiles();
    return chosen;
}

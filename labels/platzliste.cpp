/*
 * Builds the list of placeholders for a label, turns a chosen entry into a drawing object on the
 * sheet, and inserts stored templates. For an own-format label logbook, BuildPlaceholderList and
 * PlaceholderFieldOfEntry walk the field positions with the same filter, so that a list index
 * leads back to its field; a change to one must be made in the other. Both read the global label
 * record when called, while the list box keeps what it was first filled with.
 */
#include "labels/platzliste.h"

#include "datafiles/cataloglists.h"
#include "datafiles/fieldpos.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/records.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "labels/getvorl.h"
#include "labels/kdbild.h"
#include "labels/kdblatt.h"
#include "labels/kdplatzhalter.h"
#include "labels/labellayout.h"
#include "labels/labelrec.h"
#include "labels/labelselect.h"
#include "platform/vcl/lists.h"

const char* const PlaceholderKeys[25] = {
    "__QSLManager__",   "__EigCALL__",      "__EigName__",       "__EigStrasse__",   "__EigOrt__",
    "__EigLand__",      "__EigDOK__",       "__EigLocator__",    "__EigWAZ__",       "__EigITU__",
    "__EigEMail__",     "__EigInternet__",  "__EigQSLManager__", "__EigExCall1__",   "__EigExCall2__",
    "__EigExCall3__",   "__EigExCall4__",   "__EigMitglied1__",  "__EigMitglied2__", "__EigMitglied3__",
    "__EigMitglied4__", "__EigMitglied5__", "__EigStation1__",   "__EigStation2__",  "__EigStation3__",
};

const char* const TemplateHintLines[10] = {
    "Die ausgew\xE4hlte Vorlage wurde eingef\xFCgt.",      "Alle Elemente k\xF6nnen jetzt normal bearbeitet,",
    "verschoben, ge\xE4ndert oder gel\xF6scht werden.",    "Blau umrandete Elemente sind Platzhalter.",
    "Sind sie leer, so wurde ein entsprechendes",          "Feld unter dem Programm-Hauptmen\xFCpunkt",
    "<Extras - Programm-Optionen> nicht ausgef\xFCllt. Diese", "leeren Platzhalter brauchen nicht gel\xF6scht",
    "werden, da sie automatisch nicht gedruckt",           "werden.",
};

namespace {

constexpr uint8_t LabelSlot = 2;

uint8_t LabelLogbookLayoutType() {
    return CurrentLabelRecord != nullptr ? CurrentLabelRecord[LabelLayoutTypeOffset] : 0;
}

// Cuts the heading to 50 characters; an empty result means that the position gets no list entry.
std::string Heading(int32_t position) {
    std::string heading;
    QsoFieldHeading(LabelSlot, position, false, true, false, false, false, heading);
    return heading.substr(0, 50);
}

bool OwnFormatCurrentLogbook() {
    return CurrentProject != nullptr && CurrentProject->Logbook.LayoutType == LayoutOwnFormat;
}

} // namespace

bool PlaceholderPositionLeftOut(int32_t p) {
    return p == 14 || p == 15 || (p >= 22 && p <= 26) || p == 39 || p == 46 || (p >= 49 && p <= 58) ||
           p == 66 || p == 67;
}

std::vector<std::string> BuildPlaceholderList() {
    std::vector<std::string> entries;
    // The range depends on the current logbook, the left-out positions below on the label's
    // logbook; the two can differ in format.
    const int32_t count = OwnFormatCurrentLogbook() ? 100 : 52;
    const bool ownLabelLogbook = LabelLogbookLayoutType() == LayoutOwnFormat;
    for (int32_t i = 1; i <= count; ++i) {
        if (ownLabelLogbook && PlaceholderPositionLeftOut(i)) continue;
        const std::string heading = Heading(i);
        if (!heading.empty()) entries.push_back(heading);
    }
    const bool boundToDataFile =
        CurrentLabelRecord != nullptr && CurrentLabelRecord[LabelDataSourceOffset] != 0;
    // The keys come last, so the headings have the same indexes whether or not keys follow.
    if (!boundToDataFile)
        for (const char* key : PlaceholderKeys)
            entries.push_back(key);
    return entries;
}

// Recounts the headings as the list shows them. Example for an own-format label logbook without
// empty headings: index 13 asks for the 14th entry; positions 1 to 13 give 13 entries, 14 and 15
// are left out, so 16 is returned.
int32_t PlaceholderFieldOfEntry(int index) {
    int32_t n = index + 1;
    if (LabelLogbookLayoutType() != LayoutOwnFormat) return n;
    int32_t listed = 0;
    for (int32_t j = 1; j <= 100; ++j) {
        if (PlaceholderPositionLeftOut(j) || Heading(j).empty()) continue;
        if (++listed == n) return j;
    }
    // Reached when the index lies behind the last heading, as it can for a key; PlaceholderDropOf
    // recognises keys by their text, so this number does not choose their format.
    return n;
}

TPlaceholderDrop PlaceholderDropOf(int index, const std::string& text) {
    TPlaceholderDrop drop;
    drop.FieldIndex = PlaceholderFieldOfEntry(index);
    drop.Tag = drop.FieldIndex + 1000;
    drop.Text = text;
    bool isKey = false;
    for (const char* key : PlaceholderKeys)
        isKey = isKey || text == key;
    if (isKey)
        drop.FieldFormat = text;
    else
        QsoFieldPicture(LabelSlot, drop.FieldIndex, drop.FieldFormat);
    return drop;
}

bool TogglePlaceholderList(TListBox& list) {
    if (!list.Visible() && list.Items().empty())
        for (const std::string& entry : BuildPlaceholderList())
            list.AddItem(entry);
    if (list.Items().empty()) return false;
    list.SetVisible(!list.Visible());
    return true;
}

TKdPlatzhalter* InsertPlaceholderAt(TKdBlatt& sheet, const TListBox& list, int x, int y) {
    const int index = list.ItemIndex();
    if (index < 0 || index >= static_cast<int>(list.Items().size())) return nullptr;
    return InsertPlaceholderEntryAt(sheet, index, list.Items()[static_cast<std::size_t>(index)], x, y);
}

TKdPlatzhalter* InsertPlaceholderEntryAt(TKdBlatt& sheet, int index, const std::string& text, int x, int y) {
    auto made = std::make_unique<TKdPlatzhalter>(&sheet);
    // The sheet takes over ownership; p only borrows the object, also for the caller that gets it
    // back.
    auto* p = static_cast<TKdPlatzhalter*>(sheet.AddObject(std::move(made)));
    // As a text made by the designer's tools: the sheet's font at the point.
    p->FontName = sheet.DefaultFontName;
    p->FontHeight = sheet.DefaultFontSize;
    p->FontColor = sheet.DefaultPenColor;
    p->FontWidth = 0;
    const TPlaceholderDrop drop = PlaceholderDropOf(index, text);
    p->FieldIndex = drop.FieldIndex;
    p->Text = drop.Text;
    p->FieldFormat = drop.FieldFormat;
    const long double left = p->PixToMm(x, true, true, false);
    const long double top = p->PixToMm(y, false, true, false);
    // All corners start at the drop point, an empty box that FitBoxToText then sizes; text and
    // font therefore have to be set before.
    for (TMmPoint& corner : p->Corners) {
        corner.X = left;
        corner.Y = top;
    }
    p->FitBoxToText();
    // The anchor is copied from Left and Top, so the pixel values must first be brought in line
    // with the new corners.
    p->RecalcPixels();
    p->AnchorX = p->Left;
    p->AnchorY = p->Top;
    p->SetSelected(true);
    if (KdShapeDesignerHooks.SetHandlesVisible) KdShapeDesignerHooks.SetHandlesVisible(p, false);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(p);
    sheet.MarkChanged();
    sheet.ObjectsChanged();
    return p;
}

TGdiFont CreateVerticalFont() {
    TGdiFont font;
    font.Name = "Arial";
    font.Height = 12;
    font.Width = 0;
    // Escapement counts tenths of a degree, so 900 turns the text by 90 degrees.
    font.Escapement = 900;
    font.Style = 0;
    return font;
}

bool ShouldOfferTemplate(const TLabelContainer& sheet) {
    for (const auto& object : sheet.Objects())
        if (dynamic_cast<const TKdShape*>(object.get()) != nullptr ||
            dynamic_cast<const TKdImage*>(object.get()) != nullptr)
            return false;
    return true;
}

int DeleteTemplateRecords(const std::string& category, const std::string& name) {
    if (LabelTemplateFile == nullptr) return 0;
    int deleted = 0;
    // The records of a template are looked up by sequence number from 0; the first number not
    // found ends the loop, so records beyond a gap would stay. The status is tested directly after
    // each file call, and a failed delete is not counted.
    for (int32_t sequence = 0;; ++sequence) {
        LabelTemplateFile->ReadFind(1, LabelLayoutKey(category, name, sequence));
        if (DbShellStatus != 0) break;
        LabelTemplateFile->DeleteRecord(0);
        if (DbShellStatus != 0) break;
        ++deleted;
    }
    return deleted;
}

bool InsertTemplate(TForm* owner, TLabelContainer& sheet) {
    // Held open across the picker, which closes its own use: the temporary record stays current.
    if (!OpenLabelTemplateFile()) return false;
    if (!RunTemplatePicker(owner)) {
        CloseLabelTemplateFile();
        return false;
    }
    // rec refers to the shared template buffer, so category and name are copied out before the
    // following calls can change its content.
    const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
    const std::string category = rec.Category.Get();
    const std::string name = rec.Name.Get();
    LoadTemplateLayout(sheet, false);
    DeleteTemplateRecords(category, name);
    CloseLabelTemplateFile();
    sheet.ObjectsChanged();
    return true;
}

/*
 * Finds a QSO by the beginning of a field, through an index where the field has one and otherwise
 * record by record, and offers this as a dialog over a list. The dialog fills its field choice
 * from SearchFieldList, hands the input to SearchQsoFile and moves the list to the result.
 * Position and heading of the chosen field travel together, because the own format finds the field
 * by heading and the others by position. The dialog's choices are read from the logbook definition
 * on opening and written back on destruction after a started search.
 */
#include "labels/labelsearch.h"

#include "components/globrout.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "labels/labelselect.h"

namespace {

enum class TSearchFormat { Own, Zalix98, Zalix99Family, Imported };

// The layout type decides before the name is looked at. A name not listed here counts as imported,
// which rules out keyed searching.
TSearchFormat SearchFormatOf(uint8_t slot) {
    const TLogbookDefinition& d = LogbookDefinition(slot);
    if (d.LayoutType == 9) return TSearchFormat::Own;
    const std::string name = LogbookFormatName(d);
    if (name == "ZALIX98") return TSearchFormat::Zalix98;
    if (name == "ZALIX99" || name == "ZALIX2000" || name == "QUORVANTE") return TSearchFormat::Zalix99Family;
    return TSearchFormat::Imported;
}

std::string Heading(uint8_t slot, int32_t field, bool logCheck) {
    std::string heading;
    QsoFieldHeading(slot, field, false, true, false, logCheck, false, heading);
    // List entries and later comparisons both use this trimmed form, so a heading picked from the
    // list can be matched with a plain ==.
    return TrimWhite(heading);
}

// The older formats' keyed positions and their keys.
uint16_t OlderKey(TSearchFormat format, int position) {
    switch (position) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 17:
        return format == TSearchFormat::Zalix98 ? 4 : 3;
    case 23:
        return format == TSearchFormat::Zalix98 ? 5 : 4;
    default:
        return 0;
    }
}

// Own format: the field number whose heading is the chosen text (the last of 1 to 50), 1 when none.
int32_t OwnFieldOfHeading(uint8_t slot, const std::string& heading) {
    int32_t found = 1;
    for (int32_t f = 1; f <= 50; ++f)
        if (Heading(slot, f, false) == heading) found = f;
    return found;
}

// Own format: the key of an indexed catalogue entry is 5 + its place among the indexed entries.
uint16_t OwnKeyOfField(int32_t field) {
    uint16_t key = 0;
    uint16_t n = 5;
    for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue) {
        if (e.KeyLength == 0) continue;
        if (e.FieldNo == field) key = n;
        ++n;
    }
    return key;
}

std::string ReadField(uint8_t slot, int32_t field, uint16_t kind, bool& isDate, int32_t& day) {
    uint8_t flag = 0;
    day = 0;
    std::string text;
    // The call fills flag when the field is a date and day with its day number; isDate passes the
    // flag on to the callers.
    ReadQsoFieldText(slot, field, "", kind == 2 ? 2 : 1, flag, day, nullptr, text);
    isDate = flag != 0;
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::vector<std::string> SearchFieldList(uint8_t slot, uint16_t listKind) {
    std::vector<std::string> list;
    if (LogbookDefinition(slot).LayoutType == 9) {
        for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue) {
            // Entries without an index are left out, so in the own format a list position says
            // nothing about the field number.
            if (e.KeyLength == 0) continue;
            const std::string h = Heading(slot, e.FieldNo, listKind == 4);
            if (!h.empty()) list.push_back(h);
        }
        return list;
    }
    for (int32_t f = 1; f <= 52; ++f) {
        const std::string h = Heading(slot, f, false);
        // Stopping at the first empty heading keeps the list without gaps, which is why
        // SearchQsoFile may take position + 1 as the field number.
        if (h.empty()) break;
        list.push_back(h);
    }
    return list;
}

uint16_t SearchFieldKey(uint8_t slot, int position, const std::string& heading) {
    const TSearchFormat format = SearchFormatOf(slot);
    switch (format) {
    case TSearchFormat::Own:
        return OwnKeyOfField(OwnFieldOfHeading(slot, heading));
    case TSearchFormat::Zalix98:
    case TSearchFormat::Zalix99Family:
        return OlderKey(format, position);
    case TSearchFormat::Imported:
        // Imported layouts are never searched by key.
        return 0;
    }
    return 0;
}

bool SearchFieldKeyed(uint8_t slot, int position, const std::string& heading) {
    return SearchFieldKey(slot, position, heading) != 0;
}

// Searches in one of three ways: by the field's own key when the sort may change, by the current
// key when it already sorts by that field, or by reading on in the current order. The request is
// taken by value because its text and sort switch are altered here.
TSearchResult SearchQsoFile(uint8_t slot, uint16_t kind, uint16_t currentKeyNr, TSearchRequest request) {
    TSearchResult result;
    result.KeyNr = currentKeyNr;
    TDbFile* file = QsoFileHandle(slot, kind);
    if (file == nullptr) return result;
    const TSearchFormat format = SearchFormatOf(slot);
    const uint16_t fieldKey = SearchFieldKey(slot, request.Position, request.Heading);
    // A field without a key cannot become the sort order, so the search falls through to reading
    // record by record.
    if (fieldKey == 0) request.SwitchSort = false;
    // The field read for each QSO: own format by number, other formats by position + 1.
    const int32_t field =
        format == TSearchFormat::Own ? OwnFieldOfHeading(slot, request.Heading) : request.Position + 1;
    const bool dateField = format == TSearchFormat::Own
                               ? field == 1
                               : (format != TSearchFormat::Imported && request.Position == 1);
    // The date is completed before it is parsed or made into a key below, so both see the full
    // form.
    if (dateField) request.Text = CompleteDateText(request.Text);
    request.Text = UpperCaseDe(request.Text);
    const bool callOfOlder = format == TSearchFormat::Zalix99Family && request.Position == 0;

    // Brings the search text into the form of the key: a day number for dates, one part of the
    // call for the call field of the ZALIX99 family, otherwise the text itself.
    auto keyText = [&](bool isDate) {
        if (isDate) return DayNumberKey(ParseDayNumber("dd.mm.yyyy", request.Text));
        if (callOfOlder) {
            std::string part;
            GetCallsignPart(request.Text, 1, part);
            return part;
        }
        return request.Text;
    };
    auto keySearch = [&](uint16_t keyNr) {
        bool isDate = false;
        int32_t day = 0;
        if (request.FromStart) file->ReadFirst(keyNr);
        // Read only to learn whether the field is a date; its text is not used.
        ReadField(slot, field, kind, isDate, day);
        file->ReadSearch(keyNr, keyText(isDate || dateField));
        return DbShellStatus == 0;
    };

    bool found = false;
    if (request.SwitchSort) {
        // Set before the search, so the caller changes the sort even when nothing is found.
        result.KeyNr = fieldKey;
        found = keySearch(fieldKey);
    } else if (fieldKey != 0 && fieldKey == currentKeyNr) {
        found = keySearch(currentKeyNr);
    } else {
        const int32_t searchedDay = ParseDayNumber("dd.mm.yyyy", request.Text);
        bool ok;
        // Without a current record there is no place to go on from, so the search begins at the
        // first one.
        if (request.FromStart || file->CurrentRef() < 0) {
            file->ReadFirst(currentKeyNr);
            ok = DbShellStatus == 0;
        } else {
            // Start at the record the list's file last read.
            file->ReadByRef(file->CurrentRef());
            ok = DbShellStatus == 0;
        }
        while (ok) {
            bool isDate = false;
            int32_t day = 0;
            const std::string text = TrimWhite(ReadField(slot, field, kind, isDate, day));
            if (isDate) {
                // A negative day number never matches. The own format wants the exact day, the
                // others accept the first record on or after it: searching day 100 among days 98,
                // 99 and 103 stops at 103 there, but finds nothing in the own format.
                if (searchedDay >= 0 &&
                    (format == TSearchFormat::Own ? searchedDay == day : searchedDay <= day)) {
                    found = true;
                    break;
                }
            } else if (StartsWith(text, request.Text)) {
                found = true;
                break;
            }
            // Going on by the current key visits the records in the order the list shows them.
            file->ReadNext(currentKeyNr);
            ok = DbShellStatus == 0;
        }
    }
    if (found) {
        result.Found = true;
        result.Ref = file->CurrentRef();
        // The key must be built while the found record is still the current one, and for the key
        // number the list will be sorted by afterwards.
        file->BuildKey(result.KeyNr, result.Key);
    }
    // Running past the last record leaves an error status; clearing it keeps a plain "not found"
    // from looking like a file error later.
    DbShellStatus = 0;
    return result;
}

// ---- the dialog ----

TSuche::TSuche(TkdBrow& list, uint16_t listKind, uint8_t slot)
    : FList(list), FListKind(listKind), FSlot(slot), FKind(listKind == 4 ? 2 : 1) {
    SetName("Suche");
    SetCaption("Suche");
    SetPosition(poScreenCenter);
    SetClientSize(470, 250);
    SetColor(FormColour);
    lText1.SetBounds(12, 10, 446, 17);
    lText1.SetCaption("W\xE4hlen Sie das Feld aus, nach dem gesucht werden soll und tragen");
    lText2.SetBounds(12, 27, 446, 17);
    lText2.SetCaption("Sie anschlie\xDF"
                      "end den Suchbegriff ein:");
    lWer.SetBounds(12, 58, 110, 17);
    lWer.SetCaption("Suche in:");
    ComboWer.SetBounds(130, 54, 260, 24);
    ComboWer.SetStyle(csDropDownList);
    ComboWer.SetItems({"Logbuch bzw. Daten-Datei", "auszudruckende Eintr\xE4ge"});
    lSuchfeld.SetBounds(12, 92, 110, 17);
    lSuchfeld.SetCaption("Suchfeld");
    eSuchfeld.SetBounds(130, 88, 260, 24);
    eSuchfeld.SetStyle(csDropDownList);
    eSuchfeld.OnChange = BindEvent(this, &TSuche::eSuchfeldChange);
    lSuche.SetBounds(12, 126, 110, 17);
    lSuche.SetCaption("Suchbegriff");
    eSuche.SetBounds(130, 122, 260, 24);
    eSort.SetBounds(130, 156, 200, 20);
    eSort.SetCaption("Sortierung wechseln");
    eSort.SetChecked(true);
    eBeginn.SetBounds(130, 178, 200, 20);
    eBeginn.SetCaption("ab Beginn suchen");
    eBeginn.SetChecked(true);
    btnAbbruch.SetBounds(12, 212, 110, 27);
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetModalResult(mrCancel);
    btnStart.SetBounds(176, 212, 130, 27);
    btnStart.SetCaption("Suche starten");
    btnStart.OnClick = BindEvent(this, &TSuche::btnStartClick);
    btnHilfe.SetBounds(348, 212, 110, 27);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TSuche::btnHilfeClick);
    // FormCreate must be bound before DoCreate, and the controls set up before both, since it
    // fills them.
    OnCreate = BindEvent(this, &TSuche::FormCreate);
    DoCreate();
}

TSuche::~TSuche() {
    // Called here directly, while the controls it reads still exist.
    FormDestroy(nullptr);
}

void TSuche::FormCreate(TObject*) {
    // Without a layout type and a format name there are no fields to offer, so the choice stays
    // empty and a start does nothing.
    if (LogbookDefinition(FSlot).LayoutType == 0 && LogbookFormatName(LogbookDefinition(FSlot)).empty())
        return;
    eSuchfeld.SetItems(SearchFieldList(FSlot, FListKind));
    const TLogbookDefinition& d = LogbookDefinition(FSlot);
    const int index = d.SearchSwitches[0];
    // The stored index may come from a longer list, so it is used only when it still fits.
    if (index < static_cast<int>(eSuchfeld.Items().size())) eSuchfeld.SetItemIndex(index);
    // The switches are stored inverted, 0 for ticked and 255 for not, so a zeroed definition
    // starts with both boxes ticked.
    eSort.SetChecked(d.SearchSwitches[1] == 0);
    eBeginn.SetChecked(d.SearchSwitches[2] == 0);
    // Has to follow the list, the index and the sort box, because it corrects the box for the
    // chosen field.
    eSuchfeldChange(nullptr);
    ComboWer.SetItemIndex(0);
    ComboWer.SetEnabled(false);
    eSuche.SetFocus();
}

void TSuche::FormDestroy(TObject*) {
    // Only a started search ends with mrOk, so Abbruch and Hilfe leave the stored choices alone.
    if (ModalResult() != mrOk) return;
    TLogbookDefinition& d = LogbookDefinition(FSlot);
    d.SearchSwitches[0] = static_cast<uint8_t>(eSuchfeld.ItemIndex() < 0 ? 0 : eSuchfeld.ItemIndex());
    d.SearchSwitches[1] = eSort.Checked() ? 0 : 255;
    d.SearchSwitches[2] = eBeginn.Checked() ? 0 : 255;
    WriteLogbookDefinition(FSlot);
    // Resetting the result keeps a second call from writing the definition again.
    SetModalResult(mrNone);
}

void TSuche::eSuchfeldChange(TObject*) {
    const int position = eSuchfeld.ItemIndex();
    if (position < 0) return;
    // Taken from the stored choice and not from the box, so passing over a field without a key
    // does not lose the setting.
    const bool remembered = LogbookDefinition(FSlot).SearchSwitches[1] == 0;
    const std::string heading = eSuchfeld.Items()[static_cast<size_t>(position)];
    const bool keyed = SearchFieldKeyed(FSlot, position, heading);
    if (LogbookDefinition(FSlot).LayoutType == 9 || keyed) {
        eSort.SetEnabled(true);
        eSort.SetChecked(remembered && keyed);
    } else {
        eSort.SetChecked(false);
        eSort.SetEnabled(false);
    }
}

void TSuche::btnStartClick(TObject*) {
    const int position = eSuchfeld.ItemIndex();
    if (position < 0) return;
    TSearchRequest request;
    request.Position = position;
    request.Heading = eSuchfeld.Items()[static_cast<size_t>(position)];
    request.Text = eSuche.Text();
    request.SwitchSort = eSort.Checked();
    request.FromStart = eBeginn.Checked();
    const uint16_t current = FList.GetKeyNr();
    FResult = SearchQsoFile(FSlot, FKind, current, request);
    // The sort must change before GotoKey, because the key was built for the new key number.
    if (FResult.KeyNr != current && FResult.KeyNr != 0) FList.SetKeyNr(FResult.KeyNr);
    if (FResult.Found) FList.GotoKey(FResult.Key, FResult.Ref);
    // Closes the dialog also when nothing was found, and lets FormDestroy store the choices.
    SetModalResult(mrOk);
}

void TSuche::btnHilfeClick(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(300050008);
    SetModalResult(mrCancel);
}

void ShowQsoListSearch(TkdBrow& list, uint16_t listKind, uint8_t slot) {
    TSuche dialog(list, listKind, slot);
    dialog.ShowModal();
}

// The designer's placeholder list (the label logbook's field headings and the own-station keys that
// the operator drags onto the label), the placeholder made from a dropped entry, the font of the
// vertical ruler, and the insertion of a template into the design being edited.
//
// The designer window owns the list box, the sheet and its view menu; these routines take them as
// arguments, so that the window only forwards its commands here.
#pragma once

#include "labels/kdshape.h"
#include "platform/vcl/gdicanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class TForm;
class TKdBlatt;
class TKdPlatzhalter;
class TListBox;

// The own-station keys (and the QSL manager's) that follow the field headings, in list order.
extern const char* const PlaceholderKeys[25];

// An own-format label logbook offers no entry for these positions, whatever their heading.
bool PlaceholderPositionLeftOut(int32_t position);
// The entries of the list in order: the non-empty headings of the label logbook's fields 1 to 100
// (1 to 52 unless the current logbook has the own format), then the keys when the design's source
// holds QSOs (no data file).
std::vector<std::string> BuildPlaceholderList();
// The field that the entry at zero-based index stands for: for an own-format label logbook the
// position of the index + 1-th listed heading, otherwise index + 1.
int32_t PlaceholderFieldOfEntry(int index);

// What a dropped entry gives the new placeholder.
struct TPlaceholderDrop {
    int32_t FieldIndex = 0;
    // The control tag of the original (field + 1000); no drawing object keeps a tag.
    int32_t Tag = 0;
    std::string Text;
    std::string FieldFormat;
};
TPlaceholderDrop PlaceholderDropOf(int index, const std::string& text);

// The designer's command 681 on its list box: fills a hidden, empty list; toggles its visibility when
// it holds entries. The list once filled is kept. False when the list stays empty (not shown).
bool TogglePlaceholderList(TListBox& list);
// An entry of the list dropped on the sheet at (x, y) sheet pixels: the new placeholder, selected
// with its handles hidden; nullptr when no entry is selected.
TKdPlatzhalter* InsertPlaceholderAt(TKdBlatt& sheet, const TListBox& list, int x, int y);
// The same for a given entry (index in the list and its text).
TKdPlatzhalter* InsertPlaceholderEntryAt(TKdBlatt& sheet, int index, const std::string& text, int x, int y);

// The font of the designer's vertical ruler: 12 units high, running upward, Arial.
TGdiFont CreateVerticalFont();

// ---- templates ----
// True when a design shows nothing yet (no drawing object and no picture), so that a template is
// offered (the designer then clicks its "Vorlage einfügen").
bool ShouldOfferTemplate(const TLabelContainer& sheet);
// The lines of the designer's hint panel after a template was inserted.
extern const char* const TemplateHintLines[10];
// The designer's "Vorlage einfügen": runs the template picker, adds the chosen template's objects to
// the sheet and deletes the temporary template. True when a template was inserted (the designer
// then shows its hint panel at (10, 10)).
bool InsertTemplate(TForm* owner, TLabelContainer& sheet);
// Deletes the template of that category and name with all its continuation records; the number of
// records deleted.
int DeleteTemplateRecords(const std::string& category, const std::string& name);

// Field assignment: which foreign field holds which QSO field. Tfeldzuordnung edits the 56
// positions of the current logbook definition; Tfeldzuordnung2 assigns the 32 further fields for
// the import assistant of delimited files, which passes the positions in and takes them back.
#pragma once

#include "datafiles/records.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

constexpr int FieldAssignmentCount = 56;
constexpr int FurtherFieldAssignmentCount = 32;
// Index of "Endzeit", the first field of Tfeldzuordnung2, in the 56.
constexpr int FurtherFieldAssignmentStart = 24;

struct TFieldAssignmentField {
    const char* Caption; // the label's default caption
    uint8_t Field;       // TQsoFieldNo
};
// The 56 assignable fields in the order the window stores them.
extern const TFieldAssignmentField FieldAssignmentFields[FieldAssignmentCount];
// The QSO fields of the 32 further positions in the assistant's order (ends with call note, log
// note, where the 56 end with log note, call note).
extern const uint8_t FurtherAssignmentFields[FurtherFieldAssignmentCount];

// The label caption of an assignable field (index 0..55) with the names the settings give the area
// fields, the user logs and the memberships.
std::string FieldAssignmentCaption(int index);
// The definition's foreign field names 1, 2, ... up to the first empty name, at most 52.
std::vector<std::string> ForeignFieldNameList(const TLogbookDefinition& definition);
// What a box shows for a stored position: the position when it names one of the names, else 0.
int32_t ShownAssignmentPosition(int32_t stored, int nameCount);
// The 56 positions stored in the definition, and writing them back (0 for positions outside 0..52).
std::array<int32_t, FieldAssignmentCount> StoredFieldAssignment(const TLogbookDefinition& definition);
void WriteFieldAssignment(TLogbookDefinition& definition,
                          const std::array<int32_t, FieldAssignmentCount>& positions);

// An edit box that remembers the chosen foreign field's position.
class TAssignEdit : public TEdit {
public:
    using TEdit::TEdit;
    int32_t Position = 0;
};

// What the two windows share: the hint, the group "Welches Feld enthält... ?", the labels and
// boxes, and the one drop-down list TC that moves onto the box being entered.
class TFieldAssignmentBase : public TForm {
public:
    TLabel lHinweis{this};
    TGroupBox gbFelder{this};
    std::vector<std::unique_ptr<TLabel>> Labels;
    std::vector<std::unique_ptr<TAssignEdit>> Boxes;
    TComboBox TC{&gbFelder};
    TButton btnOk{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};
    // The box TC serves, or nullptr.
    TAssignEdit* CurrentBox = nullptr;

    // Fills TC with the foreign field texts.
    void SetFieldNames(const std::vector<std::string>& names);
    // Sets box i from a stored position (empty with 0 when it names no entry of TC).
    void SetBoxPosition(int index, int32_t stored);
    int32_t BoxPosition(int index) const;

    void EditEnter(TObject* Sender);
    void TCChange(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

protected:
    // Builds the labels and boxes for the given captions, `rows` to a column, and the buttons below.
    void BuildBoxes(const std::vector<std::string>& captions, int rows);

private:
    bool FChoosing = false;
};

class Tfeldzuordnung : public TFieldAssignmentBase {
public:
    // Fills TC and the boxes from the definition in CurrentProject.
    Tfeldzuordnung();
    void btnOkClick(TObject* Sender);
};

class Tfeldzuordnung2 : public TFieldAssignmentBase {
public:
    Tfeldzuordnung2();
    ~Tfeldzuordnung2() override;
    // The window shown now, while it lives.
    static Tfeldzuordnung2* Active;
};

// The field assignment of the current logbook definition, modal; "OK" rewrites the project record.
void ShowFieldAssignment();

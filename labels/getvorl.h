// The template picker (TGetVorlage, "Auswahl Vorlage") and its question whether to fit a template to
// the label (TFrageVorlage, "Größe anpassen?").
//
// Templates are ready-made designs in QVLABELV, grouped by category. Before one is handed to the
// designer its placeholders are renumbered for the logbook of the design being edited (template
// fields 1 to 19 name fixed items: CALL, QSO_DATE ...) and, when the operator agrees, its objects are
// stretched onto the design's label or card. The result is stored as a temporary template of the
// category "TEMP", which stays current in the template file's buffer; the designer loads and deletes
// it.
#pragma once

#include "labels/kddetik.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/treeview.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- placeholders of a template ----
// The names of the template fields 1 to 19.
extern const char* const TemplateFieldNames[19];
// The logbook field of template field n (1..19) for the design's logbook (layout type 9, 5, or the
// format "WIN-ZALIX32"); 0 when the logbook has no fixed table or n lies outside it.
int32_t TemplateFieldTarget(int32_t n, uint8_t layoutType, const std::string& formatName);
bool TemplateMappingFixed(uint8_t layoutType, const std::string& formatName);
// The template fields used by the placeholders of the container, as "NAME[n]", in field order.
std::vector<std::string> UsedTemplateFields(const TLabelContainer& preview);
// After the assignment dialog: the field i + 1 of the first entry (position i) that carries "[v]";
// 0 when none does.
int32_t AssignedLogbookField(const std::vector<std::string>& order, int32_t v);
// The same for a list that left out fields with an empty heading: the field number of the entry
// (fieldNumbers[i] for entry i); an entry past the offered fields counts by its position.
int32_t AssignedFieldOfList(const std::vector<std::string>& order, const std::vector<int32_t>& fieldNumbers,
                            int32_t v);
// The placeholder assignment dialog (lists of used template fields and of logbook fields): true with
// the logbook fields in their final order on OK, false on cancel. nullptr while the dialog does not
// exist; then no assignment is made.
extern bool (*PlaceholderAssignmentHook)(const std::vector<std::string>& used,
                                         const std::vector<std::string>& logbookFields,
                                         std::vector<std::string>& order);
// Renumbers the placeholders of the preview for the logbook of CurrentLabelRecord; a numbered
// placeholder that gets no new number is deleted. Keys starting "__" are left alone.
void RemapTemplatePlaceholders(TLabelContainer& preview);

// ---- fitting a template onto the label ----
struct TTemplateExtent {
    long double Left = 0;
    long double Top = 0;
    long double Right = 0;
    long double Bottom = 0;
    bool Any = false;
};
// Over the drawing objects and pictures of the preview (symbol members go with their symbol).
TTemplateExtent MeasureTemplateExtent(const TLabelContainer& preview);
// Stretches the objects so that their extent becomes 0..width and 0..height mm.
void ScaleTemplateObjects(TLabelContainer& preview, long double width, long double height);
// The size of the design's label sheet or card in mm; false when the format is missing or empty
// (the format files must be open).
bool TemplateTargetSize(long double& width, long double& height);
// Scales to the design's label; false (nothing changed) without a target size.
bool ScaleTemplateToLabel(TLabelContainer& preview);

// ---- the temporary template ----
constexpr const char* TempTemplateCategory = "TEMP";
// Stores the enabled objects of the preview as a new temporary template (name: the first free
// number of ten digits), with continuation records when one chunk is not enough. Afterwards its main
// record is current in the template file's buffer. False, with nothing left behind, when it cannot
// be stored.
bool StoreTempTemplate(TLabelContainer& preview);

class TGetVorlage : public TForm {
public:
    TGetVorlage();
    ~TGetVorlage() override;

    TPageControl Tab{this};
    TTabSheet tsVorlagen{&Tab};
    TTreeView Labels{&tsVorlagen};
    TLabel lZeile[9] = {TLabel{&tsVorlagen}, TLabel{&tsVorlagen}, TLabel{&tsVorlagen},
                        TLabel{&tsVorlagen}, TLabel{&tsVorlagen}, TLabel{&tsVorlagen},
                        TLabel{&tsVorlagen}, TLabel{&tsVorlagen}, TLabel{&tsVorlagen}};
    TLabel lGruppeText{&tsVorlagen};
    TLabel lGruppe{&tsVorlagen};
    TLabel lNameText{&tsVorlagen};
    TLabel lName{&tsVorlagen};
    TLabel lNotiz{&tsVorlagen};
    TMemo Memo{&tsVorlagen};
    TPanel LabelUntergrund{&tsVorlagen};
    TGetLabelPanel LabelBlatt{&LabelUntergrund};
    TSpeedButton btnOK{this};
    TSpeedButton btnCancel{this};
    TSpeedButton btnHilfe{this};
    TSpeedButton btnLoeschen{this};
    TSpeedButton btnV{this};
    TSpeedButton btnBsp{this};

    std::string Category;
    std::string TemplateName;
    double TemplateHeight = 0;
    double TemplateWidth = 0;
    bool TreeReady = false;
    bool Enlarged = false;

    void FormCreate(TObject* Sender);
    void LabelsChange(TObject* Sender, TTreeNode* Node);
    void LabelsDblClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnVClick(TObject* Sender);
    void btnBspClick(TObject* Sender);

    // Draws the chosen template into the preview, with sample values when asked.
    void ShowTemplatePreview(bool sample);
    void SetActionsEnabled(bool enabled);

private:
    bool FFilesOpen = false;
};

// Fills the tree with the templates (categories at the top level); the template in the buffer before
// stays current (the buffer is cleared when it is gone).
void FillTemplateTree(TTreeView* tree, bool& ready);

class TFrageVorlage : public TForm {
public:
    TFrageVorlage();
    TLabel lFrage{this};
    TLabel lText[5] = {TLabel{this}, TLabel{this}, TLabel{this}, TLabel{this}, TLabel{this}};
    TButton btnJa{this};
    TButton btnNein{this};
};

// "Ja, anpassen" of TFrageVorlage.
bool AskScaleTemplate();
// Shows the picker for the design in CurrentLabelRecord; true when a template was taken over (the
// temporary template is current in the template file's buffer, which the caller must hold open to
// keep it). Otherwise the template buffer is cleared.
bool RunTemplatePicker(TForm* owner);

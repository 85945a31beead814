// The label manager (TAuswahlLabel, "Label"): the stored designs of QVLABELS by group in a tree, with
// the shown design's group, name, sheet or card and previews; new designs, copies, changes, deletion,
// the designer, the notes, and the conversion of designs of the previous program version.
#pragma once

#include "labels/kddetik.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"
#include "platform/vcl/treeview.h"

#include <cstdint>
#include <string>

// ---- the logic behind the window (QVLABELS open, CurrentLabelRecord its buffer) ----

// Designs whose first records have no group are moved to the group "Leer". False (with a message)
// when a rewrite fails; the loop stops there instead of trying the same record again.
bool MoveUncategorisedDesigns();

// What a save stores in every record of a design.
struct TDesignHeader {
    std::string Group;
    std::string Name;
    std::string SheetKey;
    std::string CardKey;
};
// Copies every record of the design whose main record is in the buffer (group, name of that record)
// under the new header, each with its own sequence number; stops at the first add that fails (the
// records added so far stay). True when all were added.
bool CopyDesignRecords(const TDesignHeader& header);
// Rewrites every record of the design in the buffer with the new header; stops at the first failure.
bool RewriteDesignRecords(const TDesignHeader& header);
// Deletes every record of the design (group, name) and its note when no other design shares it;
// nextGroup / nextName name the design that followed (empty when none). False when a delete failed.
bool DeleteDesign(const std::string& group, const std::string& name, std::string& nextGroup,
                  std::string& nextName);

// Field numbers of designs of the previous version (1..53) to the QSO field numbers of this one;
// entry 0 is unused.
extern const uint8_t OldFieldToQsoField[54];
// A placeholder's field; values outside 1..53 stay as they are.
int32_t ConvertOldPlaceholderField(int32_t field);
// A condition's field byte (field - 1); values outside 0..52 (255 = none) stay as they are.
uint8_t ConvertOldConditionField(uint8_t fieldIndex);
// Renumbers the fields of every object of the container: print conditions of shapes and pictures,
// the conditional-text lists of texts and the placeholders' fields.
void ConvertContainerFields(TLabelContainer& container);
// Binds the design in the buffer to the current logbook (its file, layout 9, "QUORVANTE3"), loads it
// into the panel, renumbers its fields and stores it again. False (nothing more done) when the
// record could not be written.
bool ConvertDesignToCurrentFormat(TLabelContainer& panel);

class TAuswahlLabel : public TForm {
public:
    explicit TAuswahlLabel(TForm* owner = nullptr);
    ~TAuswahlLabel() override;

    TTreeView Labels{this};
    TPanel LabelUntergrund{this};
    TGetLabelPanel LabelBlatt{&LabelUntergrund};
    TLabel lGruppe{this};
    TEdit eGruppe{this};
    TLabel lName{this};
    TEdit eName{this};
    TRadioButton btnRadioEtikette{this};
    TButton btnEtikette{this};
    TLabel lEtikette{this};
    TRadioButton btnRadioKarte{this};
    TButton btnKarte{this};
    TLabel lKarte{this};
    TPanel BlattUntergrund{this};
    TPanel Blatt{&BlattUntergrund};
    TPaintBox BlattBox{&Blatt};
    TPanel Karteuntergrund{this};
    TPanel Karte{&Karteuntergrund};
    TPanel pnlLogbuch{this};
    TLabel lLogbuch{&pnlLogbuch};
    TLabel lDatei{&pnlLogbuch};
    TButton btnNeu{this};
    TButton btnKopieren{this};
    TButton btnAendern{this};
    TButton btnUebernahme{this};
    TButton btnLoeschen{this};
    TButton btnBearbeiten{this};
    TButton btnNotizen{this};
    TButton btnKonvert{this};
    TButton btnCancel{this};
    TButton btnHilfe{this};

    std::string SheetKey;
    std::string CardKey;
    bool TreeFilled = false;
    std::string LabelGroup;
    std::string LabelName;
    bool NewMode = false;
    bool CopyMode = false;
    bool ChangeMode = false;
    bool ClickPending = false;
    // Set when the format files could not be opened; the window then closes at once.
    bool FilesFailed = false;

    void LabelsChange(TObject* Sender, TTreeNode* Node);
    void LabelsClick(TObject* Sender);
    void LabelsEnter(TObject* Sender);
    void LabelsExit(TObject* Sender);
    void eGruppeKeyPress(TObject* Sender, char& Key);
    void btnNeuClick(TObject* Sender);
    void btnKopierenClick(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnUebernahmeClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnBearbeitenClick(TObject* Sender);
    void btnNotizenClick(TObject* Sender);
    void btnEtiketteClick(TObject* Sender);
    void btnKarteClick(TObject* Sender);
    void btnRadioEtiketteClick(TObject* Sender);
    void btnRadioKarteClick(TObject* Sender);
    void BlattBoxPaint(TObject* Sender);
    void btnLBZuordnungClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

    // Save availability: group and name filled and a sheet or card chosen.
    void UpdateSaveButton();
    void RefreshPreviews();

    static TAuswahlLabel* Active;

private:
    void SetDesignButtons(bool enabled);
    // Enables the design buttons and shows the conversion as on entering the tree.
    void EnterTreeButtons();
    bool ConvertShown() const;
    void HidePreviews();
    void SetRadio(TRadioButton& button, bool checked);
    TForm* FOwner;
    bool FFilesOpen = false;
    bool FSettingRadio = false;
};

// Opens the label manager modally (the label printing window's "Label-Liste").
void RunLabelManager(TForm* owner);

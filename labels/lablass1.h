// The label assistant, step 1 (TLabelAssi1, "Label - Assistent"): group and a name unique within the
// group; creates the new design's record in QVLABELS and opens step 2 (lablass2.h).
#pragma once

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/treeview.h"

#include <string>

// Adds the main record of a new design without objects (QVLABELS open). On failure the message is
// "Label bereits vorhanden!" when the design exists, else "Fehler beim Speichern des Labels!".
bool AddAssistantDesign(const std::string& group, const std::string& name);
// Step 2's "Weiter": binds the design (group, name) to the sheet or card and to the current logbook
// (its file, layout 9, "QUORVANTE3"). Messages: "Fehler beim Laden des Labels!" when the design is
// gone, "Fehler beim Speichern des Labels!" when it could not be written.
bool FinishAssistantDesign(const std::string& group, const std::string& name, const std::string& sheetKey,
                           const std::string& cardKey);

class TLabelAssi1 : public TForm {
public:
    TLabelAssi1();
    ~TLabelAssi1() override;

    TSpeedButton btnAbbrechen{this};
    TSpeedButton btnZurueck{this};
    TSpeedButton btnWeiter{this};
    TSpeedButton btnEnde{this};
    TPanel Label{this};
    TLabel lText1{&Label};
    TLabel lText2{&Label};
    TLabel lText3{&Label};
    TLabel lText4{&Label};
    TLabel lGruppe{&Label};
    TEdit eGruppe{&Label};
    TLabel lText5{&Label};
    TLabel lText6{&Label};
    TLabel lText7{&Label};
    TLabel lName{&Label};
    TEdit eName{&Label};
    TTreeView Labels{&Label};

    // The design this assistant created last (empty: none).
    std::string CreatedGroup;
    std::string CreatedName;
    bool FilesOpen = false;

    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnWeiterClick(TObject* Sender);
    void btnAbbrechenClick(TObject* Sender);
    void eGruppeKeyPress(TObject* Sender, char& Key);
    void LabelsChange(TObject* Sender, TTreeNode* Node);
    // Deletes the design created by the assistant, if it still exists, and clears the buffer.
    void DeleteCreated();

    static TLabelAssi1* Active;

private:
    bool FTreeFilled = false;
};

// The label printing window's "Neues Label": runs the assistant modally. After a cancel the design
// current before is current again.
void RunLabelAssistant(TForm* owner);

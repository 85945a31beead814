// The project entry dialog: name and remark of a logbook, its number shown only. The caller fills
// eName, eNr and eBem before ShowModal and reads eName and eBem after an OK.
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <string>

class TProjectEingabe : public TForm {
public:
    TProjectEingabe();
    ~TProjectEingabe() override;
    // The dialog while one exists (there is never more than one), for those who fill it from outside.
    static TProjectEingabe* Active;

    // The caption area; the classic layout hides it with the band inside.
    TPanel panelCaptions{this};
    TPanel panelCaption1{&panelCaptions};
    TLabel lCaption1{&panelCaption1};
    TLabel lCaption2{&panelCaption1};
    TPanel panelAllgemein{this};
    TLabel lNr{&panelAllgemein};
    TkdEdit eNr{&panelAllgemein};
    TLabel lName{&panelAllgemein};
    TkdEdit eName{&panelAllgemein};
    TLabel lBem{&panelAllgemein};
    TMemo eBem{&panelAllgemein};
    TPanel panelButtons{this};
    TButton BitBtn4{&panelButtons};
    TButton BitBtn1{&panelButtons};

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
};

// What is stored of the typed texts: the name's first 20 and the remark's first 200 characters.
std::string StoredProjectName(const std::string& typed);
std::string StoredProjectRemark(const std::string& typed);

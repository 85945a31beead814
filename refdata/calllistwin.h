// The call-list entry window "Quorvante - Eintrag in der Call-Liste": one record of "QV3CBUCH" with
// what the system knows of the call around it (background data, note, QSOs in every logbook, callbook
// answer, QSL scans). It edits the record buffer of the call list; the caller makes the wanted
// record current first.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/lists.h"
#include "refdata/qslimages.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <string>

class QImage;

// The entity number (byte 108 of the prefix entry) a call resolves to today, asking nobody; 0 when
// the call is empty or no entry is found. Leaves the entry found as the current prefix record.
int32_t CallEntityNumber(const std::string& call);
// The flag picture (BMP bytes) of an entity from "QVF"; empty when there is none.
std::string ReadEntityFlag(int32_t entityNumber);

class TEingabeCallListe : public TForm {
public:
    TEingabeCallListe();
    ~TEingabeCallListe() override;

    TLabel lHeading{this};
    // The flag of the call's entity, top right; the panel is 20 pixels wider than the flag.
    TPanel panelFlag{this};
    TPaintBox imgFlag{&panelFlag};
    TPanel panelMenu{this};
    std::array<std::unique_ptr<TPanel>, 8> MenuPanels;
    TPageControl Pages{this};
    TTabSheet tabAllg{&Pages};
    TTabSheet tabMitglied{&Pages};
    TTabSheet tabWeitere{&Pages};
    TTabSheet tabOpLog{&Pages};
    TTabSheet tabNotiz{&Pages};
    TTabSheet tabCallbook{&Pages};
    TTabSheet tabKarte{&Pages};
    TTabSheet tabQsl{&Pages};

    // Page 0 "allg."
    TEdit eCLCall{&tabAllg};
    TEdit eCLName{&tabAllg};
    TEdit eCLQTH{&tabAllg};
    TEdit eCLBirth{&tabAllg};
    TEdit eCLLoc{&tabAllg};
    TEdit eCLDOK{&tabAllg};
    TEdit eCLLDK{&tabAllg};
    TEdit eCLExCall{&tabAllg};
    TEdit eCLQSLvia{&tabAllg};
    TLabel lCLDOK{&tabAllg};
    TLabel lCLLDK{&tabAllg};
    // Page 1 "Mitglied"
    TEdit eCLDIG{&tabMitglied};
    TEdit eCLAGCW{&tabMitglied};
    TEdit eCLMF{&tabMitglied};
    std::array<std::unique_ptr<TEdit>, 6> eCLM;
    std::array<std::unique_ptr<TLabel>, 6> lCLM;
    // Page 2 "weitere "
    TMemo eCLCallBem{&tabWeitere};
    TMemo eCLEMail{&tabWeitere};
    TMemo eCLWeitere{&tabWeitere};
    TLabel lCL_Mail{&tabWeitere};
    TLabel lCL_Web{&tabWeitere};
    // Page 3 "Op && Log"
    std::array<std::unique_ptr<TEdit>, 10> eCLOp;
    TStringGrid gridQSO{&tabOpLog};
    // Page 4 "Notiz"
    TMemo eNotiz{&tabNotiz};
    TButton btnNotizSpeichern{&tabNotiz};
    // Page 5 "Callbook"
    TEdit eCBCity{&tabCallbook};
    TEdit eCBZIP{&tabCallbook};
    TEdit eCBState{&tabCallbook};
    TEdit eCBCountry{&tabCallbook};
    TEdit eCBCounty{&tabCallbook};
    TMemo eCBQTH{&tabCallbook};
    TLabel lCBInfo{&tabCallbook};
    TButton btnCBListe{&tabCallbook};
    TButton btnCBNotiz{&tabCallbook};
    // Page 6 "Karte"
    TPanel panelKarte{&tabKarte};
    // Page 7 "QSL "
    TPanel panelQslVorne{&tabQsl};
    TQslImage imgQslVorne{&panelQslVorne};
    TPanel panelQslHinten{&tabQsl};
    TQslImage imgQslHinten{&panelQslHinten};
    TButton btnScans{&tabQsl};
    TButton btnScansLoeschen{&tabQsl};

    TButton btnOK{this};
    TButton btnAbbruch{this};
    TButton btnHilfe{this};

    void LoadCallListEntry();
    void StoreCallListEntry();
    // Shows page 0..7; other numbers leave the page as it is.
    void ShowPage(int page);
    int ActivePageNumber() const;
    void ExtractMailAndWebLinks();
    // Note page.
    void ShowNotePage();
    void btnNotizSpeichernClick(TObject* Sender);
    bool NoteModified() const { return FNoteModified; }
    // QSL page.
    void ShowQslPage();
    void btnScansClick(TObject* Sender);
    void btnScansLoeschenClick(TObject* Sender);
    // Callbook page.
    void ShowCallbookPage();
    void ShowCallbookAnswer(const std::array<std::string, 26>& answer);
    void btnCBListeClick(TObject* Sender);
    void btnCBNotizClick(TObject* Sender);
    // The icons of the menu panels: remark, web, note, QSL.
    std::array<bool, 4> Icons() const { return FIcons; }
    void UpdateIcons();
    TEdit* FieldEdit(const std::string& name);
    // Resolves the call's entity and shows its flag; the panel hides when there is none.
    void RefreshCallFlag();
    int32_t FlagNumber() const { return FFlagNumber; }
    bool FlagShown() const;

    // Seams to the callbook lookup of the QSO entry (nullptr: the page stays empty).
    static inline void (*CallbookFillHook)(bool showMessages) = nullptr;
    static inline void (*CallbookApplyHook)() = nullptr;
    static inline void (*CallbookNoteHook)() = nullptr;
    // The waving flag of the call's entity on the flag panel (maps, view slot 13), shown from the
    // "QVF" record buffer (cleared when the entity has no flag: the placard); nullptr: a still picture.
    static inline void (*CountryFlagHook)(TEingabeCallListe& window, TPanel& panel) = nullptr;
    // The map of the call's location (maps); nullptr leaves the page empty.
    static inline void (*MapPageHook)(TEingabeCallListe& window, TPanel& panel) = nullptr;
    static inline TEingabeCallListe* Active = nullptr;

private:
    void PagesChange(TObject* Sender);
    void LeaveNotePage();
    // Moves the menu, the pages and the buttons down (and the window's bottom with them) until the
    // flag panel ends above the page tabs; never moves them up again.
    void MakeRoomForFlag();
    std::string CallText() const;
    std::map<std::string, TControl*> FFields;
    int FLastPage = 0;
    bool FNoteModified = false;
    bool FOpenedQsl = false;
    bool FOpenedFnQsl = false;
    bool FOpenedFlags = false;
    bool FOpenedPrefix = false;
    int32_t FFlagNumber = 0;
    std::unique_ptr<QImage> FFlag;
    bool FLoadingNote = false;
    std::array<bool, 4> FIcons{};
    std::vector<std::unique_ptr<TLabel>> FCaptions;
    TLabel& Caption(TWinControl* parent, const std::string& text, int left, int top, int width = 110);
};

// Opens the window on the current call-list record, on the page with that number; on OK stores the
// fields and rewrites the record. The page shown at the end goes back through page.
void ShowCallListEntry(TForm* owner, int& page);

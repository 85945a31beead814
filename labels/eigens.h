// The designer's property dialog "Eigenschaften": the larger, non-modal twin of the property bar
// (kdpropbar.h). It never changes an object itself: every edit is mirrored into the matching control
// of the bar, "Übernehmen" and "OK" run the bar's "Zuweisen", and the changed flags tell a group
// which values to apply to its members.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>
#include <vector>

class TKdBlatt;
class TKdShape;
class TkdMark;
class TEigenschaftsleiste;

// What the dialog and the bar show: nothing, the sheet's defaults, one object or the group.
enum class TPropertySubjectKind { None, Sheet, Shape, Frame };

struct TPropertyChanges {
    bool Transparency = false;
    bool PenColor = false;
    bool FillColor = false;
    bool FontName = false;
    bool FontStyle = false;
    bool PenWidth = false;
    bool FontSize = false;
    bool LineStyle = false;
};

// A millimetre value of an edit (either decimal separator); 0 when the text holds no number.
long double EditValue(const TEdit& edit);
void SetEditValue(TEdit& edit, long double value, int decimals = 2);
// Style list index and pen style byte: 0..3 alike, 4 "Keine Linie" is pen style 5.
int StyleIndexOfPenStyle(uint8_t penStyle);
int PenStyleOfStyleIndex(int index);

class TEigenschaften : public TForm {
public:
    TEigenschaften();
    ~TEigenschaften() override;

    TPageControl Seiten{this};
    TTabSheet tsPosition{&Seiten};
    TTabSheet tsErweitert{&Seiten};
    // "&Position,Farbe"
    TLabel lLinks{&tsPosition};
    TEdit eLinks{&tsPosition};
    TLabel lOben{&tsPosition};
    TEdit eOben{&tsPosition};
    TLabel lBreite{&tsPosition};
    TEdit ebreite{&tsPosition};
    TLabel lHoehe{&tsPosition};
    TEdit eHoehe{&tsPosition};
    TLabel lBreiteProz{&tsPosition};
    TEdit eBreiteProz{&tsPosition};
    TLabel lHoeheProz{&tsPosition};
    TEdit eHoeheProz{&tsPosition};
    TLabel lMPx{&tsPosition};
    TEdit eMPx{&tsPosition};
    TLabel lMPy{&tsPosition};
    TEdit eMPy{&tsPosition};
    TLabel lLinie{&tsPosition};
    TEdit eLinie{&tsPosition};
    TLabel lFarbeUmriss{&tsPosition};
    TPanel panelFarbeUmriss{&tsPosition};
    TButton btnFarbeUmriss{&tsPosition};
    TLabel lFarbeVoll{&tsPosition};
    TPanel PanelFarbeVoll{&tsPosition};
    TButton btnFarbeVoll{&tsPosition};
    TComboBox eStyle{&tsPosition};
    TCheckBox checkTransparent{&tsPosition};
    TLabel lWinkel{&tsPosition};
    TEdit eWinkel{&tsPosition};
    // "&Erweitert"
    TLabel lSchriftBox{&tsErweitert};
    TComboBox eSchriftBox{&tsErweitert};
    TLabel lSGroesse{&tsErweitert};
    TEdit eSGroesse{&tsErweitert};
    TComboBox eSchrifttyp{&tsErweitert};
    TLabel lHoriz{&tsErweitert};
    TComboBox eHoriz{&tsErweitert};
    TLabel lVertikal{&tsErweitert};
    TComboBox eVertikal{&tsErweitert};
    TLabel lSpezial1{&tsErweitert};
    TEdit eSpezial1{&tsErweitert};
    TLabel lSpezial2{&tsErweitert};
    TEdit eSpezial2{&tsErweitert};
    TLabel lSpezial3{&tsErweitert};
    TEdit eSpezial3{&tsErweitert};
    TCheckBox checkSpezial{&tsErweitert};
    TCheckBox CheckSpezial2{&tsErweitert};
    TLabel lFormat{&tsErweitert};
    TEdit eFormat{&tsErweitert};
    TLabel lDSNummer{&tsErweitert};
    TEdit eDSNummer{&tsErweitert};
    TLabel lText{&tsErweitert};
    TEdit eText{&tsErweitert};
    TLabel lFeldindex{&tsErweitert};
    TPanel Spulenuntergrund{&tsErweitert};
    TPaintBox Spulenbox{&Spulenuntergrund};
    TButton btnOK{this};
    TButton btnAbbruch{this};
    TButton btnZuweisen{this};
    TButton BitBtn1{this};

    // The designer's property bar; nullptr while the designer is not open.
    TEigenschaftsleiste* Bar = nullptr;
    // The designer's sheet that shows through this dialog.
    TKdBlatt* Sheet = nullptr;
    TPropertySubjectKind SubjectKind = TPropertySubjectKind::None;
    TKdShape* SubjectShape = nullptr;
    TkdMark* SubjectFrame = nullptr;
    TKdBlatt* SubjectSheet = nullptr;
    long double ReferenceHeight = 0;
    long double ReferenceWidth = 0;
    bool Updating = false;
    TPropertyChanges Changes;

    void SetSubject(TKdShape* shape);
    void SetSubject(TkdMark* frame);
    void SetSubject(TKdBlatt* sheet);

    void FormCreate(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnAbbruchClick(TObject* Sender);
    void btnZuweisenClick(TObject* Sender);
    void eLinksChange(TObject* Sender);
    void eObenChange(TObject* Sender);
    void ebreiteChange(TObject* Sender);
    void eHoeheChange(TObject* Sender);
    void eBreiteProzChange(TObject* Sender);
    void eHoeheProzChange(TObject* Sender);
    void eMPxChange(TObject* Sender);
    void eMPyChange(TObject* Sender);
    void eWinkelChange(TObject* Sender);
    void eLinieChange(TObject* Sender);
    void eStyleChange(TObject* Sender);
    void checkTransparentClick(TObject* Sender);
    void btnFarbeVollClick(TObject* Sender);
    void btnFarbeUmrissClick(TObject* Sender);
    void eSGroesseChange(TObject* Sender);
    void eSchriftBoxChange(TObject* Sender);
    void eSchrifttypChange(TObject* Sender);
    void checkSpezialClick(TObject* Sender);
    void CheckSpezial2Click(TObject* Sender);
    void eHorizClick(TObject* Sender);
    void eFormatChange(TObject* Sender);
    void eDSNummerChange(TObject* Sender);
    void eTextChange(TObject* Sender);
    void SpulenboxPaint(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

    void SelectFontByName(const std::string& name);
    void SetFontStyleIndex(uint8_t style);
    uint8_t GetFontStyleFlags() const;
    void RefreshButtons();
    void ClearChanges() { Changes = TPropertyChanges{}; }

private:
    // Runs a change handler's body with the suppression flag set, then refreshes the buttons and
    // copies values into the bar with the bar's flag set.
    template <class Compute, class Copy> void Mirror(Compute compute, Copy copy, bool syncApply);
};

// The printer's fonts for the font lists; the program's font list by default.
extern std::vector<std::string> (*PropertyFontListHook)();
// Selects the font name in a font box; a name the machine lacks (drawing substitutes it) is added
// rather than leaving the box empty.
void SelectFontItem(TComboBox& box, const std::string& name);
// The program's help for a topic; nullptr until the program installs it.
extern void (*PropertyHelpHook)(int32_t topic);

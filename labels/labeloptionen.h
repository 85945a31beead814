// The print conditions of one drawing object ("erweiterte Optionen"): print only if, do not print if
// and, for text objects, four optional texts chosen by conditions. The conditions live as lines of
// list boxes while the window is open and go back to the object only when the changes are applied.
#pragma once

#include "labels/labelstream.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLabelObject;
class TKdShape;
class TKdLabel;
class TKdImage;

// The field combo items: the non-empty headings of fields 1 to 100 (own format) or 1 to 52 of the
// slot's logbook; for other formats the list stops at the first empty heading, so that an item's
// index is its field number - 1.
std::vector<std::string> FillConditionFieldList(uint8_t slot);
// The field index (field number - 1) of a chosen field: for the own format the last field whose
// heading equals the text, else the combo's item index; -1 when nothing fits.
int ConditionFieldIndex(uint8_t slot, const std::string& fieldText, int itemIndex);
// The heading a stored condition shows: the field's own heading (own format) or the combo item.
std::string ConditionHeading(uint8_t slot, const std::vector<std::string>& items, int fieldIndex);
// One line a condition, and the list rebuilt from the lines.
std::vector<std::string> ConditionLines(uint8_t slot, const std::vector<std::string>& items,
                                        const TConditionList& list);
void StoreConditionList(const std::vector<std::string>& lines, TConditionList& list);
// The value of a row is usable unless a field is chosen and the operator is "leer" or "nicht leer".
bool ConditionValueEnabled(int fieldItem, int op);

// Opens the window for an object modally (what the designer's "Optionen" runs).
void ShowPrintConditions(TForm* owner, TLabelObject* object);

class TOptionen : public TForm {
public:
    enum { PageNur = 0, PageNicht = 1, PageText1 = 2, PageCount = 6 };
    // The controls of one page; Text is null on the two pages without text.
    struct TConditionPage {
        TTabSheet* Tab = nullptr;
        TListBox* Liste = nullptr;
        TComboBox* Feld = nullptr;
        TComboBox* Op = nullptr;
        TEdit* Wert = nullptr;
        TEdit* Text = nullptr;
        TButton* btnNeu = nullptr;
        TButton* btnAendern = nullptr;
        TButton* btnLoeschen = nullptr;
        TButton* btnUebernahme = nullptr;
        TButton* btnAbbruch = nullptr;
        int Mode = 0; // 0 none, 1 new condition, 2 changing the selected line
    };

    // object: a TKdShape (TKdLabel included) or a TKdImage; slot: the logbook whose fields are used.
    TOptionen(TForm* owner, TLabelObject* object, uint8_t slot = 2);
    ~TOptionen() override;

    TPageControl PageControl1{this};
    TButton btnOK{this};
    TButton btnAbbruch{this};
    TButton btnUebernahme{this};
    TButton BitBtn1{this};
    std::array<TConditionPage, PageCount> Pages;

    TConditionPage& Page(int n) { return Pages[static_cast<size_t>(n)]; }
    // True when the four optional-text pages are in use.
    bool TextPagesShown() const { return FTextPages; }

    void FormCreate(TObject* Sender);
    void btnUebernahmeClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

    // The row editor of a page.
    void NewCondition(int page);
    void ListClick(int page);
    void ChangeCondition(int page);
    void DeleteCondition(int page);
    void AcceptCondition(int page);
    void CancelCondition(int page);
    void RowChanged(int page);

    void OpNurChange(TObject*) { RowChanged(0); }
    void OpNichtChange(TObject*) { RowChanged(1); }
    void Op1Change(TObject*) { RowChanged(2); }
    void Op2Change(TObject*) { RowChanged(3); }
    void Op3Change(TObject*) { RowChanged(4); }
    void Op4Change(TObject*) { RowChanged(5); }
    void ListeNurClick(TObject*) { ListClick(0); }
    void ListeNichtClick(TObject*) { ListClick(1); }
    void Liste1Click(TObject*) { ListClick(2); }
    void Liste2Click(TObject*) { ListClick(3); }
    void Liste3Click(TObject*) { ListClick(4); }
    void Liste4Click(TObject*) { ListClick(5); }
    void btnNeuNurClick(TObject*) { NewCondition(0); }
    void btnNeuNichtClick(TObject*) { NewCondition(1); }
    void btnNeu1Click(TObject*) { NewCondition(2); }
    void btnNeu2Click(TObject*) { NewCondition(3); }
    void btnNeu3Click(TObject*) { NewCondition(4); }
    void btnNeu4Click(TObject*) { NewCondition(5); }
    void btnAendernNurClick(TObject*) { ChangeCondition(0); }
    void btnAendernNichtClick(TObject*) { ChangeCondition(1); }
    void btnAendern1Click(TObject*) { ChangeCondition(2); }
    void btnAendern2Click(TObject*) { ChangeCondition(3); }
    void btnAendern3Click(TObject*) { ChangeCondition(4); }
    void btnAendern4Click(TObject*) { ChangeCondition(5); }
    void btnLoeschenNurClick(TObject*) { DeleteCondition(0); }
    void btnLoeschenNichtClick(TObject*) { DeleteCondition(1); }
    void btnLoeschen1Click(TObject*) { DeleteCondition(2); }
    void btnLoeschen2Click(TObject*) { DeleteCondition(3); }
    void btnLoeschen3Click(TObject*) { DeleteCondition(4); }
    void btnLoeschen4Click(TObject*) { DeleteCondition(5); }
    void btnUebernahmeNurClick(TObject*) { AcceptCondition(0); }
    void btnUebernahmeNichtClick(TObject*) { AcceptCondition(1); }
    void btnUebernahme1Click(TObject*) { AcceptCondition(2); }
    void btnUebernahme2Click(TObject*) { AcceptCondition(3); }
    void btnUebernahme3Click(TObject*) { AcceptCondition(4); }
    void btnUebernahme4Click(TObject*) { AcceptCondition(5); }
    void btnAbbruchNurClick(TObject*) { CancelCondition(0); }
    void btnAbbruchNichtClick(TObject*) { CancelCondition(1); }
    void btnAbbruch1Click(TObject*) { CancelCondition(2); }
    void btnAbbruch2Click(TObject*) { CancelCondition(3); }
    void btnAbbruch3Click(TObject*) { CancelCondition(4); }
    void btnAbbruch4Click(TObject*) { CancelCondition(5); }

private:
    void BuildPage(int n, const std::string& suffix, const std::string& caption, bool withText);
    void ResetRowEditor(int page);
    void SetLines(int page, const std::vector<std::string>& lines);
    void ShowObjectConditions();
    void MarkChanged();
    std::vector<std::unique_ptr<TControl>> FOwned;
    TLabelObject* FObject;
    TKdShape* FShape;
    TKdLabel* FLabel;
    TKdImage* FImage;
    uint8_t FSlot;
    bool FTextPages = false;
};

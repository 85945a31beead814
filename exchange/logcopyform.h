// The copy window "Quorvante - QSO kopieren": the current logbook (destination, left or upper list)
// and another logbook (source, right or lower list); QSOs are copied one by one (button, Enter) or
// as a marked set (Insert or double click marks a source row; marked rows show a leading "*").
//
// Use:
//   ShowLogbookCopy(owner, chosenLogbookNumber);
#pragma once

#include "components/kdbrow.h"
#include "exchange/logcopy.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>

class TKopiereForm : public TForm {
public:
    TKopiereForm(TForm* owner, int32_t sourceNumber);
    ~TKopiereForm() override;

    // The selection options window ("Auswahl-Optionen") of the label subsystem, which is not built
    // yet: fills the automatic marking's conditions; while it is missing "Datenauswahl" does nothing.
    static inline bool (*SelectionOptionsHook)(TForm& owner) = nullptr;
    // The search window on the source list (label subsystem); missing: "Suche" does nothing.
    static inline void (*SourceSearchHook)(TkdBrow& brow) = nullptr;

    TLabel lLinks{this};
    TLabel lRechts{this};
    TkdBrow BrowLinks{this};
    TkdBrow BrowRechts{this};
    TButton btnLinksRechts{this};
    TButton btnObenUnten{this};
    TButton btnDreh{this};
    TButton btnSuche{this};
    TButton btnDatenauswahl{this};
    TButton btnOK{this};
    TButton btnHilfe{this};

    bool Opened() const { return FOpened; }
    int32_t SourceNumber() const { return FSourceNumber; }
    std::string SourceName;
    TLogCopySession Session;

    // Copies the source list's current QSO, or the marked set when there is one.
    void CopyClick(TObject* Sender);
    // Marks or unmarks the source list's current row.
    void ToggleMark();
    // A marking request of the source list: 0 plain click, 1 toggle, 2 extend from the previous one.
    void MarkRequest(int how);
    // Deletes the destination list's current QSO (after the question).
    void DeleteDestination();
    void btnDrehClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);

private:
    void BindList(TkdBrow& brow, bool source);
    void ShowCaptions();
    bool FOpened = false;
    bool FSideBySide = true;
    int32_t FSourceNumber;
    uint16_t FKeyNr = 1;
    // The source row of the previous marking request.
    int32_t FAnchorRef = 0;
    // The left list's stored width (side by side), 0 for half the window.
    int FLeftListWidth = 0;
    void RestoreLayout();
    void StoreLayout();
};

// Creates the window for the chosen logbook, shows it modally and frees it.
void ShowLogbookCopy(TForm* owner, int32_t sourceNumber);

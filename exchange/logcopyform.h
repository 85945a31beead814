// The copy window "Quorvante - QSO kopieren": the current logbook (destination, left or upper list)
// and another logbook (source, right or lower list); QSOs are copied one by one (copy button, Enter,
// dragging a source row onto a list) or as a marked set (Insert, a double click or Ctrl-click marks a
// source row, Shift-click marks a run, "Datenauswahl" marks by conditions; marked rows are red).
//
// Use:
//   ShowLogbookCopy(owner, chosenLogbookNumber);
#pragma once

#include "components/kdbrow.h"
#include "datafiles/inputhelpers.h"
#include "exchange/logcopy.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/splitter.h"

#include <cstdint>
#include <string>
#include <vector>

class TKopiereForm : public TForm {
public:
    TKopiereForm(TForm* owner, int32_t sourceNumber);
    ~TKopiereForm() override;

    // The selection options window ("Auswahl-Optionen") of the label subsystem: fills the inclusion
    // and the exclusion conditions of the automatic marking and answers true on OK. While it is
    // missing "Datenauswahl" is disabled.
    static inline bool (*SelectionOptionsHook)(TForm& owner, std::vector<TQsoFilterCondition>& onlyIf,
                                               std::vector<TQsoFilterCondition>& notIf) = nullptr;
    // The search window on the source list (label subsystem), which searches the current logbook's
    // file: while it runs, the source file is in that place. While it is missing "Suche" is disabled.
    static inline void (*SourceSearchHook)(TkdBrow& brow) = nullptr;

    TLabel lLinks{this};
    TLabel lRechts{this};
    TkdBrow BrowLinks{this};
    TkdBrow BrowRechts{this};
    // Side by side: the right edge of the left list and the left edge of the right list.
    TSplitter Splitter1{this};
    TSplitter Splitter2{this};
    TButton btnLinksRechts{this};
    TButton btnObenUnten{this};
    TButton btnDreh{this};
    TButton btnDatenauswahl{this};
    TButton btnSuche{this};
    TLabel lFortschritt{this};
    TButton btnOK{this};
    TButton btnHilfe{this};

    bool Opened() const { return FOpened; }
    int32_t SourceNumber() const { return FSourceNumber; }
    bool SideBySide() const { return FSideBySide; }
    bool MarkingRunning() const { return FMarkingRunning; }
    std::string SourceName;
    TLogCopySession Session;
    // The conditions of the automatic marking, as the selection options window left them.
    std::vector<TQsoFilterCondition> OnlyIf, NotIf;

    // Copies the source list's current QSO, or the marked set when there is one. Only the copy
    // buttons move the source list on to its next row.
    void CopyClick(TObject* Sender);
    // Marks or unmarks the source list's current row.
    void ToggleMark();
    // A marking request of the source list: 0 plain click, 1 toggle, 2 extend from the previous one,
    // 3 select, 4 deselect.
    void MarkRequest(int how);
    // Deletes the destination list's current QSO (after the question).
    void DeleteDestination();
    void btnDrehClick(TObject* Sender);
    // Automatic marking by conditions; while it runs the button reads "Stop" and asks it to stop.
    void btnDatenauswahlClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    void Splitter1Moved(TObject* Sender);
    void Splitter2Moved(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    // Width of the copy button; side by side the lists leave one and a half of it between them.
    static constexpr int CopyButtonWidth = 40;

private:
    void BindList(TkdBrow& brow, bool source);
    void ShowCaptions();
    void ShowCopiedQso();
    // Draws a cell of a marked source row over: red text on white, on navy in the current row.
    void DrawMarkedCell(int col, int row, const TRect& rect);
    void RestoreLayout();
    void StoreLayout();
    bool FOpened = false;
    bool FSideBySide = true;
    int32_t FSourceNumber;
    uint16_t FKeyNr = 1;
    // The source row of the previous marking request.
    int32_t FAnchorRef = 0;
    // The left list's width (side by side), 0 for half the window.
    int FLeftListWidth = 0;
    bool FSavedFlagColumn = false;
    bool FMarkingRunning = false;
    // The search window runs on the source list (the two logbook files have changed places).
    bool FSourceSearching = false;
    bool FMarkingStop = false;
};

// The quick-search key of either list: the typed text in upper case; on the date key (6) the typed
// digits completed to a date and turned into its key, empty when they make no date.
std::string CopyListSearchKey(uint16_t keyNr, const std::string& typed);

// Creates the window for the chosen logbook, shows it modally and frees it.
void ShowLogbookCopy(TForm* owner, int32_t sourceNumber);

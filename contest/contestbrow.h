// The contest module window: the list of one contest code's logs and the hub of the module. It
// creates, changes, starts and deletes logs, opens the code's configuration form and logger, and
// owns the code's contest definition.
//
// The configuration forms, the loggers and the copy into the main logbook belong to windows built on
// top of this one; they are reached through the hooks below, installed by the program. While a hook
// is missing its command does nothing.
#pragma once

#include "components/kdbrow.h"
#include "contest/contestdef.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <memory>
#include <string>

class QImage;

class TContestBrow : public TForm {
public:
    // chooser: the window shown again when this one closes (may be nullptr).
    TContestBrow(TForm* chooser, ContestCode code);
    ~TContestBrow() override;

    // Behind everything: the Christmas contest's background picture.
    TPaintBox imgHintergrund{this};
    // The menu strip at the left edge.
    TPaintBox imageMenue{this};
    TLabel MenueBeenden{this};
    TLabel lCall{this};
    TLabel lworked{this};
    TPaintBox imgtitel{this};
    TLabel lUpdate1{this};
    TLabel lUpdate2{this};
    TLabel lCopyright{this};
    TPanel panelListe{this};
    TkdBrow Brow{&panelListe};
    TPanel panelButtons{&panelListe};
    TButton btnNeu{&panelButtons};
    TButton btnStarten{&panelButtons};
    TButton btnLoeschen{&panelButtons};
    TButton btnKopie{&panelButtons};
    TButton btnSchliessen{&panelButtons};
    TButton btnHilfe{&panelButtons};
    TButton btnStart{&panelButtons};

    ContestCode Code;
    // 1.0 unless the window was scaled to the screen.
    double Scale = 1.0;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void panelButtonsResize(TObject* Sender);
    int ArrangeButtons(int width);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    void BrowInitSortList();
    int BrowSortList2Key(int i, std::string& LKey, std::string& HKey);
    int BrowBrowColWidths(int column);
    void btnNeuClick(TObject* Sender);
    void btnStartenClick(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnKopieClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void MenueBeendenClick(TObject* Sender);

    // Fills Definition for Code from the header in the buffer.
    void LoadContestDefinition();
    // Reads the selected log into the header buffer and makes sure it has a configuration record;
    // false without a selected row.
    bool ReadSelectedLog();
    // Positions the list on the log in the header buffer.
    void ShowCurrentLog();
    // The list's sort entry: 0 by name, 1 by date.
    int SortEntry() const;
    bool FilesOpen() const { return FFilesOpen; }
    const QImage* TitlePicture() const { return FTitle.get(); }
    const QImage* BackgroundPicture() const { return FBackground.get(); }

    // ---- windows of later parts of the module ----
    // The configuration form of a log: the header is in ContestHeaderFile's buffer (for a new log
    // cleared but for ContestCode and DateFrom); newLog for a new log, afterContest after the logger.
    // True when the operator ended it with "Contest starten".
    static inline bool (*EditStdContestConfigHook)(TContestBrow& window, ContestCode code, bool newLog,
                                                   bool afterContest) = nullptr;
    static inline bool (*EditVhfContestConfigHook)(TContestBrow& window, bool newLog, bool afterContest) = nullptr;
    static inline bool (*EditWagContestConfigHook)(TContestBrow& window, bool newLog, bool afterContest) = nullptr;
    static inline bool (*EditXmasContestConfigHook)(TContestBrow& window, bool newLog, bool afterContest) = nullptr;
    // The loggers, modal.
    static inline void (*RunStdContestLogHook)(TContestBrow& window, int32_t logNumber,
                                               TContestDefinition definition) = nullptr;
    static inline void (*RunVhfContestLogHook)(TContestBrow& window, int32_t logNumber) = nullptr;
    static inline void (*RunWagContestLogHook)(TContestBrow& window, int32_t logNumber, char entrantKind) = nullptr;
    static inline void (*RunXmasContestLogHook)(TContestBrow& window, int32_t logNumber) = nullptr;
    // "in Haupt-Log kopieren" with the selected log in the header buffer.
    static inline void (*CopyToMainLogbookHook)(TContestBrow& window) = nullptr;

    // The last field, as the configuration form reads it through the open window.
    TContestDefinition Definition;

private:
    TForm* FChooser;
    bool FChooserWasVisible = false;
    bool FFilesOpen = false;
    bool FListOpen = false;
    std::unique_ptr<QImage> FTitle;
    std::unique_ptr<QImage> FBackground;
};

// The open module window, nullptr when none.
extern TContestBrow* ContestBrowWindow;

// Creates the module window for the code, maximised, shows it modally and frees it.
void RunContestModule(TForm* chooser, ContestCode code);
// Binds the list to the code's logs by name and positions it on the latest log by date. False (after a
// message) when the list cannot be bound.
bool OpenContestListBrowser(TkdBrow& browser, ContestCode code);
// The configuration form of the code for a new log; repositions the list on the current header.
// True when the operator chose "Contest starten".
bool NewContestLog(TContestBrow& window, ContestCode code, TContestDefinition& definition);

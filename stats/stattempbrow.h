// The extended statistics list of a user-defined evaluation: one row per entity of the category,
// one cell per chosen band and mode (worked, confirmed or missing, or the first QSO's date and call),
// built into the temporary file "QVSTATT" and shown on a browser. The own prefix lists take part in
// the prefix-table categories through memory only; the reference table is never written.
#pragma once

#include "components/kdbrow.h"
#include "engine/opdate.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "stats/statfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One cell column: band letter, mode-class letter (0 for all modes) and its title text.
struct TExtendedColumn {
    char Band = 0;
    char ModeClass = 0;
    std::string Title;
};

// The band letters and texts of the definition's band bytes 1..19, and the mode letters 1..13.
char ExtendedBandLetter(int index);
std::string ExtendedBandText(int index);
std::string ExtendedModeText(int index);

// The cell columns of a definition ("QV3STATL" record) in their order, titles padded to the cell width.
std::vector<TExtendedColumn> ExtendedListColumns(const uint8_t* definition);
// The text of one cell from its counts and first QSO (found when firstDate > 0 or a call was found).
std::string ExtendedCellText(const uint8_t* definition, int32_t worked, int32_t confirmed,
                             TDayNumber firstDate, const std::string& firstCall);
// The header and footer of the list; recordCount is the number of listed entities.
std::string ExtendedListHeader(const uint8_t* definition, TStatCategory mask);
std::string ExtendedListFooter(const uint8_t* definition, TStatCategory mask, int32_t recordCount);
// The first column of a row: " " + entity, or " " + "-" + entity (6 wide) for an entity not valid today.
std::string ExtendedEntityColumn(const std::string& entity, bool notValid);

// Builds "QVSTATT" (open) for the definition; the statistics file must be open.
void BuildExtendedList(const uint8_t* definition, TStatCategory mask, const std::string& region);

// The first QSO of an entity on a band and mode class in the current logbook; the outputs stay
// unchanged when none is found. dateLimit (0 none) takes the found QSO's date.
bool FindFirstEntityQso(TStatCategory mask, char modeClass, char band, const std::string& entity,
                        bool confirmedOnly, TDayNumber& dateLimit, std::string& call, std::string& name,
                        std::string& qth, std::string& frequency, std::string& mode, std::string& qslSent,
                        std::string& qslReceived, const std::string& region);

class TStatTempBrow : public TForm {
public:
    // The definition is the current record of "QV3STATL" (copied at creation).
    static std::unique_ptr<TStatTempBrow> CreateForCategory(TForm* owner, TStatCategory mask,
                                                            const std::string& region);
    TStatTempBrow(TStatCategory mask, const std::string& region);
    ~TStatTempBrow() override;

    TkdBrow Brow{this};
    TPanel panelUnten{this};
    TLabel lFooter{&panelUnten};
    TButton btnDruck{&panelUnten};
    TButton btnEnde{&panelUnten};
    TButton btnHilfe{&panelUnten};

    bool Opened() const { return FOpened; }
    const std::vector<uint8_t>& Definition() const { return FDefinition; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    int BrowBrowColWidths(int i);
    void btnHilfeClick(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnDruckClick(TObject* Sender);

private:
    TStatCategory FMask;
    std::string FRegion;
    std::vector<uint8_t> FDefinition;
    bool FOpened = false;
    bool FDestroyed = false;
    std::vector<void (*)()> FOpenTables;
    bool FStatisticsOpen = false;
};

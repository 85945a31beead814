// The standard statistics list of one category: all entities with their totals, or the mode/band
// records of one entity, over the current logbook's statistics file. The list routines serve the
// window TStatistikBrow ("Statistik (Standard)") and the statistics window's own list; the browser's
// key number tells the two row kinds apart (keys 3 and 6: all entities).
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "components/kdbrow.h"
#include "stats/statfile.h"

#include <cstdint>
#include <string>

struct TStatRecord;

// Bit of the category mask that asks the list to open on the current entity only.
constexpr TStatCategory StatCurrentOnlyRequest = 0x200000;
constexpr TStatCategory StatMismatchMark = 0x100000;

// DOK and LDK lists run on the keys with the DXCC prefix (4 to 6).
bool StatListDokLike(TStatCategory mask);
// "CW" .. "PACKET" for 'a' .. 'm', else empty.
std::string StatModeClassText(char modeClass);
// The band's wavelength text of its letter ('a' 160 m .. 's' 1.2 cm, 'r' 2189 m), empty for others.
std::string StatBandText(char band);
// The name column of an entity (country, state, county, DOK, IOTA name; the entity padded to 8 for
// categories without names). The reference files must be open.
std::string StatEntityName(TStatCategory mask, const std::string& entity, const std::string& dxccPrefix);
// Whether the category's rows have a name column.
bool StatListHasNameColumn(TStatCategory mask);
// The row of a statistics record; print separates the columns by a blank instead of ";".
std::string StatListRowText(const TStatRecord& record, TStatCategory mask, bool currentOnly, bool print);
// The key range of the all-entities list: every total record whose entity begins with "0" or later.
void StatListAllRange(TStatCategory mask, const std::string& dxccPrefix, std::string& low, std::string& high);

// Creation steps: opens the files of the category, binds the browser; false when a file cannot be
// opened (nothing stays open then).
struct TListPrintRange;

bool StatListOpen(TStatCategory& mask, std::string& switchCaption, int switchCaptionMax,
                  const std::string& dxccPrefix, uint8_t checkKind, TkdBrow& brow, TLabel* messageLabel,
                  int captionMax, std::string& caption, uint8_t& currentOnly);
// Flips between the entity under the cursor and all entities.
void StatListSwitch(TStatCategory mask, TkdBrow& brow, uint8_t& currentOnly, char modeClass, char band,
                    int captionMax, std::string& caption);
void StatListBuildRow(RowRec& row, TStatCategory mask, uint8_t currentOnly, bool print, TkdBrow& brow);
void StatListSetHeader(TStatCategory mask, TkdBrow& brow, bool print);
void StatListSortList(uint8_t currentOnly, TStatCategory mask, TkdBrow& brow);
int StatListSortKey(int choice, TStatCategory mask);
std::string StatListSearchKey(TStatCategory mask, TkdBrow& brow, const std::string& dxccPrefix);
// Opens the statistics file and the reference files of the category; false (nothing open) on failure.
bool StatListOpenFiles(TStatCategory mask);
void StatListCloseFiles(TStatCategory mask);
// The list print's description for the list on its browser: the records of the current record's key
// prefix (3 characters on key 3, else 9), the entity as the printed range field, the category caption
// as title (US counties with "-Kennzeichen"). False when the current record cannot be read.
bool StatListPrintInfo(TListPrintRange& range, std::string& title, TkdBrow& brow, TStatCategory mask);

// Whether the current QSO (logbook, or the selected-QSO file for kind 1) has the statistics record
// the file's buffer holds; a mismatch sets the mask to 0x100000 + the category bit. Kind 255: true.
bool StatRecordMatchesQso(uint8_t kind, TStatCategory& mask);

class TStatistikBrow : public TForm {
public:
    TStatistikBrow(uint8_t checkKind, TStatCategory mask, const std::string& dxccPrefix, char modeClass,
                   char band, bool tableFlag);
    ~TStatistikBrow() override;

    TkdBrow Brow{this};
    TPanel panelUnten{this};
    TLabel lMeldung{&panelUnten};
    TButton btnKurzlang{&panelUnten};
    TButton btnTabelle{&panelUnten};
    TButton btnHilfe{&panelUnten};
    TButton btnEnde{&panelUnten};

    bool Opened() const { return FOpened; }
    uint8_t CurrentOnly() const { return FCurrentOnly; }
    TStatCategory Mask() const { return FMask; }
    // Switches to the entity's own records when its total record exists.
    void PositionOnEntity(const std::string& entity);

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    void BrowBrowDoppelKlick();
    void BrowBrowEnter();
    void BrowInitSortList();
    int BrowSortList2Key(int i, std::string& LKey, std::string& HKey);
    std::string BrowSuchFeld2KeyStr();
    void btnEndeClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnTabelleClick(TObject* Sender);
    void btnKurzlangClick(TObject* Sender);

private:
    uint8_t FCheckKind;
    TStatCategory FMask;
    std::string FDxccPrefix;
    char FModeClass, FBand;
    bool FTableFlag;
    uint8_t FCurrentOnly = 0;
    bool FOpened = false;
    bool FDestroyed = false;
};

// The one open statistics list, or nullptr; its message label shows what other windows check.
extern TStatistikBrow* CurrentStatisticsList;

// Opens the list modally and frees it; does nothing while a list is open.
void ShowStatisticsList(uint8_t checkKind, TStatCategory mask, const std::string& entity,
                        const std::string& dxccPrefix, char modeClass, char band, bool tableFlag);

// The entity statistics table of the record in the statistics buffer; installed by that window.
extern void (*ShowEntityStatisticsHook)(uint8_t kind, TStatCategory mask, bool fullMode, bool noCheck);

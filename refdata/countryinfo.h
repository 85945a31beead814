// Country information "QVLI" (one record per DXCC entity, key 1 LongToKey5 of the entity number, a
// reference file delivered with the program and never written by it), the window "Landinfo" and
// the texts the QSO entry shows of it beside the call.
#pragma once

#include "datafiles/records.h"
#include "platform/vcl/forms.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct TCountryInfoRecord {
    int32_t DeleteMark;          // 0
    int32_t Unused4;             // 4
    int32_t EntityNumber;        // 8
    uint8_t Capital[63];         // 12
    int32_t UtcOffset;           // 75: hours, signed
    uint8_t Population[13];      // 79
    uint8_t Languages[62];       // 92
    uint8_t Note[256];           // 154
    uint8_t Web[151];            // 410
    uint8_t ClubStations[11];    // 561
    uint8_t SingleStations[11];  // 572
    uint8_t Operators[11];       // 583
    uint8_t FiguresDate[11];     // 594
    uint8_t Club[151];           // 605
    uint8_t ClubWeb[151];        // 756
    uint8_t Addition[31];        // 907
    uint8_t ReplacementName[69]; // 938
};
#pragma pack(pop)
static_assert(sizeof(TCountryInfoRecord) == 1007);
static_assert(offsetof(TCountryInfoRecord, ReplacementName) == 938);

// Reads the record of the entity into the buffer of "QVLI" (opened for the call when it is not open).
// False when there is none or the entity number is 0.
bool ReadCountryInfo(int32_t entityNumber, TCountryInfoRecord& out);

// "Ortszeit=UTC+3", "Ortszeit=UTC-5", "Ortszeit=UTC".
std::string CountryUtcText(int32_t offset);
// The entry's caption: "Ortszeit (MEZ) : " for the own country, else "Ortszeit: UTC+3 =",
// "Ortszeit: UTC-5 =", "Ortszeit: UTC =".
std::string EntryLocalTimeCaption(int32_t offset, bool ownCountry);
// A count with a "." before its last three digits: "12345" gives "12.345".
std::string CountWithThousandsDot(const std::string& count);

// The label texts of the window, from the prefix record and the entity's record (nullptr: none).
struct TCountryInfoTexts {
    std::string Land, WAZ, ITU, Continent, Hauptstadt, Einwohner, Sprachen, UTC, Klubstn, Einzelstn, OPs,
        Jahr, Klub, Web, KlubWeb, Zusatz;
};
TCountryInfoTexts CountryInfoTextsFor(const TPrefixRecord& prefix, const TCountryInfoRecord* info);

// What the entry window shows of the entity of its call.
struct TEntryCountryInfo {
    bool HasRecord = false; // the ">>" button is enabled
    std::string Country, Population, Operators, Languages, Portal;
    int32_t LocalOffset = 100; // 100: unknown
    std::string CountryKey;    // the DXCC prefix
    std::string LocalCaption;  // empty while the offset is unknown
};
// portalForOwn: the address shown for the DXCC prefix "DL".
TEntryCountryInfo EntryCountryInfoFor(const TPrefixRecord& prefix, const TCountryInfoRecord* info,
                                      const std::string& ownDxccPrefix, int32_t utcOffsetHours);
// The German QSL portal shown for "DL" entities.
extern const char* const GermanQslPortal;

class Tlaenderinfo : public TForm {
public:
    Tlaenderinfo();
    TLabel liLand{this};
    TLabel liWAZ{this};
    TLabel liITU{this};
    TLabel liContinent{this};
    TLabel liHauptstadt{this};
    TLabel liEinwohner{this};
    TLabel liSprachen{this};
    TLabel liUTC{this};
    TLabel liKlubstn{this};
    TLabel liEinzelstn{this};
    TLabel liOPs{this};
    TLabel liJahr{this};
    TLabel liKlub{this};
    TLabel liweb{this};
    TLabel liKlubWeb{this};
    TEdit liZusatz{this};
    TButton btnClose{this};
    // Fills the labels from the current prefix record.
    void Fill();
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void liwebClick(TObject* Sender);
    void liKlubWebClick(TObject* Sender);

private:
    void Underline(TLabel& label, bool on);
};

// Shows the country information of the current prefix record modally.
void ShowCountryInfo();

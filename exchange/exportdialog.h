// The question before every export ("Datenexport"): date range, kind, file, QSL-sent marking, the
// field choice and export settings files ("*.exp"). ExportLogbook fills it before showing it and
// reads FileName, StartDay, EndDay, the kind combo and the check box afterwards.
#pragma once

#include "components/kdedit.h"
#include "engine/opdate.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <array>
#include <cstdint>
#include <string>

// The file edit's text while no file is chosen.
inline const char* const ExportFileHint = "bitte ausw\xE4hlen";

// An export settings file: 72 column bytes, two signed 32-bit days, the file name (length byte and
// Windows-1252 text), the kind and the QSL option; 83 + n bytes, little-endian, no header.
struct TExportSettings {
    std::array<uint8_t, 72> Columns{};
    TDayNumber StartDay = BadDayNumber;
    TDayNumber EndDay = BadDayNumber;
    std::string FileName;
    uint8_t Kind = 0;
    bool MarkQslSent = false;
};
std::string EncodeExportSettings(const TExportSettings& settings);
// Reads what the bytes reach, field by field; settings a shorter file does not reach stay as they are.
void DecodeExportSettings(const std::string& bytes, TExportSettings& settings);

// The 72 export column bytes of the current project record (columns 1-52 and 53-72).
std::array<uint8_t, 72> ExportColumnBytes();
// Stores them and writes the project record back.
void StoreExportColumnBytes(const std::array<uint8_t, 72>& columns);

class TExportfrage : public TForm {
public:
    TExportfrage();
    ~TExportfrage() override;
    // The dialog while it exists (one at a time), for the scripted answers of tests.
    static inline TExportfrage* Active = nullptr;

    TLabel lZeitraum{this};
    TLabel lVon{this};
    TkdEdit eVon{this};
    TLabel lBis{this};
    TkdEdit eBis{this};
    TLabel lArt{this};
    TComboBox eArt{this};
    TLabel lDatei{this};
    TEdit eExportdatei{this};
    TButton btnAendern{this};
    TButton btnFelder{this};
    TButton btnSpeichern{this};
    TButton btnHolen{this};
    TCheckBox checkqslsent{this};
    TButton btnStart{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    // The chosen file (at most 255 characters) and the date range (-1 = not given).
    std::string FileName;
    TDayNumber StartDay = BadDayNumber;
    TDayNumber EndDay = BadDayNumber;

    void eVonExit(TObject* Sender);
    void eBisExit(TObject* Sender);
    void eExportdateiClick(TObject* Sender);
    void eExportdateiKeyPress(TObject* Sender, char& Key);
    void btnAendernClick(TObject* Sender);
    void btnFelderClick(TObject* Sender);
    void btnSpeichernClick(TObject* Sender);
    void btnHolenClick(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

private:
    std::string ChosenName() const;
    void ReadDays();
};

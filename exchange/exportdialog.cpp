/*
 * Asks for the range, format and target of an export and keeps file name and days in public fields
 * that the caller reads after mrOk. The edits hold raw text until btnStartClick or
 * btnSpeichernClick turns it into days through ReadDays and into a name through ChosenName. The
 * same settings can be saved to and loaded from a small binary file through EncodeExportSettings
 * and DecodeExportSettings, whose layouts must stay in step. The export columns live in the
 * current project record, not in the dialog, so loading a settings file writes them straight back
 * there.
 */
#include "exchange/exportdialog.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/opstring.h"
#include "exchange/exportfields.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/os/oswholefile.h"
#include "platform/vcl/dialogs.h"

#include <cstring>

namespace {

constexpr int32_t ExportfrageHelp = 310110008;
const char* const SettingsFilter = "Exporteinstellungsdatei (*.exp)|*.exp";

// Appends the value's bytes as they lie in memory; DecodeExportSettings copies them back the same
// way, so both sides depend on the same byte order.
void PutLong(std::string& out, int32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

// The name goes in as the suggestion and comes out as the choice. It is untouched when the dialog
// is cancelled or returns an empty name, so callers may pass a copy of the current name and keep
// the old one on false.
bool AskFile(bool save, const std::string& title, const std::string& filter, const std::string& defaultExt,
             std::string& name) {
    TFileDialogRequest request;
    request.Save = save;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExt = defaultExt;
    request.FileName = name;
    std::string chosen;
    const bool asked = save ? ExecuteSaveDialog(request, chosen) : Responder().FileDialog(request, chosen);
    if (!asked || chosen.empty()) return false;
    name = chosen;
    return true;
}

bool WriteWholeFile(const std::string& name, const std::string& bytes) {
    TWholeFile file;
    return file.Create(Cp1252ToUtf8(name)) && file.Append(bytes) && file.Commit();
}

// Files above 1024 bytes are refused before anything is allocated. The longest settings file is 72
// + 8 + 1 + 255 + 2 = 338 bytes, so a real one always fits.
bool ReadWholeFile(const std::string& name, std::string& bytes) {
    int32_t handle = OsInvalidHandle;
    if (!OsOpenFile(Cp1252ToUtf8(name), true, handle)) return false;
    int64_t size = 0;
    bool ok = OsFileSize(handle, size) && size <= 1024;
    if (ok) {
        bytes.assign(static_cast<size_t>(size), '\0');
        uint32_t done = 0;
        ok = OsReadAt(handle, 0, bytes.data(), static_cast<uint32_t>(size), done);
        // Cut to what was really read, since the decoder judges by the length which settings are
        // present.
        bytes.resize(done);
    }
    OsCloseFile(handle);
    return ok;
}

std::string DayText(TDayNumber day) {
    return day == BadDayNumber ? std::string() : FormatDatePicture(DatePictureLong, day);
}

} // namespace

// With a name of n bytes the days lie at 72 and 76, the length byte at 80, the name from 81, the
// kind at 81 + n and the QSL option at 82 + n. "a.adi" (n = 5) gives 88 bytes. A change here needs
// the same change in DecodeExportSettings and in the size limits of btnHolenClick.
std::string EncodeExportSettings(const TExportSettings& s) {
    std::string out(reinterpret_cast<const char*>(s.Columns.data()), s.Columns.size());
    PutLong(out, s.StartDay);
    PutLong(out, s.EndDay);
    // The length is stored in one byte, so a longer name is cut to 255.
    const std::string name = s.FileName.substr(0, 255);
    out += static_cast<char>(name.size());
    out += name;
    out += static_cast<char>(s.Kind);
    out += static_cast<char>(s.MarkQslSent ? 1 : 0);
    return out;
}

void DecodeExportSettings(const std::string& bytes, TExportSettings& s) {
    size_t at = 0;
    // Captures the read position by reference, so each check counts from where the previous field
    // ended.
    auto has = [&](size_t n) { return bytes.size() >= at + n; };
    if (!has(52)) return;
    std::memcpy(s.Columns.data(), bytes.data(), 52);
    at = 52;
    // The columns come in two steps: a file of 52 to 71 bytes still sets the first 52 and leaves
    // the last 20 as they were.
    if (!has(20)) return;
    std::memcpy(s.Columns.data() + 52, bytes.data() + 52, 20);
    at = 72;
    for (TDayNumber* day : {&s.StartDay, &s.EndDay}) {
        if (!has(4)) return;
        std::memcpy(day, bytes.data() + at, 4);
        at += 4;
    }
    if (!has(1)) return;
    // Read as unsigned, or a length above 127 could turn negative.
    const size_t n = static_cast<uint8_t>(bytes[at]);
    // A name that is cut short is not taken in part; decoding stops there and the kind and QSL
    // option keep their values too.
    if (!has(1 + n)) return;
    s.FileName = bytes.substr(at + 1, n);
    at += 1 + n;
    if (!has(1)) return;
    // The kind is taken as it stands; btnHolenClick checks its range before using it.
    s.Kind = static_cast<uint8_t>(bytes[at++]);
    if (!has(1)) return;
    s.MarkQslSent = bytes[at] == 1;
}

std::array<uint8_t, 72> ExportColumnBytes() {
    std::array<uint8_t, 72> columns{};
    if (CurrentProject == nullptr) return columns;
    const TLogbookDefinition& d = CurrentProject->Logbook;
    std::memcpy(columns.data(), d.ExportColumnOrder, 52);
    std::memcpy(columns.data() + 52, d.ExportColumnOrder53To72, 20);
    return columns;
}

void StoreExportColumnBytes(const std::array<uint8_t, 72>& columns) {
    if (CurrentProject == nullptr) return;
    TLogbookDefinition& d = CurrentProject->Logbook;
    std::memcpy(d.ExportColumnOrder, columns.data(), 52);
    std::memcpy(d.ExportColumnOrder53To72, columns.data() + 52, 20);
    WriteCurrentProject();
}

TExportfrage::TExportfrage() {
    SetName("Exportfrage");
    SetCaption("Datenexport");
    SetPosition(poDesktopCenter);
    SetClientSize(520, 318);

    lZeitraum.SetBounds(16, 14, 300, 17);
    lZeitraum.SetCaption("Zeitraum der zu exportierenden QSOs:");
    lVon.SetBounds(16, 42, 30, 17);
    lVon.SetCaption("von");
    eVon.SetBounds(52, 38, 100, 24);
    eVon.OnExit = BindEvent(this, &TExportfrage::eVonExit);
    lBis.SetBounds(176, 42, 30, 17);
    lBis.SetCaption("bis");
    eBis.SetBounds(208, 38, 100, 24);
    eBis.SetText(FormatToday(DatePictureLong));
    eBis.OnExit = BindEvent(this, &TExportfrage::eBisExit);

    lArt.SetBounds(16, 80, 120, 17);
    lArt.SetCaption("Exportformat:");
    eArt.SetBounds(140, 76, 364, 24);
    eArt.SetStyle(csDropDownList);
    // The order matters: the index is the kind stored in settings files and in the project record,
    // and btnAendernClick takes index 0 as ADIF.
    eArt.SetItems({"ADIF", "Datens\xE4tze durch Semikolon getrennt", "Datens\xE4tze mit fester Feldbreite"});
    eArt.SetItemIndex(0);

    lDatei.SetBounds(16, 118, 120, 17);
    lDatei.SetCaption("Exportdatei:");
    eExportdatei.SetBounds(140, 114, 284, 24);
    eExportdatei.SetText(ExportFileHint);
    eExportdatei.OnClick = BindEvent(this, &TExportfrage::eExportdateiClick);
    eExportdatei.OnKeyPress = BindEvent(this, &TExportfrage::eExportdateiKeyPress);
    btnAendern.SetBounds(430, 114, 74, 24);
    btnAendern.SetCaption("\xE4ndern");
    btnAendern.OnClick = BindEvent(this, &TExportfrage::btnAendernClick);

    btnFelder.SetBounds(16, 154, 488, 26);
    btnFelder.SetCaption("Auswahl der zu exportierenden Felder");
    btnFelder.OnClick = BindEvent(this, &TExportfrage::btnFelderClick);
    btnSpeichern.SetBounds(16, 188, 240, 26);
    btnSpeichern.SetCaption("in Datei speichern ...");
    btnSpeichern.OnClick = BindEvent(this, &TExportfrage::btnSpeichernClick);
    btnHolen.SetBounds(264, 188, 240, 26);
    btnHolen.SetCaption("aus Datei holen ...");
    btnHolen.OnClick = BindEvent(this, &TExportfrage::btnHolenClick);

    checkqslsent.SetBounds(16, 228, 488, 20);
    checkqslsent.SetCaption("QSL sent auf \"S\" setzen?");

    btnStart.SetBounds(16, 276, 150, 28);
    btnStart.SetCaption("Export starten");
    btnStart.SetEnabled(false);
    btnStart.OnClick = BindEvent(this, &TExportfrage::btnStartClick);
    btnAbbrechen.SetBounds(185, 276, 150, 28);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnHilfe.SetBounds(354, 276, 150, 28);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = BindEvent(this, &TExportfrage::btnHilfeClick);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TExportfrage::~TExportfrage() {
    // Cleared only while it still points here, so a dialog created later keeps its own entry.
    if (Active == this) Active = nullptr;
}

void TExportfrage::eVonExit(TObject*) {
    CompleteDateEdit(eVon);
}

void TExportfrage::eBisExit(TObject*) {
    CompleteDateEdit(eBis);
}

// Selecting the whole text lets the first key typed replace the hint or the old name.
void TExportfrage::eExportdateiClick(TObject*) {
    eExportdatei.SelectAll();
}

void TExportfrage::eExportdateiKeyPress(TObject*, char&) {
    btnStart.SetEnabled(true);
}

void TExportfrage::btnAendernClick(TObject*) {
    // The file dialog matches patterns case-sensitively: both cases are listed.
    const std::string filter = eArt.ItemIndex() == 0
                                   ? "ADIF-Dateien (*.ADI; *.ADIF)|*.ADI;*.ADIF;*.adi;*.adif"
                                   : "Textdateien (*.CSV; *.TXT)|*.CSV;*.TXT;*.csv;*.txt";
    std::string name = FileName;
    if (AskFile(true, "Exportdatei speichern unter", filter, "", name)) {
        FileName = name;
        eExportdatei.SetText(name);
    }
    btnStart.SetEnabled(!FileName.empty());
}

void TExportfrage::btnFelderClick(TObject*) {
    TDatenauswahl dialog;
    dialog.ShowModal();
}

// Typed text wins over the file picked earlier. An empty edit or the untouched hint falls back to
// FileName, which may itself be empty, so btnStartClick has to test the result.
std::string TExportfrage::ChosenName() const {
    std::string name = eExportdatei.Text();
    if (name.empty() || name == ExportFileHint) name = FileName;
    return name;
}

void TExportfrage::ReadDays() {
    StartDay = ParseDayNumber(DatePictureLong, TrimWhite(eVon.Text()));
    EndDay = ParseDayNumber(DatePictureLong, TrimWhite(eBis.Text()));
}

void TExportfrage::btnSpeichernClick(TObject*) {
    TExportSettings s;
    s.Columns = ExportColumnBytes();
    ReadDays();
    s.StartDay = StartDay;
    s.EndDay = EndDay;
    s.FileName = ChosenName();
    // A combo without a selection gives -1, which is saved as 0 (ADIF).
    s.Kind = static_cast<uint8_t>(eArt.ItemIndex() < 0 ? 0 : eArt.ItemIndex());
    s.MarkQslSent = checkqslsent.Checked();
    std::string name;
    if (!AskFile(true, "", SettingsFilter, "*.exp", name)) return;
    if (!WriteWholeFile(name, EncodeExportSettings(s)))
        ShowInfo(LangStr("Die Datei kann nicht geschrieben werden: ", "Cannot write the file: ") + name);
}

void TExportfrage::btnHolenClick(TObject*) {
    std::string name;
    if (!AskFile(false, "", SettingsFilter, "*.exp", name)) return;
    std::string bytes;
    if (!ReadWholeFile(name, bytes)) {
        ShowInfo(LangStr("Die Datei kann nicht gelesen werden: ", "Cannot read the file: ") + name);
        return;
    }
    // Filled with the present state first, because DecodeExportSettings leaves alone whatever a
    // short file does not reach.
    TExportSettings s;
    s.Columns = ExportColumnBytes();
    s.StartDay = StartDay;
    s.EndDay = EndDay;
    s.FileName = ChosenName();
    s.Kind = static_cast<uint8_t>(eArt.ItemIndex() < 0 ? 0 : eArt.ItemIndex());
    s.MarkQslSent = checkqslsent.Checked();
    DecodeExportSettings(bytes, s);
    // The columns belong to the logbook: they change even when the dialog is cancelled.
    if (bytes.size() >= 52) StoreExportColumnBytes(s.Columns);
    // 80 = 72 column bytes + 2 days of 4 bytes. A file that ends between the two days changes
    // neither edit, although the start day was decoded.
    if (bytes.size() >= 80) {
        StartDay = s.StartDay;
        EndDay = s.EndDay;
        eVon.SetText(DayText(StartDay));
        eBis.SetText(DayText(EndDay));
    }
    if (bytes.size() >= 81 + static_cast<size_t>(static_cast<uint8_t>(bytes[80]))) {
        eExportdatei.SetText(s.FileName);
        FileName = s.FileName;
        btnStart.SetEnabled(!FileName.empty());
    }
    // The combo has three entries, 0 to 2; a higher kind from the file leaves the selection as it
    // is.
    if (s.Kind <= 2) eArt.SetItemIndex(s.Kind);
    checkqslsent.SetChecked(s.MarkQslSent);
}

void TExportfrage::btnStartClick(TObject*) {
    const std::string name = ChosenName();
    if (name.empty()) {
        ShowInfo("Kein Dateiname angegeben!");
        // Ends the dialog without an export, since ExportLogbook goes on only after mrOk.
        SetModalResult(mrNo);
        return;
    }
    // ExportLogbook stores the name in a 255-character field of the project record, so it is cut
    // here and the export uses the same name that is stored.
    FileName = name.substr(0, 255);
    ReadDays();
    SetModalResult(mrOk);
}

void TExportfrage::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ExportfrageHelp);
}

/*
 * Runs the online update dialog: it fetches a description and a signed list of components from the
 * configured server, marks the rows that are due, then downloads and installs the ticked ones.
 * Each component is known by one index, shared by its row of labels, its checkbox and its stored
 * update day. Loading the information comes first, because it fills the sizes and enables the
 * checkboxes that a later download run reads. Downloads let window messages through while they
 * run, so a running flag holds back a second action and a cancel flag is looked at between the
 * steps.
 */
#include "shell/update.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datawin/logbuchwahl.h"
#include "platform/inet/inet.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/printers.h"
#include "shell/hauptwin.h"

#include <algorithm>
#include <fstream>
#include <sstream>

const char* const UpdateNoServerText = "Es ist kein Update-Server eingestellt.";
const char* const UpdateFinishedText = "Update beendet.\r\n\r\nFalls Ihre Internetverbindung noch besteht, "
                                       "so k\xF6nnen Sie diese jetzt beenden.";
const char* const UpdateProgramRowText = "Programmupdates kommen mit dem Paket des Systems.";

namespace {

// Appended to "V3." in the window caption, which therefore reads "V3.0".
constexpr const char* ReleaseNumber = "0";
// Limits both the download of the information files and how much of them is read back, so a text
// that passed the first limit is not cut by the second.
constexpr int64_t InfoMaxBytes = 1048576;
// Row i starts at RowTop + i * RowHeight inside the middle panel, so row 2 stands at 60 + 2 * 26 =
// 112. The header labels end at 52, above the first row.
constexpr int RowTop = 60;
constexpr int RowHeight = 26;

// Returns at most limit bytes. A longer file is cut there without notice, and a file that cannot
// be opened gives an empty string, because nothing is read and gcount() is then 0.
std::string ReadTextFile(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// A day of 0 or less stands for "no update recorded" and gives an empty text instead of a date.
std::string DateText(TDayNumber day) {
    return day > 0 ? FormatDatePicture("dd.mm.yyyy", day) : std::string();
}

// The description is shown as it is, never interpreted; only line ends become the memo's.
std::string PlainText(const std::string& text) {
    // "a\r\nb" and "a\nb" both become "a\r\nb", since the carriage return is dropped and then
    // written anew with each line feed. Other control characters except the tab vanish. The cast
    // to unsigned char matters for umlauts: where char is signed, a byte such as 0xFC would be
    // negative and fail the comparison with 32.
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n')
            result += "\r\n";
        else if (static_cast<unsigned char>(c) >= 32 || c == '\t')
            result += c;
    }
    return result;
}

} // namespace

TUpdate::TUpdate() {
    SetName("Update");
    SetCaption(std::string("Updateverwaltung     -Aktuelle Programmversion: V3") + "." + ReleaseNumber);
    SetClientSize(960, 620);
    SetColor(DesktopColour);

    pnlTitel.SetBevelOuter(bvNone);
    pnlTitel.SetColor(DesktopColour);
    lTitel.SetCaption("Internet-Update");
    lTitel.Font().SetSize(14);
    lTitel.Font().SetStyle(fsBold);
    lTitel.Font().SetColor(HeadingColour);
    lTitel.SetTransparent(true);
    lCall.SetCaption(OwnCall);
    lCall.Font().SetSize(12);
    lCall.Font().SetColor(ContrastTextColor(DesktopColour));
    lCall.SetTransparent(true);

    pnlMitte.SetBevelOuter(bvNone);
    pnlMitte.SetColor(ColouredLayoutOption ? EntryPanelColour : clBtnFace);
    pnlMitte.Font().SetColor(ColouredLayoutOption ? EntryTextColour : clBlack);
    // The left edges match those of the row labels created below, so a column that moves has to be
    // changed in both places. The checkbox stands at 770 to sit further in under its wider heading
    // at 730.
    const struct {
        TLabel* Label;
        const char* Caption;
        int Left;
        int Width;
    } heads[] = {
        {&lKopfKomponente, "Komponente", 10, 170},
        {&lKopfLetztes, "letztes\nUpdate", 190, 90},
        {&lKopfAktuell, "aktuelle Version\nim Internet", 290, 120},
        {&lKopfGroesse,
         "Gr\xF6\xDF"
         "e\n(in kByte)",
         420, 80},
        {&lKopfStatus, "Status", 510, 210},
        {&lKopfDownload, "Downloaden\n(bitte ankreuzen)", 730, 130},
    };
    for (const auto& h : heads) {
        h.Label->SetBounds(h.Left, 12, h.Width, 40);
        h.Label->SetCaption(h.Caption);
        h.Label->Font().SetStyle(fsBold);
        h.Label->SetTransparent(true);
    }
    // One set of controls is created for each entry of UpdateComponents; the same index later
    // reaches the labels, the checkbox and FDays.
    for (int i = 0; i < UpdateComponentCount; ++i) {
        const auto row = static_cast<size_t>(i);
        const int top = RowTop + i * RowHeight;
        lName[row] = std::make_unique<TLabel>(&pnlMitte);
        lName[row]->SetBounds(10, top, 170, 20);
        lName[row]->SetCaption(UpdateComponents[row].Caption);
        lLetztes[row] = std::make_unique<TLabel>(&pnlMitte);
        lLetztes[row]->SetBounds(190, top, 90, 20);
        lAktuell[row] = std::make_unique<TLabel>(&pnlMitte);
        lAktuell[row]->SetBounds(290, top, 120, 20);
        lGroesse[row] = std::make_unique<TLabel>(&pnlMitte);
        lGroesse[row]->SetBounds(420, top, 80, 20);
        lStatus[row] = std::make_unique<TLabel>(&pnlMitte);
        lStatus[row]->SetBounds(510, top, 210, 20);
        cbDownload[row] = std::make_unique<TCheckBox>(&pnlMitte);
        cbDownload[row]->SetBounds(770, top, 20, 20);
        // A row cannot be ticked until btnInfoLadenClick has found it in a verified manifest.
        cbDownload[row]->SetEnabled(false);
        for (TLabel* label : {lName[row].get(), lLetztes[row].get(), lAktuell[row].get(), lGroesse[row].get(),
                              lStatus[row].get()})
            label->SetTransparent(true);
    }
    // Everything below the rows hangs on this value, so a further component moves the server line,
    // the hints and the progress bar down by one RowHeight.
    const int below = RowTop + UpdateComponentCount * RowHeight + 12;
    lServer.SetBounds(10, below + 3, 100, 20);
    lServer.SetCaption("Update-Server:");
    lServer.SetTransparent(true);
    edtServer.SetBounds(115, below, 480, 24);
    btnServer.SetBounds(605, below, 115, 25);
    btnServer.SetCaption("\xDC"
                         "bernehmen");
    btnServer.OnClick = BindEvent(this, &TUpdate::btnServerClick);
    lHinweis.SetBounds(10, below + 32, 710, 20);
    lHinweis.SetTransparent(true);
    lDateiname.SetBounds(10, below + 58, 300, 20);
    lDateiname.SetTransparent(true);
    lBytes.SetBounds(320, below + 58, 400, 20);
    lBytes.SetTransparent(true);
    ProgressBar1.SetBounds(10, below + 82, 710, 18);
    reInfo.SetScrollBars(ssVertical);

    pnlButtons.SetBevelOuter(bvNone);
    pnlButtons.SetColor(ColouredLayoutOption ? DesktopColour : PanelColour);
    const struct {
        TButton* Button;
        const char* Caption;
        void (TUpdate::*Handler)(TObject*);
    } buttons[] = {
        {&btnInfoLaden, "Info laden", &TUpdate::btnInfoLadenClick},
        {&btnDownload, "Download starten", &TUpdate::btnDownloadClick},
        {&btnInfoGross, "Info gross", &TUpdate::btnInfoGrossClick},
        {&btnHilfe, "Hilfe", &TUpdate::btnHilfeClick},
        {&btnZurueck,
         "zur\xFC"
         "ck",
         &TUpdate::btnSchliessenClick},
        {&btnSchliessen,
         "Schlie\xDF"
         "en",
         &TUpdate::btnSchliessenClick},
    };
    int left = 10;
    for (const auto& b : buttons) {
        b.Button->SetBounds(left, 5, 140, 30);
        b.Button->SetCaption(b.Caption);
        b.Button->OnClick = BindEvent(this, b.Handler);
        left += 150;
    }
    // Downloading needs a manifest and the large description window needs the saved description;
    // btnInfoLadenClick enables both buttons.
    btnDownload.SetEnabled(false);
    btnInfoGross.SetEnabled(false);

    // Program updates come from the system's package; a downloaded program is never run.
    lStatus[0]->SetCaption(UpdateProgramRowText);
    // The sentence needs more room than the status column, so the label of row 0 is stretched from
    // 290 to 790, across the version and size columns. For this reason btnInfoLadenClick writes no
    // date or size into row 0.
    lStatus[0]->SetBounds(290, RowTop, 500, 20);
    lName[0]->SetEnabled(false);

    // These days stay in memory while the window is open; UnpackComponent changes them, and they
    // are written back after a download run and on closing.
    FDays = ReadLastUpdateDays();
    for (int i = 0; i < UpdateComponentCount; ++i)
        lLetztes[static_cast<size_t>(i)]->SetCaption(DateText(FDays[static_cast<size_t>(i)]));
    LoadServerAddress();

    OnClose = BindEvent(this, &TUpdate::FormClose);
    OnResize = BindEvent(this, &TUpdate::FormResize);
    // Called once by hand, because the panels and the memo get their bounds nowhere else in the
    // constructor.
    FormResize(this);
}

// Reads the address back from the settings instead of trusting the edit field, so the field, the
// hint and the "Info laden" button agree with what is stored.
void TUpdate::LoadServerAddress() {
    FServer = LoadUpdateServerAddress();
    edtServer.SetText(FServer);
    lHinweis.SetCaption(FServer.empty() ? UpdateNoServerText : "");
    btnInfoLaden.SetEnabled(!FServer.empty());
}

void TUpdate::btnServerClick(TObject*) {
    // An empty address is accepted and switches the online update off: LoadServerAddress then
    // disables "Info laden". Any other address is tested as part of a complete file URL, and a
    // refused one leaves the stored address as it was.
    const std::string address = edtServer.Text();
    if (!address.empty() && !IsAllowedDownloadUrl(UpdateUrl(address, "updinfo.txt"))) {
        ShowInfo("Der Update-Server muss mit https:// angegeben werden.");
        return;
    }
    SaveUpdateServerAddress(address);
    LoadServerAddress();
}

void TUpdate::FormResize(TObject*) {
    const int width = ClientWidth();
    const int height = ClientHeight();
    pnlTitel.SetBounds(0, 0, width, 50);
    lTitel.SetBounds(ColouredLayoutOption ? 20 : 6, 12, 300, 28);
    lCall.SetBounds(std::max(330, width - 230), 14, 200, 24);
    const int buttonBar = ColouredLayoutOption ? 65 : 45;
    pnlButtons.SetBounds(0, height - buttonBar, width, buttonBar);
    // With a client area of 960 by 620 and the 45 high button bar, the panel becomes 930 wide and
    // 620 - 45 - 65 = 510 high. The lower limits keep the sizes positive in a very small window.
    pnlMitte.SetBounds(10, 55, std::max(100, width - 30), std::max(100, height - buttonBar - 65));
    // The description stands beside the rows on a wide window, below them on a narrow one.
    const int memoLeft = 880;
    // The memo moves to the side from a panel width of 880 + 250 = 1130, which is a client width
    // of 1160.
    if (pnlMitte.Width() >= memoLeft + 250) {
        reInfo.SetBounds(memoLeft, 12, pnlMitte.Width() - memoLeft - 10,
                         std::max(60, pnlMitte.Height() - 24));
    } else {
        const int top = ProgressBar1.Top() + ProgressBar1.Height() + 12;
        reInfo.SetBounds(10, top, std::max(60, pnlMitte.Width() - 20),
                         std::max(40, pnlMitte.Height() - top - 10));
    }
}

void TUpdate::SetRowColour(int index, TColor colour) {
    const auto row = static_cast<size_t>(index);
    lName[row]->Font().SetColor(colour);
    lStatus[row]->Font().SetColor(colour);
}

// Fetches one file and shows its progress. A negative expectedBytes means that the size is not
// known beforehand; the download is then limited to InfoMaxBytes. The result tells whether the
// file arrived, while the bar is filled as soon as any bytes came.
bool TUpdate::DownloadFile(const std::string& url, const std::string& localFile, int64_t expectedBytes) {
    lBytes.SetCaption("");
    const int64_t maximum = expectedBytes > 0 ? expectedBytes : 10;
    // The progress bar takes an int, so a size beyond 2147483647 is clamped before the cast.
    ProgressBar1.SetMax(static_cast<int>(std::min<int64_t>(maximum, 0x7FFFFFFF)));
    ProgressBar1.SetPosition(0);
    TDownloadRequest request;
    request.Url = url;
    request.LocalFile = localFile;
    request.ExpectedBytes = expectedBytes;
    if (expectedBytes < 0) request.MaxBytes = InfoMaxBytes;
    request.OnBlock = [this, maximum](int64_t total) {
        ProgressBar1.SetPosition(static_cast<int>(std::min(total, maximum)));
        lBytes.SetCaption(std::to_string(total) + " von " + std::to_string(maximum) + " Byte");
        // Keeps the window painted and its buttons alive during the transfer. Handlers can
        // therefore run in the middle of a download, which is why they test FRunning.
        Application.ProcessMessages();
        if (OnDownloadBlock) OnDownloadBlock();
    };
    const TDownloadResult result = HttpDownload(request);
    ProgressBar1.SetPosition(result.Bytes > 0 ? ProgressBar1.Max() : 0);
    lBytes.SetCaption("");
    return result.Ok;
}

// Fetches the manifest and its signature and parses the text after the signature has been verified
// over exactly the bytes that were read. On failure the caller's map is left untouched. A bad
// signature is reported in the hint line, a failed download just by the return value.
bool TUpdate::LoadManifest(std::map<std::string, TManifestEntry>& manifest) {
    const std::string text = DataDirectory + "updinfo.txt";
    const std::string signature = DataDirectory + "updinfo.sig";
    if (!DownloadFile(UpdateUrl(FServer, "updinfo.txt"), text, -1) ||
        !DownloadFile(UpdateUrl(FServer, "updinfo.sig"), signature, -1))
        return false;
    const std::string content = ReadTextFile(text, static_cast<size_t>(InfoMaxBytes));
    if (!VerifyManifestSignature(content, ReadTextFile(signature, 4096))) {
        lHinweis.SetCaption("Die Update-Information ist nicht g\xFCltig signiert.");
        return false;
    }
    manifest = ParseManifest(content);
    return true;
}

void TUpdate::btnInfoLadenClick(TObject*) {
    if (FRunning) return;
    if (FServer.empty()) {
        lHinweis.SetCaption(UpdateNoServerText);
        return;
    }
    // Events run during the download: nothing else may start meanwhile.
    FRunning = true;
    // Remembered so that a failed reload gives the button back the state it had before. The
    // manifest of an earlier successful load also stays in FManifest in that case.
    const bool downloadEnabled = btnDownload.Enabled();
    for (TButton* b : {&btnDownload, &btnZurueck, &btnSchliessen, &btnServer})
        b->SetEnabled(false);
    btnInfoLaden.SetCaption("Lade Info...");
    SetScreenCursor(crHourGlass);
    lHinweis.SetCaption("");
    const std::string rtf = DataDirectory + "updinfo.rtf";
    std::map<std::string, TManifestEntry> manifest;
    // The steps are nested: without the description the manifest is not requested, and without a
    // verified manifest the rows keep what they showed before.
    if (DownloadFile(UpdateUrl(FServer, "updinfo.rtf"), rtf, -1)) {
        reInfo.SetText(PlainText(ReadTextFile(rtf, static_cast<size_t>(InfoMaxBytes))));
        if (LoadManifest(manifest)) {
            FManifest = manifest;
            for (int i = 0; i < UpdateComponentCount; ++i) {
                const auto row = static_cast<size_t>(i);
                const auto found = manifest.find(UpdateComponents[row].Key);
                // A component that the manifest does not name keeps its labels and its checkbox
                // unchanged.
                if (found == manifest.end()) continue;
                const TManifestEntry& entry = found->second;
                if (i > 0) {
                    lAktuell[row]->SetCaption(entry.Date);
                    lGroesse[row]->SetCaption(entry.SizeKb);
                }
                TCheckBox& box = *cbDownload[row];
                // Ticks the row when no update is recorded or the recorded day is older than the
                // manifest's. With 45000 recorded and 45010 offered it is ticked; with equal days
                // it is not, but the operator can still tick it to load the component again.
                box.SetChecked(FDays[row] <= 0 || FDays[row] < entry.Day);
                box.SetEnabled(true);
                // Has to follow the lines above, because it takes back the tick and the enabling
                // for an entry without content or a component that cannot be installed here.
                if (entry.SizeKb == "0" || entry.SizeKb.empty() || !UpdateComponents[row].Installable) {
                    box.SetChecked(false);
                    box.SetEnabled(false);
                }
            }
            btnInfoGross.SetEnabled(true);
        }
    }
    btnDownload.SetEnabled(downloadEnabled || !FManifest.empty());
    for (TButton* b : {&btnZurueck, &btnSchliessen, &btnServer})
        b->SetEnabled(true);
    FRunning = false;
    btnInfoLaden.SetCaption("Info laden");
    SetScreenCursor(crDefault);
    ProgressBar1.SetPosition(0);
}

// Loads the archive of one component and returns whether it can be unpacked. On failure the row is
// put back to its normal colour and the file name cleared. On success both are left as they are,
// and UnpackComponent or the cancel branch of RunDownloads resets them.
bool TUpdate::DownloadComponent(int index) {
    if (FCancel) return false;
    const auto row = static_cast<size_t>(index);
    const TUpdateComponent& component = UpdateComponents[row];
    lStatus[row]->SetCaption("Lade...");
    lDateiname.SetCaption(std::string(component.Archive) + ".zip");
    SetRowColour(index, clRed);
    const auto found = FManifest.find(component.Key);
    bool ok = false;
    // A component without a manifest entry is not requested at all; ok stays false and the row
    // ends as "nicht geladen".
    if (found != FManifest.end()) {
        const TManifestEntry& entry = found->second;
        const int64_t maximum = entry.Bytes > 0 ? entry.Bytes : 10;
        ProgressBar1.SetMax(static_cast<int>(std::min<int64_t>(maximum, 0x7FFFFFFF)));
        ok = DownloadUpdateArchive(component, entry, FServer, [this, maximum](int64_t total) {
            ProgressBar1.SetPosition(static_cast<int>(std::min(total, maximum)));
            lBytes.SetCaption(std::to_string(total) + " von " + std::to_string(maximum) + " Byte");
            Application.ProcessMessages();
            if (OnDownloadBlock) OnDownloadBlock();
        });
    }
    ProgressBar1.SetPosition(ProgressBar1.Max());
    lBytes.SetCaption("");
    if (!ok) {
        lStatus[row]->SetCaption("nicht geladen");
        SetRowColour(index, pnlMitte.Font().Color());
        lDateiname.SetCaption("");
    }
    return ok;
}

// Installs a downloaded archive and then runs the component's follow-up work. Each early return
// leaves FDays unchanged, so the next "Info laden" compares against the old day and the row is not
// taken for updated.
void TUpdate::UnpackComponent(int index) {
    if (FCancel) return;
    const auto row = static_cast<size_t>(index);
    lStatus[row]->SetCaption("Entpacke...");
    Application.ProcessMessages();
    const TInstallOutcome outcome = InstallUpdateArchive(UpdateComponents[row]);
    lDateiname.SetCaption("");
    SetRowColour(index, pnlMitte.Font().Color());
    if (outcome == TInstallOutcome::Refused) {
        lStatus[row]->SetCaption("nicht geladen");
        return;
    }
    if (outcome == TInstallOutcome::Restored) {
        lStatus[row]->SetCaption("Fehler");
        return;
    }
    lStatus[row]->SetCaption("update...");
    ProgressBar1.SetMax(1000);
    const TMergeOutcome merged = RunUpdateFollowUp(index, [this](int32_t done) {
        // The total is not known here, so the bar starts again after each 1000 steps: a count of
        // 2500 shows as 500. Messages are handled at every hundredth count, not at each one.
        ProgressBar1.SetPosition(done % 1000);
        if (done % 100 == 0) Application.ProcessMessages();
    });
    ProgressBar1.SetPosition(1000);
    if (!merged.Complete()) {
        // The operator's table lacks part of the update: said by name and count, and the row is due
        // again at the next "Info laden".
        lStatus[row]->SetCaption("Fehler");
        ShowInfo(MergeOutcomeText(merged));
        return;
    }
    lStatus[row]->SetCaption("fertig");
    // Only a component whose files are in place counts as updated.
    FDays[row] = TodayDayNumber();
    lLetztes[row]->SetCaption(DateText(FDays[row]));
}

void TUpdate::RunDownloads() {
    std::map<std::string, TManifestEntry> manifest;
    // The archives are checked against the information file as it is signed now.
    const bool verified = LoadManifest(manifest);
    // When the check fails, the older manifest is kept but not used: every ticked row is then
    // marked "nicht geladen" below.
    if (verified) FManifest = manifest;
    for (int i = 0; i < UpdateComponentCount; ++i) {
        const auto row = static_cast<size_t>(i);
        const TUpdateComponent& component = UpdateComponents[row];
        // The size is taken from the label that btnInfoLadenClick filled. Row 0 gets no size
        // there, so it is passed over here too.
        const std::string size = lGroesse[row]->Caption();
        if (!cbDownload[row]->Checked() || !component.Installable || size == "0" || size.empty()) continue;
        if (FCancel) break;
        if (!verified) {
            lStatus[row]->SetCaption("nicht geladen");
            continue;
        }
        // A failed component does not end the run; the next ticked one is still tried.
        if (!DownloadComponent(i)) continue;
        if (FCancel) {
            // Cancelled during this file: it was finished, but nothing more happens.
            lStatus[row]->SetCaption("abgebrochen");
            SetRowColour(i, pnlMitte.Font().Color());
            lDateiname.SetCaption("");
            break;
        }
        UnpackComponent(i);
    }
}

// The same button starts and cancels. It stays enabled during the run, and a second click arrives
// here through ProcessMessages while the first call is still inside RunDownloads. While the
// information is loading the button is disabled, so FRunning can be read here as "a download run
// is active".
void TUpdate::btnDownloadClick(TObject*) {
    if (FRunning) {
        // The file being downloaded is finished; nothing after it is loaded or unpacked.
        FCancel = true;
        return;
    }
    FRunning = true;
    FCancel = false;
    btnDownload.SetCaption("Download abbrechen");
    for (TButton* b : {&btnInfoLaden, &btnZurueck, &btnSchliessen, &btnServer})
        b->SetEnabled(false);
    // The databases are closed before the first archive is unpacked and opened again after the
    // last one. The hooks are empty when the owner is not the main window, hence the tests.
    if (CloseDatabasesHook) CloseDatabasesHook();
    RunDownloads();
    if (OpenDatabasesHook) OpenDatabasesHook();
    // Saved at once, so the new days do not depend on how the window is closed later.
    WriteLastUpdateDays(FDays);
    btnDownload.SetCaption("Download starten");
    for (TButton* b : {&btnInfoLaden, &btnZurueck, &btnSchliessen, &btnServer})
        b->SetEnabled(true);
    FRunning = false;
    ShowInfo(UpdateFinishedText);
}

void TUpdate::btnInfoGrossClick(TObject*) {
    ShowUpdateInfoWindow();
}

void TUpdate::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook) ShowHelpTopicHook(200040007);
}

void TUpdate::btnSchliessenClick(TObject*) {
    if (FRunning) return;
    SetModalResult(mrCancel);
}

// Closing through the window frame does not pass the disabled buttons, so it is refused here as
// well. The window has to outlive the running handler, which still uses its controls.
void TUpdate::FormClose(TObject*, TCloseAction& Action) {
    if (FRunning) {
        Action = caNone;
        return;
    }
    WriteLastUpdateDays(FDays);
}

// Shows the description from the file that "Info laden" saved in the data directory, not from the
// memo of the update window. If the file cannot be read, the memo is empty.
Tupdatesinfo::Tupdatesinfo() {
    SetName("updatesinfo");
    SetCaption("Updateinfo");
    SetClientSize(800, 600);
    SetWindowState(wsMaximized);
    reInfo.SetScrollBars(ssBoth);
    reInfo.SetText(PlainText(ReadTextFile(DataDirectory + "updinfo.rtf", static_cast<size_t>(InfoMaxBytes))));
    btnDrucken.SetCaption("Drucken");
    btnDrucken.OnClick = BindEvent(this, &Tupdatesinfo::btnDruckenClick);
    btnSchliessen.SetCaption("Schlie\xDF"
                             "en");
    btnSchliessen.SetModalResult(mrOk);
    OnResize = BindEvent(this, &Tupdatesinfo::FormResize);
    FormResize(this);
}

void Tupdatesinfo::FormResize(TObject*) {
    reInfo.SetBounds(8, 8, std::max(60, ClientWidth() - 16), std::max(60, ClientHeight() - 50));
    btnDrucken.SetBounds(8, ClientHeight() - 35, 100, 27);
    btnSchliessen.SetBounds(116, ClientHeight() - 35, 100, 27);
}

void Tupdatesinfo::btnDruckenClick(TObject*) {
    TPrinter& printer = Printer();
    printer.Title = "Updateinfo";
    // Leaving the printer choice ends the handler before BeginDoc, so no print job is begun.
    if (!printer.ChooseOutput()) return;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    // Half an inch, as the resolution is in dots per inch: 300 dots at 600 dpi. The same value
    // serves as the left, top and bottom margin.
    const int margin = printer.XResolution() / 2;
    const int lineHeight = std::max(1, canvas.TextHeight("Xg"));
    int y = margin;
    std::istringstream lines(reInfo.Text());
    std::string line;
    while (std::getline(lines, line)) {
        // The text has "\r\n" line ends and getline removes just the "\n", so the "\r" would
        // otherwise be printed with the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before the line is drawn, so a line that does not fit goes whole to the next
        // page. With a page height of 7000, a margin of 300 and lines of 100, the last line of a
        // page starts at 6600.
        if (y + lineHeight > printer.PageHeight() - margin) {
            printer.NewPage();
            y = margin;
        }
        canvas.TextOut(margin, y, line);
        y += lineHeight;
    }
    printer.EndDoc();
}

void ShowUpdateInfoWindow() {
    Tupdatesinfo window;
    window.ShowModal();
}

// Shows the update window modally in place of its owner. The owner is hidden meanwhile and
// afterwards takes over the position and window state in which the update window was left.
void ShowOnlineUpdate(TForm& owner) {
    TUpdate window;
    // Any other kind of form leaves the hooks empty, and the download then runs without closing or
    // opening databases. The captured pointer stays valid because the window ends within this
    // call.
    if (auto* main = dynamic_cast<TqvHauptWin*>(&owner)) {
        window.CloseDatabasesHook = [main] { main->CloseDatabases(); };
        window.OpenDatabasesHook = [main] { main->OpenDatabases(); };
    }
    if (owner.WindowState() == wsMaximized) {
        window.SetBounds(0, 0, owner.Width(), owner.Height());
        window.SetWindowState(wsMaximized);
    } else {
        window.SetBounds(owner.Left(), owner.Top(), owner.Width(), owner.Height());
        window.SetWindowState(owner.WindowState());
    }
    owner.Hide();
    window.ShowModal();
    WriteLastUpdateDays(window.LastUpdateDays());
    // The bounds of a maximized window are not handed back, so the owner keeps its own normal size
    // for when it is restored.
    if (window.WindowState() != wsMaximized)
        owner.SetBounds(window.Left(), window.Top(), window.Width(), window.Height());
    owner.SetWindowState(window.WindowState());
    owner.Show();
}

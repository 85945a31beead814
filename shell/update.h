// The online update window: loads the signed update information from the update server, downloads
// the chosen components' archives, puts their files in place and merges the updated reference
// tables into the operator's own (shell/updatecore.h does the work). A second window shows the
// update description in full size.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"
#include "shell/updatecore.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TUpdate : public TForm {
public:
    TUpdate();
    TPanel pnlTitel{this};
    TLabel lTitel{&pnlTitel};
    TLabel lCall{&pnlTitel};
    TPanel pnlMitte{this};
    TLabel lKopfKomponente{&pnlMitte};
    TLabel lKopfLetztes{&pnlMitte};
    TLabel lKopfAktuell{&pnlMitte};
    TLabel lKopfGroesse{&pnlMitte};
    TLabel lKopfStatus{&pnlMitte};
    TLabel lKopfDownload{&pnlMitte};
    // One row per component, in the order of UpdateComponents.
    std::array<std::unique_ptr<TLabel>, UpdateComponentCount> lName;
    std::array<std::unique_ptr<TLabel>, UpdateComponentCount> lLetztes;
    std::array<std::unique_ptr<TLabel>, UpdateComponentCount> lAktuell;
    std::array<std::unique_ptr<TLabel>, UpdateComponentCount> lGroesse;
    std::array<std::unique_ptr<TLabel>, UpdateComponentCount> lStatus;
    std::array<std::unique_ptr<TCheckBox>, UpdateComponentCount> cbDownload;
    TLabel lServer{&pnlMitte};
    TEdit edtServer{&pnlMitte};
    TButton btnServer{&pnlMitte};
    TLabel lHinweis{&pnlMitte};
    TLabel lDateiname{&pnlMitte};
    TLabel lBytes{&pnlMitte};
    TProgressBar ProgressBar1{&pnlMitte};
    TMemo reInfo{&pnlMitte};
    TPanel pnlButtons{this};
    TButton btnInfoLaden{&pnlButtons};
    TButton btnDownload{&pnlButtons};
    TButton btnInfoGross{&pnlButtons};
    TButton btnHilfe{&pnlButtons};
    TButton btnZurueck{&pnlButtons};
    TButton btnSchliessen{&pnlButtons};

    void btnInfoLadenClick(TObject* Sender);
    void btnDownloadClick(TObject* Sender);
    void btnInfoGrossClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnSchliessenClick(TObject* Sender);
    void btnServerClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);

    // The HTTP download with progress into the data directory; expectedBytes -1 when unknown.
    bool DownloadFile(const std::string& url, const std::string& localFile, int64_t expectedBytes);
    bool DownloadComponent(int index);
    void UnpackComponent(int index);

    // Closing and reopening all data files of the program around the downloads (the main window's).
    std::function<void()> CloseDatabasesHook;
    std::function<void()> OpenDatabasesHook;
    // Runs after every downloaded block, after the window has processed its events (tests).
    std::function<void()> OnDownloadBlock;

    const std::array<TDayNumber, UpdateComponentCount>& LastUpdateDays() const { return FDays; }
    bool Cancelled() const { return FCancel; }

private:
    void LoadServerAddress();
    void SetRowColour(int index, TColor colour);
    // The signed information file, downloaded and checked again; false when it does not verify.
    bool LoadManifest(std::map<std::string, TManifestEntry>& manifest);
    void RunDownloads();
    std::array<TDayNumber, UpdateComponentCount> FDays{};
    std::map<std::string, TManifestEntry> FManifest;
    std::string FServer;
    bool FCancel = false;
    bool FRunning = false;
};

class Tupdatesinfo : public TForm {
public:
    Tupdatesinfo();
    TMemo reInfo{this};
    TButton btnDrucken{this};
    TButton btnSchliessen{this};
    void btnDruckenClick(TObject* Sender);
    void FormResize(TObject* Sender);
};

// Shows the update window in the place of owner (the main window), modally; owner is hidden
// meanwhile and takes the window's bounds back afterwards.
void ShowOnlineUpdate(TForm& owner);
void ShowUpdateInfoWindow();

// The texts of the update window.
extern const char* const UpdateNoServerText;
extern const char* const UpdateFinishedText;
extern const char* const UpdateProgramRowText;

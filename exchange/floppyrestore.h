// The restore windows of the older products' floppy sets: "Restore Zalix" (Tzalixrestore) and
// "Restore Quorvante 2" (Tquorvanterestore). One button per data group restores the group's set
// (RestoreFromFloppy with the current flag clear) and converts what came back into this system's
// files; each window keeps the kind and base name of the last logbook it restored.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The restore and the conversions, replaceable by tests.
struct TOlderRestoreActions {
    std::function<bool(int group, std::string& name)> Restore;
    std::function<void(const std::string& title, const std::string& fileName, int format)> ConvertZalixLogbook;
    std::function<void(const std::string& fileName)> ConvertPreviousLogbook;
    std::function<void()> ConvertCallList;
    std::function<void()> ConvertDokTable;
    std::function<void()> ConvertIotaTable;
    std::function<void()> ConvertCallBackground;
};
// The program's actions: the floppy restore through FloppyDriveHook and the import's conversions.
TOlderRestoreActions DefaultOlderRestoreActions();
extern TOlderRestoreActions* OlderRestoreActionsOverride;

// One button of a restore window.
struct TOlderRestoreRow {
    TButton* Button;
    TLabel* Status;
    TLabel* Status2; // the logbooks' conversion label, else nullptr
    int Group;
    int Kind; // 1..3 for the logbooks, else 0
    std::function<void(const std::string& name)> Convert;
    bool Restores = true; // false: the earlier product's sets hold no such group
};

class TOlderRestoreWindow : public TForm {
public:
    TOlderRestoreWindow();
    ~TOlderRestoreWindow() override;
    // The window being shown, or nullptr (tests drive it through this).
    static inline TOlderRestoreWindow* Active = nullptr;
    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lText3{this};
    TProgressBar ProgressBar1{this};
    TButton btnWeiter{this};
    TButton btnAbbrechen{this};
    std::vector<TOlderRestoreRow> Rows;
    // The last logbook restored (0 none) and its base name.
    int Kind = 0;
    std::string Name;
    // Restores the row's group and converts it, the window's bar and the row's labels showing how far
    // it got; the status ends "Restore beendet", or "Restore gescheitert" with nothing converted.
    void RowClick(const TOlderRestoreRow& row);
    void btnWeiterClick(TObject* Sender);
    void btnAbbrechenClick(TObject* Sender);

protected:
    TOlderRestoreActions Actions;
    std::vector<std::unique_ptr<TButton>> Buttons;
    std::vector<std::unique_ptr<TLabel>> Labels;
    void AddRow(const std::string& caption, int group, int kind, bool logbook,
                std::function<void(const std::string& name)> convert, int top, bool restores = true);
    void Finish(int top);
};

class Tzalixrestore : public TOlderRestoreWindow {
public:
    Tzalixrestore();
};

class Tquorvanterestore : public TOlderRestoreWindow {
public:
    Tquorvanterestore();
    TLabel lHinweis{this};
    TLabel lHinweis2{this};
};

// Shows the window modally; the kind (1..3) of the last logbook restored when it was closed with
// "Weiter", with its base name in nameOut (cut to maxLength); otherwise 0 and nameOut unchanged.
int ShowZalixRestore(std::string& nameOut, size_t maxLength);
int ShowPreviousVersionRestore(std::string& nameOut, size_t maxLength);
// The directory of a set, chosen by the operator (the program's FloppyDriveHook); nullptr when none was.
class TFloppyDrive;
TFloppyDrive* AskFloppyDirectory();
// The import's choices 16 (earlier product) and 17 (previous version).
void ShowOlderFloppyRestore(int choice);

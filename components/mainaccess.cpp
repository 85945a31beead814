/*
 * Keeps pointers to the main and import windows' controls and passes the current progress bar and
 * label to the lower layers through adapters. Registering installs the hooks, and each hook call
 * looks up the current control again, so a window that registers or leaves later is taken into
 * account. The pointers are not owned, so a window must unregister before its controls are
 * destroyed.
 */
#include "components/mainaccess.h"

#include "core/progress.h"
#include "platform/vcl/stdctrls2.h"

namespace {

TMainWindowControls Main;
TProgressBar* ImportBar = nullptr;
TLabel* ImportLabel = nullptr;

// Bar is used unchecked; ProgressBarHook sets it first and hands out the adapter only when there
// is a bar.
class TBarAdapter final : public TProgressBarControl {
public:
    TProgressBar* Bar = nullptr;
    void SetMin(int32_t value) override { Bar->SetMin(value); }
    void SetMax(int32_t value) override { Bar->SetMax(value); }
    void SetPosition(int32_t value) override { Bar->SetPosition(value); }
    void SetVisible(bool visible) override { Bar->SetVisible(visible); }
};

class TLabelAdapter final : public TProgressLabelControl {
public:
    TLabel* Label = nullptr;
    void SetCaption(const std::string& caption) override { Label->SetCaption(caption); }
    void SetVisible(bool visible) override { Label->SetVisible(visible); }
    void Repaint() override { Label->Repaint(); }
};

TBarAdapter BarAdapter;
TLabelAdapter LabelAdapter;

TProgressBarControl* ProgressBarHook() {
    BarAdapter.Bar = CurrentProgressBar();
    return BarAdapter.Bar ? &BarAdapter : nullptr;
}

TProgressLabelControl* ProgressLabelHook() {
    LabelAdapter.Label = CurrentProgressLabel();
    return LabelAdapter.Label ? &LabelAdapter : nullptr;
}

void InstallHooks() {
    GetProgressBar = ProgressBarHook;
    GetProgressLabel = ProgressLabelHook;
}

} // namespace

void RegisterMainWindow(const TMainWindowControls& controls) {
    Main = controls;
    InstallHooks();
}

void UnregisterMainWindow() {
    // The hooks stay installed and give nullptr once no control is left.
    Main = {};
}

void RegisterImportProgress(TProgressBar* bar, TLabel* label) {
    ImportBar = bar;
    ImportLabel = label;
    InstallHooks();
}

void UnregisterImportProgress() {
    ImportBar = nullptr;
    ImportLabel = nullptr;
}

TForm* GetMainWindow() {
    return Main.MainWindow;
}

TLabel* GetMainCallLabel() {
    return Main.CallLabel;
}

TProgressBar* CurrentProgressBar() {
    // Bar and label are chosen separately, so a null import label falls back to the main window's.
    return ImportBar != nullptr ? ImportBar : Main.ProgressBar;
}

TLabel* CurrentProgressLabel() {
    return ImportLabel != nullptr ? ImportLabel : Main.ProgressLabel;
}

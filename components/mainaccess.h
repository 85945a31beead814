// What every window reaches of the main window: the window itself, its top label, and the progress
// bar with its label that long operations report to. The main window registers its controls when
// they exist; the import window registers its own progress bar and label while it is shown, and they
// take precedence. Registering installs the progress hooks of core/progress.h, so that the lower
// layers' long operations (index rebuilds, conversions) show their progress there.
#pragma once

class TForm;
class TLabel;
class TProgressBar;

struct TMainWindowControls {
    TForm* MainWindow = nullptr;
    TProgressBar* ProgressBar = nullptr; // eFortschritt
    TLabel* ProgressLabel = nullptr;     // eFortschrittlabel
    TLabel* CallLabel = nullptr;         // lCall
};

void RegisterMainWindow(const TMainWindowControls& controls);
void UnregisterMainWindow();
// The import window's progress bar and its label for finished work, while it exists.
void RegisterImportProgress(TProgressBar* bar, TLabel* label);
void UnregisterImportProgress();

// nullptr before the main window registered.
TForm* GetMainWindow();
TLabel* GetMainCallLabel();
// The import window's while it exists, else the main window's; nullptr when neither is there.
TProgressBar* CurrentProgressBar();
TLabel* CurrentProgressLabel();

// The stand-alone contest program's main window: the contest module window fixed to the Westfalen
// Nord contest, with the edition's captions and pictures, its own layout, the links to the maker's
// other programs, and no copy into a main logbook.
#pragma once

#include "contest/contestbrow.h"

#include <memory>
#include <string>

class QImage;

constexpr ContestCode MorvikContestCode = '3';

inline const char* const MorvikTitlePicture = "titel_morvik.bmp";
inline const char* const MorvikContestPicture = "westfalen-nord.bmp";
inline const char* const MorvikContestCaption = "\"Westfalen Nord Contest\"";
extern const char* const MorvikUpdateNoteText;
extern const char* const MorvikInstallNoteText;

// The menu-form colours of this edition: form, labels by Tag (menu labels 156 wide, their long
// captions shortened), panels and the list browsers on them, and the picture strip beside the window.
void ApplyMorvikMenuFormColours(TForm& form, TControl& picture, TLabel& makerLabel);

// The help's table of contents (there is no help viewer here: the operator is told so).
void ShowMorvikHelpContents();

class TMorvikBrow : public TContestBrow {
public:
    // Needs the engine running and the setup loaded; opens the contest files through the module window.
    TMorvikBrow();
    ~TMorvikBrow() override;

    TLabel lUtils{this};
    TPaintBox imglinks{this};
    TButton btnweitere{this};

    void MorvikFormResize(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnNeuMorvikClick(TObject* Sender);
    void btnweitereClick(TObject* Sender);
    void FormKeyDownMorvik(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // lCall := OwnCall, or the listener number when there is no call.
    void RefreshCallLabel();
    // The first start: with no contest log at all the configuration of a new log opens at once.
    // True when it did.
    bool StartFirstLogIfEmpty();

    const QImage* MorvikTitle() const { return FMorvikTitle.get(); }
    const QImage* ContestPicture() const { return FContestPicture.get(); }

    // The factor the window was scaled by to a large screen, 0 while it is not scaled.
    double ScaleFactor() const { return FScaleFactor; }

private:
    bool FScaled = false;
    double FScaleFactor = 0;
    std::unique_ptr<QImage> FMorvikTitle;
    std::unique_ptr<QImage> FContestPicture;
};

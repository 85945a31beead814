// The windows around the QSL card scans: the picture control that shows a scan decoded from memory,
// the dialog "Scan einlesen" that picks the front and back files of a card, and the viewer that
// reassembles a picture from its records and shows it, with front/back, browsing and a slide show.
#pragma once

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"
#include "platform/vcl/timers.h"

#include <memory>
#include <string>
#include <vector>

class QImage;
class TDbFile;

// A scan shown fitted into its panel (the control's parent), centred.
class TQslImage : public TPaintBox {
public:
    explicit TQslImage(TWinControl* panel);
    ~TQslImage() override;
    // Decodes the JPEG bytes; false (nothing shown) when they cannot be read.
    bool LoadBytes(const std::string& bytes);
    // Fits the picture into the panel and shows it.
    void FitIntoPanel();
    void Clear();
    bool HasPicture() const;
    int PictureWidth() const;
    int PictureHeight() const;

private:
    TWinControl* FPanel;
    std::unique_ptr<QImage> FImage;
    std::unique_ptr<QImage> FScaled;
};

// "Scan einlesen": the call (read only), the remark and the chosen front and back files.
class Teinlesenscan : public TForm {
public:
    explicit Teinlesenscan(const std::string& call);
    TLabel lCall{this};
    TEdit eCall{this};
    TLabel lBemerkung{this};
    TEdit eBemerkung{this};
    TButton btnVorne{this};
    TButton btnHinten{this};
    TPanel panelVorne{this};
    TLabel lVorne{&panelVorne};
    TQslImage imgVorne{&panelVorne};
    TPanel panelHinten{this};
    TLabel lHinten{&panelHinten};
    TQslImage imgHinten{&panelHinten};
    TButton btnOK{this};
    TButton btnAbbrechen{this};

    std::string FrontFile;
    std::string BackFile;
    void btnVorneClick(TObject* Sender);
    void btnHintenClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    // Takes the files chosen for one side (the dialog's work, reachable without it): one file is
    // shown as a picture, several by their names; the first one is handed over.
    void ChooseFiles(bool front, const std::vector<std::string>& fileNames);
    void ChooseFile(bool front, const std::string& fileName) { ChooseFiles(front, {fileName}); }
};

class TshowQSL : public TForm {
public:
    TshowQSL(TDbFile* file, bool browse, bool atlasCaption);
    TPanel panelTitel{this};
    TLabel lTitel{&panelTitel};
    TLabel lBemerkung{&panelTitel};
    TPanel panelBild{this};
    TQslImage Bild{&panelBild};
    TPanel panelUnten{this};
    TButton btnZurueck{&panelUnten};
    TButton btnVor{&panelUnten};
    TButton btnRueckseite{&panelUnten};
    TButton btnSlideshow{&panelUnten};
    TLabel lSek{&panelUnten};
    TTrackBar tbDelay{&panelUnten};
    TCheckBox cbTitel{&panelUnten};
    TCheckBox cbBemerkung{&panelUnten};
    TButton btnBeenden{&panelUnten};
    TTimer SlideTimer;

    // Shows the picture the file is on (its first chunk).
    void ShowPicture();
    void btnVorClick(TObject* Sender);
    void btnZurueckClick(TObject* Sender);
    void btnRueckseiteClick(TObject* Sender);
    void btnSlideshowClick(TObject* Sender);
    void SlideTimerTimer(TObject* Sender);
    void FormResize(TObject* Sender);
    int32_t CurrentPicture() const { return FPicture; }
    int32_t BackSide() const { return FBackSide; }

private:
    void TakeBackSide();
    TDbFile* FFile;
    int32_t FPicture = 0;
    int32_t FBackSide = 0;
};

// Shows the picture whose first chunk is the current record of the file, modally.
void ShowQslPicture(TDbFile* file, bool browse, bool atlasCaption);

// The flag dialog "Flaggen": look, inscription, size and note of a user map flag of "QVFD". The caller
// positions the record buffer first (cleared for a new flag); OK stores the flag and remembers the
// look in the second setup record for the next new flag.
#pragma once

#include "components/flagrecords.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Where a new flag goes: view pixel (X, Y) of the slot's map, on the DL map when Dl.
struct TFlagPlacement {
    bool NewFlag = false;
    int Slot = 1;
    int X = 0;
    int Y = 0;
    bool Dl = false;
};

// The look of a new flag: animated, rectangle, white inside, blue frame, black "Arial" 8 point, no
// style, scaled with the zoom and shaded, no inscription, 60 x 30, the view's zoom. Filled
// FlagDialogDefaults of the second setup record (setup2, may be nullptr) replace them.
void NewUserFlagDefaults(TMapFlagRecord& record, double zoom, const uint8_t* setup2);
// Copies the look of the flag into FlagDialogDefaults.
void SaveFlagDialogDefaults(const TMapFlagRecord& record, uint8_t* setup2);
// The position of view pixel (x, y) at the zoom and scroll offsets: longitude east, latitude north
// negative, as the flag record keeps them.
void UserFlagPosition(bool dl, int x, int y, double zoom, int scrollX, int scrollY, float& longitude,
                      float& latitude);
// Height into 5..50, width into 5..130.
void LimitUserFlagSize(TMapFlagRecord& record);
// Puts the note (at most 31999 characters) and its 0 byte behind the fixed part and returns the
// record length.
uint16_t PutUserFlagNote(uint8_t* record, const std::string& note);

class Tflaggeform : public TForm {
public:
    explicit Tflaggeform(const TFlagPlacement& placement);
    ~Tflaggeform() override;

    TLabel lTyp{this};
    TPanel ptyp1{this};
    TPanel ptyp2{this};
    TPanel ptyp3{this};
    TPanel ptyp4{this};
    TPaintBox Image1{&ptyp1};
    TPaintBox Image2{&ptyp2};
    TPaintBox Image3{&ptyp3};
    TPaintBox Image4{&ptyp4};
    TLabel lSchrift{this};
    TEdit eSchrift{this};
    TLabel lHoehe{this};
    TEdit eHoehe{this};
    TLabel lBreite{this};
    TEdit eBreite{this};
    TCheckBox cbAnimiert{this};
    TCheckBox cbSchattiert{this};
    TCheckBox cbZoom{this};
    TButton btnRahmen{this};
    TButton btnInnen{this};
    TButton btnSchrift{this};
    TLabel lNotiz{this};
    TMemo eNotiz{this};
    TLabel lWarnung1{this};
    TLabel lWarnung2{this};
    TLabel lWarnung3{this};
    TButton btnuebernahme{this};
    TButton btnAbbrechen{this};

    void FormCreate(TObject* Sender);
    void Image1Click(TObject* Sender);
    void btnRahmenClick(TObject* Sender);
    void btnInnenClick(TObject* Sender);
    void btnSchriftClick(TObject* Sender);
    void btnuebernahmeClick(TObject* Sender);

    // The type whose panel is red (the last of 1..4), 0 when none.
    int SelectedType() const;
    // The look being edited (the fixed part of the record).
    TMapFlagRecord Flag{};
    // The dialog on screen, nullptr while none is.
    static inline Tflaggeform* Active = nullptr;

private:
    void MarkType(int type);
    void PaintType(TPaintBox& box, int type);
    TFlagPlacement FPlacement;
    std::array<TPanel*, 4> FTypePanels{};
};

// Runs the dialog modally; true when the flag was stored.
bool RunFlaggeform(const TFlagPlacement& placement);

// The start page's logo, photograph and the menu column's lower entries, placed by the window size.
#include "components/lookhelpers.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/picturemem.h"
#include "shell/hauptwin.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

namespace {

// A photo record is 78 header bytes followed by picture data, so one record holds at most 64078 -
// 78 = 64000 bytes of a picture.
constexpr int PhotoBufferSize = 64078;
constexpr int PhotoChunkOffset = 78;

// Copies the bytes instead of casting the pointer: fields such as the length at offset 9 are not
// aligned for a 32-bit read.
int32_t Long(const uint8_t* record, int offset) {
    int32_t value = 0;
    std::memcpy(&value, record + offset, 4);
    return value;
}

// The credit of a photographer code "1" to "9", "A", "B"; empty for any other code.
std::string CreditText(const std::string& code) {
    static const char* const texts[11] = {
        "Bildarchiv 1", "Bildarchiv 2", "Bildarchiv 3", "Bildarchiv 4", "Bildarchiv 5", "Bildarchiv 6",
        "Bildarchiv 7", "Bildarchiv 8", "Bildarchiv 9", "Bildarchiv A", "Bildarchiv B"};
    if (code.size() != 1) return {};
    const char c = code[0];
    if (c >= '1' && c <= '9') return texts[c - '1'];
    if (c == 'A' || c == 'B') return texts[9 + (c - 'A')];
    return {};
}

// An own picture may be of any kind; it is read within the sizes it declares, as label pictures are.
constexpr long long MaxPhotoFileBytes = 32 * 1024 * 1024;

bool LoadPicture(const std::string& path, QImage& image) {
    return LoadPictureFileData(path, image, MaxPhotoFileBytes);
}

} // namespace

// Copies one picture from the photo file into qvf.jpg, hands back that path and fills the title
// and credit captions. It returns false, leaving picturePath as it was, when the photo file does
// not open or holds no record; a picture number past the end falls back to the first picture.
bool TqvHauptWin::LoadPictureOfDay(std::string& picturePath) {
    if (!OpenMainPhotoFile()) return false;
    lFotoTitel.SetCaption("");
    lFotoAutor.SetCaption("");
    // 255 stands for no choice yet. The drawn number stays in PictureOfDayIndex, so a later call
    // takes the same picture again.
    if (PictureOfDayIndex == 255) {
        std::mt19937 generator(std::random_device{}());
        PictureOfDayIndex = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 60)(generator));
    }
    const uint8_t* record = MainPhotoBuffer;
    // Pictures are runs of records; the first record of each has byte 8 = 0.
    int picture = -1;
    bool found = false;
    MainPhotoFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        // picture goes up only where byte 8 is 0, because && skips the increment otherwise. With
        // bytes 0, 1, 2, 0, 1 and index 1 the loop stops at the fourth record.
        if (record[8] == 0 && ++picture == PictureOfDayIndex) {
            found = true;
            break;
        }
        MainPhotoFile->ReadNext(1);
    }
    if (!found) {
        MainPhotoFile->ReadFirst(1);
        if (DbShellStatus != 0) {
            CloseMainPhotoFile();
            return false;
        }
    }
    const std::string credit = CreditText(TrimBlanks(GetShortStr(record + 13, 3)));
    if (!credit.empty()) lFotoAutor.SetCaption("Foto von: " + credit);
    // These fields have to be taken now: record points into the file's buffer, and the reads below
    // overwrite it with the following chunks.
    const int32_t dxcc = Long(record, 4);
    const std::string recordTitle = GetShortStr(record + 17, 60);

    picturePath = OsResolveFileName(DataDirectory + "qvf.jpg");
    std::ofstream out(picturePath, std::ios::binary | std::ios::trunc);
    auto writeChunk = [&] {
        // The clamp keeps the write inside the buffer whatever length is stored: 70000 writes
        // 64000 bytes, a negative length none.
        const int32_t length = std::clamp<int32_t>(Long(record, 9), 0, PhotoBufferSize - PhotoChunkOffset);
        out.write(reinterpret_cast<const char*>(record + PhotoChunkOffset), length);
    };
    writeChunk();
    // The chunks go on while the DXCC number stays the same and byte 8 is not 0; a 0 there begins
    // the next picture.
    for (MainPhotoFile->ReadNext(1); DbShellStatus == 0 && Long(record, 4) == dxcc && record[8] != 0;
         MainPhotoFile->ReadNext(1))
        writeChunk();
    // Closed here so that the last buffered bytes are in the file before the caller loads the
    // picture by its path.
    out.close();
    CloseMainPhotoFile();

    std::string prefix;
    DxccNumberToPrefix(dxcc, prefix);
    prefix = TrimBlanks(prefix);
    if (prefix.empty()) {
        lFotoTitel.SetCaption(recordTitle);
    } else {
        TPrefixRecord entry{};
        if (PrefixFile != nullptr && FindPrefixEntry(prefix, &entry) == 0)
            lFotoTitel.SetCaption(prefix + "  (" + TrimBlanks(GetShortStr(entry.CountryName, 30)) + ")");
        else
            lFotoTitel.SetCaption(prefix);
    }
    return true;
}

// Loads the picture on the first call and places it on every call. FPhotoLoaded is set before the
// attempt, so a failed load is not tried again; FPhoto then stays null and PlacePhoto hides the
// photo's controls.
void TqvHauptWin::ShowStartPagePhoto() {
    if (!FPhotoLoaded) {
        FPhotoLoaded = true;
        std::string path;
        if (OwnPictureOption && !OwnPicturePath.empty() && OsFileExists(OsResolveFileName(OwnPicturePath))) {
            lFotoTitel.SetCaption("");
            lFotoAutor.SetCaption("");
            path = OsResolveFileName(OwnPicturePath);
        } else if (!LoadPictureOfDay(path)) {
            path.clear();
        }
        auto image = std::make_unique<QImage>();
        if (!path.empty() && LoadPicture(path, *image)) FPhoto = std::move(image);
    }
    PlacePhoto();
}

// The photo stands on the lower band, right of the clocks, scaled into its box.
void TqvHauptWin::PlacePhoto() {
    if (FPhoto == nullptr) {
        imagefotos2.Hide();
        lFotoTitel.Hide();
        lFotoAutor.Hide();
        GlobeFits = true;
        return;
    }
    const int wide = Width();
    const int high = Height();
    const int boxHeight = high >= 900 ? 510 : high >= 700 ? 340 : 260;
    // In a window 1200 wide and 800 high the box is 340 high and the logo's width + 470 wide (50 +
    // 120 + 300).
    const int boxWidth = imagelogo.Width() + 50 + (wide >= 700 ? 120 : 0) + (wide >= 1100 ? 300 : 0);
    int width = FPhoto->width();
    int height = FPhoto->height();
    if (width > boxWidth || height > boxHeight) {
        // Cross products compare the two aspect ratios without rounding, in 64 bits against
        // overflow. A picture of 1000 x 500 in a box of 600 x 340 gives 340000 >= 300000, so the
        // width is the limit and the result is 600 x 300. A picture that fits is not enlarged.
        if (static_cast<int64_t>(width) * boxHeight >= static_cast<int64_t>(height) * boxWidth) {
            height = static_cast<int>(static_cast<int64_t>(height) * boxWidth / width);
            width = boxWidth;
        } else {
            width = static_cast<int>(static_cast<int64_t>(width) * boxHeight / height);
            height = boxHeight;
        }
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Scaling is repeated only for a new size, and from the full FPhoto, so repeated resizing does
    // not add up losses.
    if (FPhotoScaled == nullptr || FPhotoScaled->width() != width || FPhotoScaled->height() != height)
        FPhotoScaled = std::make_unique<QImage>(
            FPhoto->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const int logoLeft = imagelogo.Left();
    const int shift = wide >= 1100 ? 175 : wide >= 900 ? 100 : 0;
    const int extra = wide < 900 ? 35 : wide < 1100 ? 250 : 400;
    const int left = logoLeft - 20 - shift + (imagelogo.Width() - width + extra) / 2;
    const int top = imageorangerechts.Top() - height;
    imagefotos2.SetBounds(left, top, width, height);
    imagefotos2.Show();
    imagefotos2.Invalidate();

    lFotoTitel.SetBounds(left, imageorangerechts.Top(), width, lFotoTitel.Height());
    lFotoAutor.SetBounds(left, imageorangerechts.Top() + imageorangerechts.Height() - lFotoAutor.Height(), width,
                         lFotoAutor.Height());
    lFotoTitel.SetVisible(!lFotoTitel.Caption().empty());
    lFotoAutor.SetVisible(!lFotoAutor.Caption().empty());
    GlobeFits = panelglobus2.Left() + panelglobus2.Width() < left;
}

void TqvHauptWin::PlaceMenuColumn() {
    const TControl& upper = imageblaurechts;
    const TControl& lower = imageorangerechts;
    if (Height() > 900) {
        MenueBeenden.SetTop(lower.Top() - upper.Height() / 2 + 5);
        const int line = ClientHeight() - lCopyright.Height() - StatusPanel.Height();
        const int centre = (lower.Top() + line) / 2;
        btndorvel.SetTop(centre - btndorvel.Height() / 2);
    } else {
        MenueBeenden.SetTop(upper.Top() - 2 * MenueBeenden.Height());
        btndorvel.SetTop(lower.Top() - btndorvel.Height());
    }
    if (MenueBeenden.Top() + MenueBeenden.Height() > StatusPanel.Top())
        MenueBeenden.SetTop(StatusPanel.Top() - MenueBeenden.Height());
    // Hangs on the final top of MenueBeenden, which the check above may just have moved up.
    MenueHilfe.SetTop(MenueBeenden.Top() - 10 - MenueHilfe.Height());
    btndorvel.SetVisible(LexiconButtonOption && FLayoutWidth != 0);

    lCopyright.SetBounds(lCopyright.Left(), StatusPanel.Top() - 10 - lCopyright.Height(), 110, lCopyright.Height());
    lCopyright.SetVisible(lCopyright.Top() >= MenueBeenden.Top() + MenueBeenden.Height());
}

void TqvHauptWin::PaintLogo(TObject*) {
    TCanvas& canvas = imagelogo.Canvas();
    canvas.Brush.Color = Color();
    canvas.FillRect(Rect(0, 0, imagelogo.Width(), imagelogo.Height()));
    canvas.Brush.Style = bsClear;
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(36);
    canvas.Font.SetStyle(fsBold | fsItalic);
    canvas.Font.SetColor(ShadeColor(MenuColour, 20));
    canvas.TextOut(8, 4, "Quorvante");
    canvas.Font.SetSize(11);
    canvas.Font.SetStyle(0);
    canvas.Font.SetColor(DesktopColour == clWhite ? clGray : ShadeColor(DesktopColour, 60));
    canvas.TextOut(12, imagelogo.Height() - 24, "Das Stationslogbuch");
}

void TqvHauptWin::PaintPhoto(TObject*) {
    if (FPhotoScaled == nullptr) return;
    imagefotos2.Canvas().DrawImage(0, 0, *FPhotoScaled);
}

/*
 * Keeps a picture of a label design as edges in millimetres plus a file name, and derives pixel
 * bounds and a decoded image from them. Moving, insertion and loading all go through the edge
 * setters, which recompute the pixels through the owner's converters. A stored picture comes back
 * in two steps: ReadFromStream restores edges, file name and conditions, then AfterLoad decodes
 * the file through LoadFile. Painting works from the millimetres, or from the control's size in
 * mode 0. The answers about missing files are shared by all pictures.
 */
#include "labels/kdbild.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "labels/kdblatt.h"
#include "labels/kdgrips.h"
#include "labels/kdmetafile.h"
#include "platform/os/osfile.h"
#include "platform/vcl/jpegmem.h"
#include "platform/vcl/picturemem.h"

#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <vector>

namespace {

// Missing files asked about in this print run: stored name -> the file chosen instead (empty: none).
std::map<std::string, std::string>& MissingAnswers() {
    // The map outlives every picture and design, so answers stay in force until
    // ForgetMissingPictureAnswers clears them.
    static std::map<std::string, std::string> answers;
    return answers;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string LowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot inside a directory name is no extension: "/a.b/c" gives an empty string, "/a.b/c.EMF"
    // gives ".emf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The whole file, when it is a regular file of at most MaxPictureFileBytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = OsOpenRegularForReading(path);
    if (fd < 0) return false;
    // The checks run on the open descriptor, so they describe the very file that is read, even if
    // the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxPictureFileBytes) {
        ::close(fd);
        return false;
    }
    bytes.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t done = 0;
    // One read may deliver less than asked for, and an interrupted one is repeated. If the file
    // ends early or a read fails, the bytes so far are kept and the decoder decides whether they
    // are enough.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return true;
}

} // namespace

void ForgetMissingPictureAnswers() {
    MissingAnswers().clear();
}

std::string PicturePath(const std::string& fileName) {
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    // An empty name must stay empty; with the prefix it would stand for the data directory itself.
    if (path.empty()) return path;
    if (path.front() != '/') path = DataDirectory + path;
    return OsResolveFileName(path);
}

bool LoadPictureFile(const std::string& fileName, QImage& picture, long double& metafileWidthMm,
                     long double& metafileHeightMm) {
    const std::string path = PicturePath(fileName);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    const std::string ext = LowerExtension(path);
    if (ext == ".emf" || ext == ".wmf") {
        long double w = 0, h = 0;
        // A metafile needs a readable size but not a drawable content: if only the drawing fails,
        // the result is true with a null image and the size in mm.
        if (!ReadMetafileSize(bytes, w, h)) return false;
        QImage drawn;
        // A plain WMF has only its size here: it shows nothing.
        if (!RenderEnhancedMetafile(bytes, 4, drawn)) drawn = QImage();
        picture = drawn;
        metafileWidthMm = w;
        metafileHeightMm = h;
        return true;
    }
    QImage image;
    const std::string data(bytes.begin(), bytes.end());
    // A JPEG under another name is still decoded only within the JPEG limits, and every other kind
    // within the sizes it declares.
    if (ext == ".jpg" || ext == ".jpeg") {
        if (!LoadJpegData(data, image)) return false;
    } else if (!LoadPictureData(data, image)) {
        return false;
    }
    if (image.isNull()) return false;
    picture = image;
    metafileWidthMm = 0;
    metafileHeightMm = 0;
    return true;
}

TKdImage::TKdImage(TLabelContainer* owner) : TLabelObject(owner) {
    // The owner's current page and cell move on as labels are laid out, so the picture remembers
    // its own for later conversions.
    if (owner != nullptr && owner->ContainerKind() == TLabelContainerKind::PrintPage) {
        PageNumber = owner->CurrentPageNumber();
        PageCellX = owner->CurrentCellColumn();
        PageCellY = owner->CurrentCellRow();
    }
}

TKdImage::~TKdImage() {
    FreeHandles();
}

TKdBlatt* TKdImage::Sheet() const {
    return dynamic_cast<TKdBlatt*>(Owner());
}

void TKdImage::ShowHandles() {
    ShowImageHandles(this);
}

void TKdImage::FreeHandles() {
    if (TKdBlatt* sheet = Sheet()) sheet->FreeGripsOf(this);
}

void TKdImage::UpdateHandles() {
    UpdateOwnerHandles(Sheet(), this);
}

void TKdImage::SetHandlesVisible(bool show) {
    SetOwnerHandlesVisible(Sheet(), this, show);
}

long double TKdImage::PixToMm(int pixels, bool horiz, bool forpaint, bool absolut) const {
    TLabelContainer* owner = Owner();
    if (owner == nullptr || !owner->OnKonvPix2mm) return 0;
    // The owner has one current cell for all its objects, so it is set before each conversion.
    // SetCell takes the row first, and the cell stays set afterwards.
    if (owner->ContainerKind() == TLabelContainerKind::PrintPage) owner->SetCell(PageCellY, PageCellX);
    return owner->OnKonvPix2mm(pixels, horiz, forpaint, absolut);
}

int TKdImage::MmToPix(bool horiz, bool forpaint, long double mm, bool absolut) const {
    TLabelContainer* owner = Owner();
    if (owner == nullptr || !owner->OnKonvmm2Pix) return 0;
    if (owner->ContainerKind() == TLabelContainerKind::PrintPage) owner->SetCell(PageCellY, PageCellX);
    return owner->OnKonvmm2Pix(mm, horiz, forpaint, absolut);
}

void TKdImage::RecalcPixelsH() {
    AutoSize = false;
    Stretch = true;
    PixLeft = MmToPix(true, true, LeftMm, false);
    // At least one pixel remains, because an extent of MinExtent would otherwise round to nothing.
    // Positions are converted with absolut false, lengths with absolut true.
    PixWidth = std::max(1, MmToPix(true, true, WidthMm, true));
    // During MoveByPixels only the Pix fields are updated; ApplyBounds then moves the control once
    // for both axes.
    if (PixelsDeferred) return;
    SetBounds(PixLeft, Top, PixWidth, Height);
    if (Selected) UpdateHandles();
    if (Owner()) Owner()->ObjectsChanged();
}

void TKdImage::RecalcPixelsV() {
    AutoSize = false;
    Stretch = true;
    PixTop = MmToPix(false, true, TopMm, false);
    PixHeight = std::max(1, MmToPix(false, true, HeightMm, true));
    if (PixelsDeferred) return;
    SetBounds(Left, PixTop, Width, PixHeight);
    if (Selected) UpdateHandles();
    if (Owner()) Owner()->ObjectsChanged();
}

void TKdImage::RecalcPixels() {
    RecalcPixelsV();
    RecalcPixelsH();
}

// The right edge stays where it is: with left 10 and width 30, a new left of 15 gives width 25. A
// left edge of 50 would give -10, so the width becomes MinExtent and the right edge is pushed
// along. The width has to be computed before LeftMm is overwritten.
void TKdImage::SetLeftMm(long double v) {
    WidthMm = LeftMm + WidthMm - v;
    if (WidthMm <= 0) WidthMm = MinExtent;
    LeftMm = v;
    RecalcPixelsH();
}

void TKdImage::SetTopMm(long double v) {
    HeightMm = TopMm + HeightMm - v;
    if (HeightMm <= 0) HeightMm = MinExtent;
    TopMm = v;
    RecalcPixelsV();
}

// The left edge stays fixed; a right edge at or before it shrinks the width to MinExtent instead
// of swapping the two.
void TKdImage::SetRightMm(long double v) {
    WidthMm = v - LeftMm;
    if (WidthMm <= 0) WidthMm = MinExtent;
    RecalcPixelsH();
}

void TKdImage::SetBottomMm(long double v) {
    HeightMm = v - TopMm;
    if (HeightMm <= 0) HeightMm = MinExtent;
    RecalcPixelsV();
}

void TKdImage::ApplyBounds() {
    SetBounds(PixLeft, PixTop, PixWidth, PixHeight);
    if (Selected) UpdateHandles();
    if (Owner()) Owner()->ObjectsChanged();
}

void TKdImage::MoveByPixels(int dx, int dy) {
    const long double dmx = PixToMm(dx, true, true, true);
    const long double dmy = PixToMm(dy, false, true, true);
    PixelsDeferred = true;
    // An axis that does not move runs no setter, yet ApplyBounds uses all four values. They
    // therefore start from the control's present bounds, which matters for a fresh copy whose Pix
    // fields are still 0.
    PixLeft = Left;
    PixWidth = Width;
    PixTop = Top;
    PixHeight = Height;
    // The leading edge first, so that the extent never turns negative on the way.
    const long double left = GetLeftMm(), right = GetRightMm(), top = GetTopMm(), bottom = GetBottomMm();
    // Moving edges 10 and 40 left by 50 sets left to -40 (width 80), then right to -10 (width 30).
    // In the other order the width would first collapse to MinExtent and then end at about 50.
    if (dmx < 0) {
        SetLeftMm(left + dmx);
        SetRightMm(right + dmx);
    } else if (dmx > 0) {
        SetRightMm(right + dmx);
        SetLeftMm(left + dmx);
    }
    if (dmy < 0) {
        SetTopMm(top + dmy);
        SetBottomMm(bottom + dmy);
    } else if (dmy > 0) {
        SetBottomMm(bottom + dmy);
        SetTopMm(top + dmy);
    }
    PixelsDeferred = false;
    ApplyBounds();
}

std::unique_ptr<TKdImage> TKdImage::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdImage>(Owner());
    copy->OnlyIfConditions = OnlyIfConditions;
    copy->NotIfConditions = NotIfConditions;
    copy->AutoSize = AutoSize;
    copy->Stretch = Stretch;
    copy->GrabX = GrabX;
    copy->GrabY = GrabY;
    copy->SetBounds(Left, Top, Width, Height);
    // The millimetres are copied straight into the fields, since the setters would derive one edge
    // from another. The final move then brings the pixel bounds into line.
    copy->LeftMm = LeftMm;
    copy->TopMm = TopMm;
    copy->WidthMm = WidthMm;
    copy->HeightMm = HeightMm;
    copy->FileName = FileName;
    copy->Picture = Picture;
    copy->MetafileWidthMm = MetafileWidthMm;
    copy->MetafileHeightMm = MetafileHeightMm;
    if (atPosition)
        copy->MoveByPixels(x - Left, y - Top);
    else
        copy->MoveByPixels(10, 10);
    return copy;
}

void TKdImage::SetSelected(bool value) {
    if (value == Selected || !Enabled) return;
    if (OwnerKind() != TLabelContainerKind::Sheet) return;
    // Selection is exclusive on a sheet. The nested calls pass false and so never reach this loop
    // again.
    if (value)
        for (const auto& other : Owner()->Objects())
            if (other.get() != this) other->SetSelected(false);
    if (value)
        ShowHandles();
    else
        FreeHandles();
    Selected = value;
    Owner()->ObjectsChanged();
}

bool TKdImage::LoadFile() {
    QImage image;
    long double w = 0, h = 0;
    if (!LoadPictureFile(FileName, image, w, h)) return false;
    // The image is replaced, not altered, so copies that share the old one keep it. When loading
    // fails, the picture and sizes held before remain.
    Picture = image.isNull() ? nullptr : std::make_shared<QImage>(image);
    MetafileWidthMm = w;
    MetafileHeightMm = h;
    return true;
}

void TKdImage::PlaceInNaturalSize(int x, int y) {
    const long double left = PixToMm(x, true, true, false);
    const long double top = PixToMm(y, false, true, false);
    long double width = MetafileWidthMm, height = MetafileHeightMm;
    if (width <= 0 || height <= 0) {
        const int pixelsWide = Picture ? Picture->width() : 0;
        const int pixelsHigh = Picture ? Picture->height() : 0;
        width = PixToMm(pixelsWide, true, true, true);
        height = PixToMm(pixelsHigh, false, true, true);
    }
    // Left and top go first because the right and bottom setters measure from them. A metafile of
    // 50 x 30 mm placed at (20, 10) ends with right 70 and bottom 40.
    SetLeftMm(left);
    SetTopMm(top);
    SetRightMm(left + width);
    SetBottomMm(top + height);
}

void TKdImage::EvaluatePrintConditions() {
    // An empty list never hides.
    Hidden = (!OnlyIfConditions.empty() && !LabelConditionsMatchHook(OnlyIfConditions)) ||
             (!NotIfConditions.empty() && LabelConditionsMatchHook(NotIfConditions));
    // Visible is only ever switched off here; a picture that passes its conditions keeps the value
    // it had.
    if (Hidden) Visible = false;
}

bool TKdImage::HiddenOnPage() const {
    return Hidden && OwnerKind() == TLabelContainerKind::PrintPage;
}

// The order of fields must match ReadFromStream, except that the tag is not read there: its caller
// has to pass a position behind it. The first write that fails stops the rest.
bool TKdImage::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'I', measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetLeftMm(), measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetTopMm(), measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetRightMm(), measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetBottomMm(), measureOnly);
    ok = ok && WriteStreamString(buffer, pos, FileName, measureOnly);
    ok = ok && WriteConditionList(buffer, pos, OnlyIfConditions, measureOnly);
    ok = ok && WriteConditionList(buffer, pos, NotIfConditions, measureOnly);
    return ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
}

bool TKdImage::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    long double edge = 0;
    if (!ReadStreamDouble(buffer, pos, length, edge)) return false;
    // Edges arrive as left, top, right, bottom. On a new picture a left of 20 first leaves the
    // width at MinExtent, and a right of 70 then makes it 50.
    SetLeftMm(edge);
    if (!ReadStreamDouble(buffer, pos, length, edge)) return false;
    SetTopMm(edge);
    if (!ReadStreamDouble(buffer, pos, length, edge)) return false;
    SetRightMm(edge);
    if (!ReadStreamDouble(buffer, pos, length, edge)) return false;
    SetBottomMm(edge);
    if (!ReadStreamString(buffer, pos, length, FileName)) return false;
    if (!IsRegularFile(PicturePath(FileName))) {
        // On print pages each missing file is asked about once per run; the designer asks each time.
        const bool page = OwnerKind() == TLabelContainerKind::PrintPage;
        auto known = MissingAnswers().find(FileName);
        // A remembered empty answer means that no file was chosen: the stored name stays and
        // nothing is asked again.
        if (page && known != MissingAnswers().end()) {
            if (!known->second.empty()) FileName = known->second;
        } else {
            std::string chosen;
            if (AskYesNo("Bilddatei " + FileName + " nicht gefunden. Suchen?")) {
                try {
                    TFileDialogRequest request;
                    request.Title = LangStr("Bilddatei suchen", "Find picture file");
                    std::string name;
                    if (Responder().FileDialog(request, name)) chosen = name.substr(0, 255);
                } catch (...) {
                    // A failing dialog leaves the stored name.
                    chosen.clear();
                }
            }
            // The answer is filed under the stored name, so this must happen before FileName is
            // replaced.
            if (page) MissingAnswers()[FileName] = chosen;
            if (!chosen.empty()) FileName = chosen;
        }
    }
    // The version is read to move past it; its value is not checked.
    int32_t version = 0;
    if (!ReadConditionList(buffer, pos, length, OnlyIfConditions) ||
        !ReadConditionList(buffer, pos, length, NotIfConditions) ||
        !ReadStreamInt(buffer, pos, length, version))
        return false;
    if (OwnerKind() == TLabelContainerKind::PrintPage) EvaluatePrintConditions();
    return true;
}

// Mode 0 draws into the control's own rectangle from (0, 0), mode 1 converts the millimetres with
// forpaint false, and other modes with forpaint true. The offset is subtracted in each case: left
// 100 and width 50 with dx 30 cover 70 to 120.
void TKdImage::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    if (!Picture || Picture->isNull()) return;
    TRect rect;
    if (mode == 0) {
        rect = Rect(0, 0, Width, Height);
    } else {
        const bool screen = mode != 1;
        const int left = MmToPix(true, screen, LeftMm, false);
        const int top = MmToPix(false, screen, TopMm, false);
        rect = Rect(left, top, left + MmToPix(true, screen, WidthMm, true),
                    top + MmToPix(false, screen, HeightMm, true));
    }
    rect.Left -= dx;
    rect.Right -= dx;
    rect.Top -= dy;
    rect.Bottom -= dy;
    canvas.StretchDraw(rect, *Picture);
}

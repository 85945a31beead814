// The picture of a label design: a bitmap, icon, JPEG or metafile stretched into a rectangle in
// millimetres. It is no TKdShape: it keeps its own geometry, print conditions and stream part, and
// the design stores only the picture file's path, which is read again each time the design loads.
//
// Stream part (offsets from the tag byte); no TKdShape base part follows:
//   0  1  tag 'I'
//   1  8  left mm (double)      9  8  top mm      17 8  right mm      25 8  bottom mm
//   33    FileName (string), OnlyIfConditions, NotIfConditions (condition lists), version int32 (7)
//
// A picture file named by a design is opened only as a regular file of at most
// MaxPictureFileBytes, read in memory and decoded there with Qt's allocation limit; a missing file
// is asked about once per print run (ForgetMissingPictureAnswers starts a new run).
#pragma once

#include "labels/kdshape.h"

#include <memory>

class QImage;
class TKdBlatt;

// Larger picture files are not read.
constexpr int64_t MaxPictureFileBytes = 32 * 1024 * 1024;

// The print run calls this before it lays out its first label, so that each missing picture is
// asked about once per run; the designer's loads ask again.
void ForgetMissingPictureAnswers();
// The path a stored file name stands for here: "\" becomes "/", a relative name lies in the data
// directory, and a name that exists only in another case is found.
std::string PicturePath(const std::string& fileName);
// Reads a picture file: metafiles through our reader, JPEG through libjpeg, bitmaps and icons
// through Qt. False, picture and size left alone, when the file is missing, not regular, too large
// or cannot be decoded. For a metafile its natural size in mm is given (else 0 x 0).
bool LoadPictureFile(const std::string& fileName, QImage& picture, long double& metafileWidthMm,
                     long double& metafileHeightMm);

class TKdImage : public TLabelObject {
public:
    explicit TKdImage(TLabelContainer* owner);
    ~TKdImage() override;

    bool Selected = false;
    // The print conditions hide the picture on the current print page.
    bool Hidden = false;
    int32_t PixLeft = 0;
    int32_t PixWidth = 0;
    int32_t PixTop = 0;
    int32_t PixHeight = 0;
    long double TopMm = 0;
    long double LeftMm = 0;
    long double WidthMm = MinExtent;
    long double HeightMm = MinExtent;
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    bool PixelsDeferred = false;
    std::string FileName;
    TConditionList OnlyIfConditions;
    TConditionList NotIfConditions;
    int32_t PageNumber = 0;
    int32_t PageCellX = 1;
    int32_t PageCellY = 1;
    // The picture control: natural size right after insertion, stretched once an edge is set.
    bool AutoSize = true;
    bool Stretch = false;
    // Not stored.
    bool Transparent = false;
    static constexpr long double MinExtent = 0.000001L;

    // The decoded picture (shared by copies); null while there is none.
    std::shared_ptr<QImage> Picture;
    // A metafile's own size in mm; 0 for other pictures.
    long double MetafileWidthMm = 0;
    long double MetafileHeightMm = 0;

    long double GetLeftMm() const { return LeftMm; }
    long double GetTopMm() const { return TopMm; }
    long double GetRightMm() const { return LeftMm + WidthMm; }
    long double GetBottomMm() const { return TopMm + HeightMm; }
    void SetLeftMm(long double v);
    void SetTopMm(long double v);
    void SetRightMm(long double v);
    void SetBottomMm(long double v);
    void MoveByPixels(int dx, int dy);
    void ApplyBounds();
    std::unique_ptr<TKdImage> CreateCopy(int x, int y, bool atPosition) const;
    // Selecting shows the eight resize handles on the sheet (no cross); deselecting frees them.
    void SetSelected(bool value) override;
    void ShowHandles();
    void FreeHandles();
    void UpdateHandles();
    void SetHandlesVisible(bool show);

    // As TKdShape's: a print page is first set to the picture's label cell; 0 without a converter.
    long double PixToMm(int pixels, bool horiz, bool forpaint, bool absolut) const;
    int MmToPix(bool horiz, bool forpaint, long double mm, bool absolut) const;

    // Loads FileName into Picture; false (the picture stays empty) when it cannot be read.
    bool LoadFile();
    // The designer's insertion: the picture at sheet pixel (x, y) in its natural size (a metafile
    // by its own size in mm, any other picture by its pixels on the screen).
    void PlaceInNaturalSize(int x, int y);
    // The pixel bounds from the edges in mm, at the container's present scale.
    void RecalcPixels();
    // On a print page: Hidden from both condition lists; a hidden picture is invisible.
    void EvaluatePrintConditions();

    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool HiddenOnPage() const override;
    void AfterLoad() override { LoadFile(); }

private:
    // The designer sheet the picture lies on; nullptr elsewhere.
    TKdBlatt* Sheet() const;
    void RecalcPixelsH();
    void RecalcPixelsV();
};

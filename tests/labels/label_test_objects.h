// Small drawing objects and containers for the label tests: a box ('R') with an own part of a
// version, a payload text and optional padding conditions, and a placeholder ('H') that prepares
// itself as the template loader asks.
#pragma once

#include "labels/kdshape.h"
#include "labels/labellayout.h"

#include <memory>
#include <string>

// Gives the label tests drawing objects simple enough to predict by hand, over a container that
// converts between millimetres and pixels at one fixed scale. The box keeps its edges as plain
// fields and adds a small part of its own in front of the base class's stream part; the
// placeholder builds on the box but replaces that part. Loading finds a class by its tag byte, so
// the classes must be registered before a layout containing them is read.
class TTestContainer : public TLabelContainer {
public:
    explicit TTestContainer(TLabelContainerKind kind = TLabelContainerKind::Other, int pixelsPerMm = 4)
        : TLabelContainer(kind) {
        // The cast cuts towards zero, so 2.2 mm at 4 pixels per mm is 8, not 9. The flags are
        // ignored: screen and printer, across and down, share one scale.
        OnKonvmm2Pix = [pixelsPerMm](long double e, bool, bool, bool) {
            return static_cast<int>(e * pixelsPerMm);
        };
        OnKonvPix2mm = [pixelsPerMm](int i, bool, bool, bool) {
            // The cast comes before the division to keep fractions: 5 pixels at 4 per mm are 1.25
            // mm.
            return static_cast<long double>(i) / pixelsPerMm;
        };
    }
};

class TTestBox : public TKdShape {
public:
    using TKdShape::TKdShape;
    // Edges in millimetres. Writing these fields directly leaves the pixel values as they were;
    // the setters below update them.
    long double L = 0, T = 0, R = 0, B = 0;
    std::string Payload = "box";
    // An object with nothing to show writes nothing.
    bool Empty = false;

    long double GetLeftMm() const override { return L; }
    long double GetTopMm() const override { return T; }
    long double GetRightMm() const override { return R; }
    long double GetBottomMm() const override { return B; }
    // As every class does: store the edge, then derive the pixels.
    void SetLeftMm(long double v) override {
        L = v;
        RecalcPixelsH();
    }
    void SetTopMm(long double v) override {
        T = v;
        RecalcPixelsV();
    }
    void SetRightMm(long double v) override {
        R = v;
        RecalcPixelsH();
    }
    void SetBottomMm(long double v) override {
        B = v;
        RecalcPixelsV();
    }

    // Tag, version and payload come first, then the base part. The chain stops at the first write
    // that fails, and measureOnly is handed through to each step.
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override {
        // Success with the position unmoved, so the caller does not take an empty object for a
        // failed write.
        if (Empty) return true;
        bool ok = WriteStreamByte(buffer, pos, 'R', measureOnly);
        ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
        ok = ok && WriteStreamString(buffer, pos, Payload, measureOnly);
        return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
    }
    // Starts behind the tag and must read in the order of WriteToStream. The version is read to
    // move the position on; its value is not used.
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override {
        int32_t version = 0;
        if (!ReadStreamInt(buffer, pos, length, version)) return false;
        if (!ReadStreamString(buffer, pos, length, Payload)) return false;
        return TKdShape::ReadFromStream(buffer, pos, length);
    }
    // A rectangle over the whole object: mode 0 relative to its own area, mode 1 in printer pixels.
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override {
        ApplyPenAndBrush(canvas, mode);
        const bool screen = mode != 1;
        // In mode 0 the object's own corner becomes the origin: a left edge at pixel 4 is drawn at
        // 0. The offsets are subtracted, so a positive dx moves the rectangle left.
        const int ox = (mode == 0 ? Left : 0) + dx;
        const int oy = (mode == 0 ? Top : 0) + dy;
        canvas.Rectangle(MmToPix(true, screen, L, false) - ox, MmToPix(false, screen, T, false) - oy,
                         MmToPix(true, screen, R, false) - ox, MmToPix(false, screen, B, false) - oy);
    }
};

class TTestPlaceholder : public TTestBox {
public:
    using TTestBox::TTestBox;
    TTemplatePlaceholder Fields;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override {
        bool ok = WriteStreamByte(buffer, pos, 'H', measureOnly);
        ok = ok && WriteStreamString(buffer, pos, Fields.Text, measureOnly);
        ok = ok && WriteStreamInt(buffer, pos, Fields.FieldIndex, measureOnly);
        ok = ok && WriteStreamString(buffer, pos, Fields.FieldFormat, measureOnly);
        ok = ok && WriteStreamInt(buffer, pos, Fields.QsoRow, measureOnly);
        // Calls TKdShape directly, past TTestBox, whose version would put a second tag and the
        // payload into the stream.
        return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
    }
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override {
        // The && chain fixes the reading order, which must match the writing, and a failed read
        // leaves the later fields untouched.
        return ReadStreamString(buffer, pos, length, Fields.Text) &&
               ReadStreamInt(buffer, pos, length, Fields.FieldIndex) &&
               ReadStreamString(buffer, pos, length, Fields.FieldFormat) &&
               ReadStreamInt(buffer, pos, length, Fields.QsoRow) &&
               TKdShape::ReadFromStream(buffer, pos, length);
    }
    int32_t PlaceholderRow() const override { return Fields.QsoRow; }
    void PrepareForTemplate(bool sample) override { PrepareTemplatePlaceholder(Fields, sample); }
};

inline void RegisterTestObjectClasses() {
    RegisterLabelObjectClass('R', [](TLabelContainer* owner) -> std::unique_ptr<TLabelObject> {
        return std::make_unique<TTestBox>(owner);
    });
    RegisterLabelObjectClass('H', [](TLabelContainer* owner) -> std::unique_ptr<TLabelObject> {
        return std::make_unique<TTestPlaceholder>(owner);
    });
}

// The default box is 10 mm wide and 5 mm high. The edges go straight into the fields, without the
// setters' pixel update.
inline TTestBox* AddBox(TLabelContainer& container, const std::string& payload, long double l = 1,
                        long double t = 2, long double r = 11, long double b = 7) {
    auto box = std::make_unique<TTestBox>(&container);
    box->Payload = payload;
    box->L = l;
    box->T = t;
    box->R = r;
    box->B = b;
    // The container takes ownership; the pointer returned is for access and must not be deleted or
    // used after the container is gone.
    return static_cast<TTestBox*>(container.AddObject(std::move(box)));
}

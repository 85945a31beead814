/*
 * Checks how stored flag pictures are cut and decoded, how large flags are painted, and how the
 * dialog for user flags finds its position, limits and defaults. FlagRecord wraps a BMP made by
 * Bmp into the stored record layout, with a length field the caller may set wrongly. The dialog
 * test carries state from step to step: the look it saves into the setup2 bytes is what the later
 * step reads back.
 */
#include "components/flagrecords.h"
#include "datafiles/setuprec.h"
#include "maps/flaggeeing.h"
#include "maps/fnflaggen.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Bytes 4 and 8 take the entity number and the picture length, and the picture follows at
// FlagPictureOffset. The length field is separate from the real size, so a test can store one that
// does not fit; the other header bytes stay zero.
std::vector<uint8_t> FlagRecord(const QByteArray& bmp, int32_t storedLength) {
    std::vector<uint8_t> record(FlagPictureOffset + static_cast<size_t>(bmp.size()));
    const int32_t entity = 230;
    std::memcpy(record.data() + 4, &entity, 4);
    std::memcpy(record.data() + 8, &storedLength, 4);
    std::memcpy(record.data() + FlagPictureOffset, bmp.constData(), static_cast<size_t>(bmp.size()));
    return record;
}

QByteArray Bmp(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

TEST(TFlagRecords, PictureLengthIsClampedToTheRecordRead) {
    const QByteArray bmp = Bmp(16, 11);
    const int length = bmp.size();
    struct TCase {
        int32_t Stored;
        int RecordLength;
        int32_t Expected;
    };
    const TCase cases[] = {
        {length, FlagPictureOffset + length, length},
        {length + 5000, FlagPictureOffset + length, length}, // beyond the record: cut to it
        {-7, FlagPictureOffset + length, 0},
        {100000, 40000, FlagRecordMax - FlagPictureOffset}, // never beyond the largest record
        {10, 12, 0},                                        // a record shorter than its header
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> record = FlagRecord(bmp, c.Stored);
        // The vector is resized to the length the case claims, filling with zeros where it grows.
        // It keeps at least 24 bytes, so the 12 byte case can still have its header fields present
        // while the function is told of only 12.
        record.resize(static_cast<size_t>(std::max(c.RecordLength, 24)));
        EXPECT_EQ(FlagPictureLength(record.data(), c.RecordLength), c.Expected) << c.Stored;
    }
    const std::vector<uint8_t> good = FlagRecord(bmp, length);
    const QImage decoded = DecodeFlagPicture(good.data(), static_cast<int>(good.size()));
    EXPECT_EQ(decoded.size(), QSize(16, 11));
}

// Seeded damage to a stored flag: each decode ends with a picture or none, never reads past the record.
TEST(TFlagRecords, DamagedRecordsDecodeSafely) {
    const QByteArray bmp = Bmp(60, 40);
    // A fixed seed repeats the same damage in each run, so a failing round can be reproduced.
    std::mt19937 random(4711);
    for (int round = 0; round < 2000; ++round) {
        // Built anew each round, so that damage does not pile up. The one to eight overwritten
        // bytes can fall in the header, length field included, as well as in the picture.
        std::vector<uint8_t> record = FlagRecord(bmp, bmp.size());
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i)
            record[random() % record.size()] = static_cast<uint8_t>(random());
        // About one record in four also loses its tail, down to no picture bytes at all.
        if (random() % 4 == 0)
            record.resize(FlagPictureOffset + random() % static_cast<uint32_t>(bmp.size()));
        (void)DecodeFlagPicture(record.data(), static_cast<int>(record.size()));
    }
}

TEST(TFlagge, SizesMarginsAndShading) {
    int w = 0, h = 0;
    // Scaled to a height of 50 with the proportions kept: 60 * 50 / 40 = 75.
    CountryFlagSize(60, 40, w, h);
    EXPECT_EQ(w, 75);
    EXPECT_EQ(h, 50);
    // A tenth of the height, less one when that is above 2: 50 gives 5 and then 4, 30 gives 3 and
    // then 2.
    EXPECT_EQ(FlagWaveMargin(50), 4);
    EXPECT_EQ(FlagWaveMargin(30), 2);
    EXPECT_EQ(FlagWaveMargin(15), 2); // round(1.5) = 2, not above 2
    EXPECT_EQ(FlagWaveMargin(5), 0);  // banker's rounding of 0.5
    // A picture too wide for the pixel stores is shrunk as a whole.
    CountryFlagSize(400, 50, w, h);
    EXPECT_EQ(w, FlagMaxPictureWidth);
    // Six columns beside the picture must still fit into the pixel store.
    EXPECT_LE(w + 6, FlagStoreColumns);
    EXPECT_EQ(h, 22);

    EXPECT_EQ(DarkenColour(RGB(100, 200, 255)), RGB(90, 180, 230)); // 229.5 rounds to even
    EXPECT_EQ(DarkenColour(FlagTransparentColour), 0x02000000 | RGB(16, 16, 16));
}

TEST(TFlagge, UserFlagSizeFollowsTheZoomOnlyWhenAsked) {
    TMapFlagRecord r{};
    r.Width = 60;
    r.Height = 30;
    r.ReferenceZoom = 0.4;
    r.ScaleWithZoom = 1;
    int w = 0, h = 0;
    // The factor is view zoom over reference zoom: 0.2 / 0.4 halves 60 x 30 to 30 x 15. At 0.8 it
    // would be 2, which is held at 1.
    UserFlagSize(r, 0.2, w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 15);
    UserFlagSize(r, 0.8, w, h); // never larger than placed
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 30);
    r.ScaleWithZoom = 0;
    UserFlagSize(r, 0.2, w, h);
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 30);
    // Scaled far down it keeps 4 x 3.
    r.ScaleWithZoom = 1;
    UserFlagSize(r, 0.001, w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    // 5 high draws with pen width 1, 4 high with the thinnest pen.
    EXPECT_EQ(UserFlagPenWidth(5), 1);
    EXPECT_EQ(UserFlagPenWidth(4), 0);
    r.Height = 5;
    r.ReferenceZoom = 0.5;
    // 0.4 / 0.5 takes the height from 5 to 4, and the pen width follows the scaled height, not the
    // stored one.
    UserFlagSize(r, 0.4, w, h);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(UserFlagPenWidth(h), 0);
}

TEST(TFlagDialog, NewFlagPositionOnTheWorldAndDlMaps) {
    struct TCase {
        bool Dl;
        // Y stands before X here, while UserFlagPosition takes X first.
        int Y;
        int X;
        double Zoom;
        float Lat;
        float Lon;
    };
    // At zoom 1 a degree is 72 pixels, with 168.75 west at x = 0 and the equator at y = 6515. So x
    // = 25590 gives 355.4167 - 168.75 = 186.6667, less 360 = -173.3333. At y = 0 the latitude
    // would be -90.49, hence the limit.
    const TCase cases[] = {
        {false, 0, 630, 1.0, -90.0f, -160.0f},       // top edge: limited to -90
        {false, 13000, 630, 1.0, 85.0f, -160.0f},    // bottom edge: limited to 85
        {false, 6515, 12150, 1.0, 0.0f, 0.0f},       // equator, Greenwich
        {false, 13030, 24300, 2.0, 0.0f, 0.0f},      // the same at twice the zoom
        {false, 6515, 25590, 1.0, 0.0f, -173.3333f}, // beyond 180 east wraps west
        {true, 0, 0, 1.0, -54.99234f, 5.616858f},
    };
    for (const TCase& c : cases) {
        float lon = 0, lat = 0;
        UserFlagPosition(c.Dl, c.X, c.Y, c.Zoom, 0, 0, lon, lat);
        EXPECT_NEAR(lat, c.Lat, 1e-3) << c.Y;
        EXPECT_NEAR(lon, c.Lon, 1e-3) << c.X;
    }
    // The scroll offsets count like pointer pixels.
    float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    // 100 + 50 and 200 + 70 are the 150 and 270 of the second call, so both must name the same
    // place.
    UserFlagPosition(false, 100, 200, 0.3, 50, 70, lon1, lat1);
    UserFlagPosition(false, 150, 270, 0.3, 0, 0, lon2, lat2);
    EXPECT_FLOAT_EQ(lon1, lon2);
    EXPECT_FLOAT_EQ(lat1, lat2);
}

TEST(TFlagDialog, LimitsNoteAndRememberedLook) {
    TMapFlagRecord r{};
    // Width and height given, then width and height expected: widths are held to 5..130, heights
    // to 5..50.
    const int sizes[][4] = {{0, 0, 5, 5}, {200, 99, 130, 50}, {60, 30, 60, 30}, {-3, 51, 5, 50}};
    for (const auto& s : sizes) {
        r.Width = s[0];
        r.Height = s[1];
        LimitUserFlagSize(r);
        // The unary plus hands the macro a temporary value, so that its reference parameter does
        // not bind to the record's field.
        EXPECT_EQ(+r.Width, s[2]);
        EXPECT_EQ(+r.Height, s[3]);
    }

    std::vector<uint8_t> record(sizeof(TMapFlagRecord));
    // The result is the length of the whole record: 120 bytes before the note, five letters and
    // the ending zero. The length at byte 96 counts that zero too.
    EXPECT_EQ(PutUserFlagNote(record.data(), "Hallo"), 126);
    int32_t stored = 0;
    std::memcpy(&stored, record.data() + 96, 4);
    EXPECT_EQ(stored, 6);
    EXPECT_EQ(record[125], 0);
    EXPECT_EQ(PutUserFlagNote(record.data(), std::string(40000, 'x')), 120 + 32000);
    std::memcpy(&stored, record.data() + 96, 4);
    EXPECT_EQ(stored, 32000);

    // Without remembered settings the documented defaults.
    std::vector<uint8_t> setup2(sizeof(TSetup2Record));
    TMapFlagRecord n{};
    NewUserFlagDefaults(n, 0.25, setup2.data());
    EXPECT_EQ(n.FlagType, 1);
    EXPECT_EQ(n.Animated, 1);
    EXPECT_EQ(+n.InnerColour, clWhite);
    EXPECT_EQ(+n.FrameColour, 16711680);
    EXPECT_EQ(+n.FontSize, 8);
    EXPECT_EQ(+n.Width, 60);
    EXPECT_EQ(+n.Height, 30);
    EXPECT_EQ(n.ScaleWithZoom, 1);
    EXPECT_EQ(n.Shaded, 1);
    EXPECT_DOUBLE_EQ(n.ReferenceZoom, 0.25);
    // A remembered look replaces them, the zoom stays the view's.
    n.FlagType = 3;
    n.Width = 90;
    n.Height = 20;
    n.Animated = 0;
    n.FrameColour = clGreen;
    SaveFlagDialogDefaults(n, setup2.data());
    // Fixed byte positions are checked on purpose: stored setups depend on them, and a round trip
    // alone would not notice a shifted field.
    EXPECT_EQ(setup2[2057], 0);
    EXPECT_EQ(setup2[2058], 3);
    EXPECT_EQ(setup2[2098], 255);
    TMapFlagRecord m{};
    // Read into a fresh record with another zoom, which shows that ReferenceZoom comes from the
    // argument and not from the 0.25 used before.
    NewUserFlagDefaults(m, 0.5, setup2.data());
    EXPECT_EQ(m.FlagType, 3);
    EXPECT_EQ(+m.Width, 90);
    EXPECT_EQ(+m.Height, 20);
    EXPECT_EQ(m.Animated, 0);
    EXPECT_EQ(+m.FrameColour, clGreen);
    EXPECT_DOUBLE_EQ(m.ReferenceZoom, 0.5);
}

// Pictures of every kind are decoded within the sizes they declare: a hostile PNG, BMP or GIF is
// refused before its claim is allocated, with the program's word where the claim is a picture size;
// plain ones of each kind load.
#include "platform/vcl/picturemem.h"

#include "tests/support/damaged_png.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds pictures in memory, plain and manipulated, and feeds them to LoadPictureData and
// LoadPictureFileData. The helpers encode a small image through Qt, splice chunks into a PNG, or
// write little-endian sizes over the fields of a BMP or GIF. The tests run tables of such byte
// strings: a refused picture must leave the target image as it was and allocate little, a loaded
// one must have the right size and colour. The allocation watch and the scripted responder are set
// up anew for each case, so that neither carries anything over to the next.
std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

// One solid colour lets a test judge the decoded picture by a single pixel.
QImage Plain(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// A chunk as a PNG holds it; the check sum is not looked at before the size.
std::string Chunk(const std::string& type, const std::string& data, uint32_t declared) {
    // The declared length is written as given, whatever the size of the data, so a chunk of a few
    // bytes can claim 0x7fffffff.
    return PngNumber(declared) + type + data + std::string(4, '\0');
}
std::string Chunk(const std::string& type, const std::string& data) {
    return Chunk(type, data, static_cast<uint32_t>(data.size()));
}

// The plain PNG with the chunk put in after its header chunk (8 + 25 bytes).
std::string WithChunkAfterHeader(const std::string& png, const std::string& chunk) {
    return png.substr(0, 33) + chunk + png.substr(33);
}

// Low byte first: 60000 is 0xEA60 and becomes the bytes 60 EA.
std::string LittleEndian16(int v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}
// Built from two 16-bit halves, the low one first: 120000 is 0x1D4C0 and becomes C0 D4 01 00.
std::string LittleEndian32(int64_t v) {
    return LittleEndian16(static_cast<int>(v & 0xffff)) +
           LittleEndian16(static_cast<int>((v >> 16) & 0xffff));
}

TEST(PictureData, HostileClaimsAreRefusedBeforeTheyAreAllocated) {
    const std::string png = PlainPng(8, 6);
    // The splices rely on this layout: 8 bytes of signature, 4 of length, then the type of the
    // first chunk at offset 12.
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    std::string bmp = Encoded(Plain(8, 6), "BMP");
    // A BMP has 14 bytes of file header and 4 of info header size, so the width stands at offset
    // 18 and the height at 22. Both are overwritten and the rest is kept from offset 26 on.
    const std::string bmpHuge =
        bmp.substr(0, 18) + LittleEndian32(60000) + LittleEndian32(60000) + bmp.substr(26);
    // The bitmap without its file header, as an icon holds it: twice the height, with the mask.
    const std::string dibHuge =
        bmp.substr(14, 4) + LittleEndian32(60000) + LittleEndian32(120000) + bmp.substr(26);
    // The size is claimed twice, for the whole screen and for the one image on it. The pieces with
    // zero bytes are given with their length, since a plain literal would end at the first zero.
    const std::string gifHuge = "GIF89a" + LittleEndian16(65535) + LittleEndian16(65535) +
                                std::string("\x00\x00\x00", 3) + "\x2C" + std::string(4, '\0') +
                                LittleEndian16(65535) + LittleEndian16(65535) +
                                std::string("\x00\x08\x02\x4C\x01\x00\x3B", 7);
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Word; // the message shown, empty for none
    };
    // The message is compared as Windows-1252 bytes, in which \xDF is the sharp s.
    const std::string tooLarge = "Das Bild ist zu gro\xDF (60000 x 60000 Bildpunkte) und wird nicht geladen.";
    // A limit on the largest allocation proves nothing if the watch is blind, so a block of 80
    // MiB, above the 64 MiB limit used below, must first be seen.
    if (TLargestAllocation::Watches) {
        TLargestAllocation probe;
        const std::vector<char> big(80u << 20);
        ASSERT_GE(probe.Bytes(), big.size()) << "the watch sees no allocation";
    }
    const TCase cases[] = {
        // 41 bytes: signature, header, and a text chunk declaring 2^31 - 1 bytes.
        {"text chunk of 2^31-1 bytes in a 41-byte file", PngTextClaim(png), ""},
        {"text chunk of 2^31-1 bytes before the picture",
         WithChunkAfterHeader(png, Chunk("tEXt", "Comment\0x", 0x7fffffff)), ""},
        {"compressed text chunk of 2^31-1 bytes", WithChunkAfterHeader(png, Chunk("zTXt", "a", 0x7fffffff)),
         ""},
        {"unknown chunk of 2^31-1 bytes", WithChunkAfterHeader(png, Chunk("quIt", "", 0x7fffffff)), ""},
        {"chunk past the end after the picture",
         png.substr(0, png.size() - 12) + Chunk("tEXt", "x", 100000) + "x", ""},
        {"header claiming 60000 x 60000", PngClaimingSize(png, 60000, 60000), tooLarge},
        {"header claiming 2^31-1 x 1... pixels", PngClaimingSize(png, 0x7fffffff, 0x7fffffff),
         "Das Bild ist zu gro\xDF (2147483647 x 2147483647 Bildpunkte) und wird nicht geladen."},
        {"no header chunk first", png.substr(0, 8) + Chunk("IDAT", "x") + png.substr(8), ""},
        {"BMP claiming 60000 x 60000", bmpHuge, ""},
        // 63 bytes: the 41-byte PNG as the one picture of an icon.
        {"icon wrapping the PNG whose text chunk declares 2^31-1 bytes", IconWrapping(PngTextClaim(png)), ""},
        {"icon whose picture passes its end",
         IconWrapping(png, 8, 6, static_cast<uint32_t>(png.size()) + 1000), ""},
        {"icon wrapping a PNG claiming 60000 x 60000", IconWrapping(PngClaimingSize(png, 60000, 60000)),
         tooLarge},
        {"icon wrapping a bitmap claiming 60000 x 60000", IconWrapping(dibHuge, 0, 0), tooLarge},
        {"GIF claiming 65535 x 65535", gifHuge,
         "Das Bild ist zu gro\xDF (65535 x 65535 Bildpunkte) und wird nicht geladen."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedResponder responder;
        // An answer is scripted only where a message is expected.
        if (!c.Word.empty()) responder.AnswerButton("OK");
        // The odd size of 3 x 3 matches none of the pictures, so the check after the load shows
        // that a refusal left the image alone.
        QImage image(3, 3, QImage::Format_RGB32);
        // Created right before the load, after the test's own buffers exist, so that those do not
        // count.
        TLargestAllocation largest;
        EXPECT_FALSE(LoadPictureData(c.Bytes, image));
        // At 4 bytes a pixel 60000 x 60000 would take 14.4 GB, and the claimed chunks take almost
        // 2 GiB, so 64 MiB separates a refusal from an attempt.
        EXPECT_LT(largest.Bytes(), 64u << 20) << "the claim was allocated";
        EXPECT_EQ(image.size(), QSize(3, 3));
        if (c.Word.empty()) {
            EXPECT_TRUE(responder.Texts().empty());
        } else {
            // Stops the test here when no message came, since the next line reads the first one.
            ASSERT_EQ(responder.Texts().size(), 1u);
            EXPECT_EQ(responder.Texts()[0], c.Word);
        }
    }
}

TEST(PictureData, PlainPicturesOfEachKindLoadAndKeepTheirColours) {
    const std::string png = PlainPng(8, 6);
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const TCase cases[] = {
        {"PNG", png},
        {"PNG with a short text and a comment chunk",
         WithChunkAfterHeader(png, Chunk("tEXt", std::string("Title\0Karte", 11)))},
        {"BMP", Encoded(Plain(8, 6), "BMP")},
        {"icon of bitmaps as Qt writes it", Encoded(Plain(8, 6), "ICO")},
        {"portable pixmap", Encoded(Plain(8, 6), "PPM")},
        {"X pixmap", Encoded(Plain(8, 6), "XPM")},
        {"icon of a PNG with a short text",
         IconWrapping(WithChunkAfterHeader(png, Chunk("tEXt", std::string("Title\0Karte", 11))))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage image;
        ASSERT_TRUE(LoadPictureData(c.Bytes, image));
        EXPECT_EQ(image.size(), QSize(8, 6));
        // The pixel is in the middle of the 8 x 6 picture. With red and blue swapped both bounds
        // would fail; they are bounds and not exact values.
        EXPECT_GT(qBlue(image.pixel(4, 3)), 200);
        EXPECT_LT(qRed(image.pixel(4, 3)), 60);
    }
}

// A 16 x 16 PNG with 30 MB of Exif data or of a suggested palette shows without them: the decoder
// neither reads nor holds what the picture is not drawn from, also inside an icon.
TEST(PictureData, ChunksThePictureIsNotDrawnFromAreLeftUnread) {
    const std::string png = PlainPng(16, 16);
    // 30 MiB, or 31457280 bytes, well above the 4 MiB limit on allocations below.
    constexpr size_t Large = 30u << 20;
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const TCase cases[] = {
        {"PNG with 30 MB of Exif data", PngWithChunk(png, PngExifChunk(Large))},
        {"PNG with a suggested palette of 30 MB", PngWithChunk(png, PngPaletteChunk(Large))},
        {"icon of a PNG with 30 MB of Exif data",
         IconWrapping(PngWithChunk(png, PngExifChunk(Large)), 16, 16)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Makes sure the large chunk really is in the bytes; without it the limit below would hold
        // for nothing.
        ASSERT_GT(c.Bytes.size(), Large);
        QImage image;
        TLargestAllocation largest;
        ASSERT_TRUE(LoadPictureData(c.Bytes, image));
        // The input already exists when the watch starts, so only what the load allocates counts.
        // The picture itself needs about 1 KB: 16 x 16 pixels of 4 bytes.
        EXPECT_LT(largest.Bytes(), 4u << 20) << "the chunk was held";
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_GT(qBlue(image.pixel(8, 8)), 200);
    }
}

TEST(PictureData, FilesPastTheirBoundOrNotRegularAreRefused) {
    TTempDir dir;
    const std::string path = dir.Path() + "bild.png";
    {
        // The inner block closes the stream, which flushes the file before it is read.
        std::ofstream out(path, std::ios::binary);
        out << Encoded(Plain(8, 6), "PNG");
    }
    QImage image;
    EXPECT_TRUE(LoadPictureFileData(path, image, 1 << 20));
    EXPECT_EQ(image.size(), QSize(8, 6));
    QImage other;
    // The same file loaded above with a bound of 1 MiB, so only the bound of 10 bytes can be the
    // cause.
    EXPECT_FALSE(LoadPictureFileData(path, other, 10)) << "larger than the bound";
    EXPECT_FALSE(LoadPictureFileData(dir.Path(), other, 1 << 20)) << "a directory";
    // Reading this device never reaches an end, so waiting for the end of the file would hang.
    EXPECT_FALSE(LoadPictureFileData("/dev/zero", other, 1 << 20)) << "a device";
    EXPECT_FALSE(LoadPictureFileData(dir.Path() + "fehlt.png", other, 1 << 20));
    // The one image went through all four refusals and must still be empty.
    EXPECT_TRUE(other.isNull());
}

} // namespace

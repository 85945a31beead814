#include "platform/vcl/jpegmem.h"

#include "core/messages.h"

#include <QImage>

#include <algorithm>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// libjpeg's default handler exits the process; damaged bytes must only fail the load.
void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

void NoMessage(j_common_ptr) {}

// What the decoding has been given to do so far: each scan is a pass over the blocks of its
// components, whether the file is progressive or not (a sequential file may repeat a component in
// scan after scan).
struct TJpegWork {
    jpeg_progress_mgr Manager{};
    int CountedScan = 0;
    long long Blocks = 0;
};

// Called between the pieces of the decoding: a file past the scan limit, or whose scans together
// would decode more blocks than the work limit, ends it before the scan is decoded.
void LimitWork(j_common_ptr info) {
    const auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    auto* work = reinterpret_cast<TJpegWork*>(info->progress);
    if (decoder->input_scan_number > MaxJpegScans) (*info->err->error_exit)(info);
    if (decoder->input_scan_number == work->CountedScan) return;
    work->CountedScan = decoder->input_scan_number;
    work->Blocks +=
        static_cast<long long>(decoder->MCUs_per_row) * decoder->MCU_rows_in_scan * decoder->blocks_in_MCU;
    if (work->Blocks > MaxJpegScanBlocks) (*info->err->error_exit)(info);
}

// 1, 2, 4 or 8: the smallest divisor that brings the picture to at most shownPixels pixels.
unsigned ScaleDivisor(JDIMENSION width, JDIMENSION height, long long shownPixels) {
    unsigned divisor = 1;
    while (divisor < 8 && static_cast<long long>((width + divisor - 1) / divisor) *
                                  static_cast<long long>((height + divisor - 1) / divisor) >
                              shownPixels)
        divisor *= 2;
    return divisor;
}

// Kept apart from anything with a destructor, since longjmp skips destructors. With target null only
// the frame size is read: the picture's own (fullWidth, fullHeight) and the size it is decoded to.
bool Decode(const unsigned char* data, unsigned long size, unsigned char* target, size_t bytesPerLine,
            long long shownPixels, int& width, int& height, long long& fullWidth, long long& fullHeight) {
    jpeg_decompress_struct info;
    TJpegError error;
    TJpegWork work;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.output_message = NoMessage;
    if (setjmp(error.Jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    work.Manager.progress_monitor = LimitWork;
    info.progress = &work.Manager;
    info.mem->max_memory_to_use = MaxJpegDecoderMemory;
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = ScaleDivisor(info.image_width, info.image_height, shownPixels);
    if (target == nullptr) {
        fullWidth = info.image_width;
        fullHeight = info.image_height;
        jpeg_calc_output_dimensions(&info);
        width = static_cast<int>(info.output_width);
        height = static_cast<int>(info.output_height);
        jpeg_destroy_decompress(&info);
        return true;
    }
    jpeg_start_decompress(&info);
    // The target was made for the size read before; anything else would write beside it.
    if (info.output_width != static_cast<JDIMENSION>(width) ||
        info.output_height != static_cast<JDIMENSION>(height) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        auto* line = reinterpret_cast<QRgb*>(target + bytesPerLine * info.output_scanline);
        jpeg_read_scanlines(&info, row, 1);
        const unsigned char* source = row[0];
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(source[3 * x], source[3 * x + 1], source[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The output buffer is malloc'ed by libjpeg and handed back through out/outSize even on failure.
bool Encode(const unsigned char* rgb, int width, int height, int quality, unsigned char** out,
            unsigned long* outSize) {
    jpeg_compress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.output_message = NoMessage;
    if (setjmp(error.Jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The scans of the file and the blocks they decode together, read from its markers before any
// decoding: a file past either limit is refused before memory is taken for it. A stream whose markers
// cannot be followed counts what was read; the decoder's own check stays for what follows.
struct TScanCount {
    int Scans = 0;
    long long Blocks = 0;
};

TScanCount CountScans(const unsigned char* data, size_t size) {
    TScanCount count;
    struct TComponent {
        int Id = 0, H = 1, V = 1;
    };
    std::vector<TComponent> components;
    long long width = 0, height = 0;
    int hMax = 1, vMax = 1;
    size_t at = 2; // after SOI
    const auto divUp = [](long long a, long long b) { return b > 0 ? (a + b - 1) / b : 0; };
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            ++at; // stray bytes between segments, as the decoder passes over them
            continue;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9) break; // EOI
        const size_t length = static_cast<size_t>(data[at + 2]) * 256 + data[at + 3];
        if (length < 2 || at + 2 + length > size) break;
        const unsigned char* segment = data + at + 4;
        const size_t bytes = length - 2;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && components.empty() && bytes >= 6) {
            height = segment[1] * 256 + segment[2];
            width = segment[3] * 256 + segment[4];
            const size_t n = segment[5];
            for (size_t c = 0; c < n && 6 + 3 * c + 2 < bytes; ++c) {
                const unsigned char sampling = segment[6 + 3 * c + 1];
                TComponent component{segment[6 + 3 * c], std::max(1, sampling >> 4),
                                     std::max(1, sampling & 15)};
                hMax = std::max(hMax, component.H);
                vMax = std::max(vMax, component.V);
                components.push_back(component);
            }
        }
        at += 2 + length;
        if (marker != 0xDA) continue;
        // A scan: the blocks of its components, then its entropy-coded data up to the next marker.
        ++count.Scans;
        const size_t n = bytes >= 1 ? segment[0] : 0;
        long long sum = 0;
        std::vector<const TComponent*> inScan;
        for (size_t c = 0; c < n && 1 + 2 * c < bytes; ++c)
            for (const TComponent& component : components)
                if (component.Id == segment[1 + 2 * c]) inScan.push_back(&component);
        if (inScan.size() == 1) {
            const TComponent& c = *inScan[0];
            sum = divUp(divUp(width * c.H, hMax), 8) * divUp(divUp(height * c.V, vMax), 8);
        } else {
            for (const TComponent* c : inScan)
                sum += static_cast<long long>(c->H) * c->V;
            sum *= divUp(width, 8LL * hMax) * divUp(height, 8LL * vMax);
        }
        count.Blocks += sum;
        if (count.Scans > MaxJpegScans || count.Blocks > MaxJpegScanBlocks) break;
        while (at + 1 < size &&
               !(data[at] == 0xFF && data[at + 1] != 0 && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
            ++at;
    }
    return count;
}

bool JpegSizeAcceptable(long long width, long long height) {
    return width > 0 && height > 0 && width * height <= MaxJpegPixels;
}

} // namespace

void ShowPictureTooLarge(long long width, long long height) {
    ShowInfo(LangStr("Das Bild ist zu gro\xDF (" + std::to_string(width) + " x " + std::to_string(height) +
                         " Bildpunkte) und wird nicht geladen.",
                     "The picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels) and is not loaded."));
}

bool LoadJpegData(const std::string& bytes, QImage& image, long long shownPixels) {
    if (bytes.empty()) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    long long fullWidth = 0, fullHeight = 0;
    shownPixels = std::max(1LL, shownPixels);
    if (!Decode(data, size, nullptr, 0, shownPixels, width, height, fullWidth, fullHeight)) return false;
    // The frame header is only a claim: a few damaged bytes can ask for gigabytes.
    QImage result;
    if (JpegSizeAcceptable(fullWidth, fullHeight) && width > 0 && height > 0)
        result = QImage(width, height, QImage::Format_RGB32);
    if (result.isNull()) {
        ShowPictureTooLarge(fullWidth, fullHeight);
        return false;
    }
    const TScanCount scans = CountScans(data, size);
    if (scans.Scans > MaxJpegScans || scans.Blocks > MaxJpegScanBlocks) return false;
    if (!Decode(data, size, result.bits(), static_cast<size_t>(result.bytesPerLine()), shownPixels, width,
                height, fullWidth, fullHeight))
        return false;
    image = result;
    return true;
}

bool LooksLikeJpeg(const unsigned char* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool SaveJpegData(const QImage& image, std::string& bytes, int quality) {
    if (image.isNull()) return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> pixels(static_cast<size_t>(rgb.width()) * 3 *
                                      static_cast<size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3,
                    pixels.data() + static_cast<size_t>(y) * rgb.width() * 3);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = Encode(pixels.data(), rgb.width(), rgb.height(), quality, &out, &outSize);
    if (ok && out != nullptr) bytes.assign(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return ok && out != nullptr;
}

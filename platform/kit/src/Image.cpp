// Decoding (libpng for PNG, our own reader for TGA) and PNG writing.
//
// Every picture is checked against what it can honestly be before anything is
// allocated for it: no side above kMaxPictureSide, no more than
// kMaxPicturePixels pixels, and no more pixels than a file of its size can
// hold under its encoding. The pixels are decoded straight into the picture's
// own buffer, never into a second one.
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Internal.h"

namespace kit::detail {

namespace {

// The widest use of a picture is a text sheet of 376 lines 345 pixels apart
// (129,720 pixels), cut by the game into four graphs: 2^17 leaves room.
constexpr std::uint64_t kMaxPictureSide = 1u << 17;
// The largest picture of the content is the logo sheet, 3600 x 2100 (7.56
// million pixels); 2^24 (64 MiB decoded) is more than twice that.
constexpr std::uint64_t kMaxPicturePixels = 1u << 24;
// Deflate cannot expand a byte into more than 1032 (zlib's own bound, with
// slack for its headers).
constexpr std::uint64_t kMaxDeflateRatio = 1040;

bool PlausibleSize(std::uint64_t w, std::uint64_t h)
{
    return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

struct MemReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    if (r->size - r->pos < count) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

void PngWarning(png_structp, png_const_charp) {}

// Reads a PNG's header (png set up to read from `size` bytes) and sets the
// transforms that give RGBA rows, after every check on its size. Errors go
// through png_error to the caller's setjmp.
void ReadPngHeader(png_structp png, png_infop info, std::size_t size, Pixels& out)
{
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxPictureSide), static_cast<png_uint_32>(kMaxPictureSide));
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // The rows as stored (a filter byte each, then the packed pixels) come out
    // of the file's deflate stream, which cannot expand past its bound.
    const std::uint64_t storedRow = 1 + (static_cast<std::uint64_t>(w) * png_get_channels(png, info) * depth + 7) / 8;
    if (!PlausibleSize(w, h) || storedRow * h > kMaxDeflateRatio * size) png_error(png, "too large for its file");
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "unexpected layout");
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.hasAlphaChannel = alpha;
}

// Decodes a PNG; with headerOnly, only its size and alpha are read (every
// check on them made), and no pixel is decoded.
bool DecodePng(const std::uint8_t* data, std::size_t size, Pixels& out, bool headerOnly = false)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemReader reader{data, size, 0};
    std::vector<png_bytep> rows;
    Pixels result;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    ReadPngHeader(png, info, size, result);
    if (!headerOnly) {
        const std::size_t w = static_cast<std::size_t>(result.width);
        result.rgba.resize(w * result.height * 4);
        rows.resize(result.height);
        for (int y = 0; y < result.height; ++y) rows[y] = result.rgba.data() + y * w * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(result);
    return true;
}

// The rows of a PNG without interlacing, read one after the other from its
// file; a row above the last two read starts the reading again from the top.
class PngRowReader {
public:
    explicit PngRowReader(const std::vector<std::uint8_t>& file) : file_(file) {}
    ~PngRowReader() { Stop(); }

    bool Read(int y, std::uint8_t* out)
    {
        for (int k = 0; k < 2; ++k) {
            if (kept_[k] == y) {
                std::memcpy(out, keep_[k].data(), keep_[k].size());
                return true;
            }
        }
        if ((y < next_ || !png_) && !Start()) return false;
        if (setjmp(png_jmpbuf(png_))) {
            Stop();
            return false;
        }
        while (next_ <= y) {
            const int slot = next_ % 2;
            png_read_row(png_, keep_[slot].data(), nullptr);
            kept_[slot] = next_++;
        }
        std::memcpy(out, keep_[y % 2].data(), keep_[y % 2].size());
        return true;
    }

private:
    bool Start()
    {
        Stop();
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!info_) return false;
        if (setjmp(png_jmpbuf(png_))) {
            Stop();
            return false;
        }
        reader_ = MemReader{file_.data(), file_.size(), 0};
        png_set_read_fn(png_, &reader_, ReadFromMemory);
        Pixels header;
        ReadPngHeader(png_, info_, file_.size(), header);
        if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) png_error(png_, "interlaced");
        for (auto& row : keep_) row.assign(static_cast<std::size_t>(header.width) * 4, 0);
        kept_[0] = kept_[1] = -1;
        next_ = 0;
        return true;
    }

    void Stop()
    {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        png_ = nullptr;
        info_ = nullptr;
    }

    const std::vector<std::uint8_t>& file_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    MemReader reader_{nullptr, 0, 0};
    int next_ = 0;
    std::vector<std::uint8_t> keep_[2];
    int kept_[2] = {-1, -1};
};

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The chunks of a PNG after its signature: each inside the file with its
// checksum right, IHDR first, image data, IEND last. A file damaged anywhere
// fails here, as it would when decoded.
bool PngChunksIntact(const std::uint8_t* data, std::size_t size)
{
    std::size_t pos = 8;
    bool first = true, imageData = false;
    while (size - pos >= 12) {
        const std::uint32_t length = BigEndian32(data + pos);
        const std::uint8_t* type = data + pos + 4;
        if (length > 0x7FFFFFFFu || length > size - pos - 12) return false;
        if (first && std::memcmp(type, "IHDR", 4) != 0) return false;
        const uLong crc = crc32(0L, type, static_cast<uInt>(length) + 4);
        if (crc != BigEndian32(data + pos + 8 + length)) return false;
        if (std::memcmp(type, "IDAT", 4) == 0) imageData = true;
        if (std::memcmp(type, "IEND", 4) == 0) return imageData;
        pos += 12 + static_cast<std::size_t>(length);
        first = false;
    }
    return false;
}

// TGA: colour-mapped (1), true-colour (2) and grey (3) pictures, plain or
// run-length encoded (9, 10, 11). As the common readers do: 15- and 16-bit
// colours are RGB without alpha, 16-bit grey is grey and alpha, 8-bit
// true-colour is grey, an index beyond the colour map takes entry 0, and the
// right-to-left flag is ignored. A file that ends before its last pixel is
// refused.
class TgaReader {
public:
    TgaReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    bool Decode(Pixels& out)
    {
        if (end_ - p_ < 18) return false;
        const std::uint8_t* h = p_;
        const int idLength = h[0], mapType = h[1], type = h[2];
        const int mapFirst = h[3] | h[4] << 8, mapLength = h[5] | h[6] << 8, mapBits = h[7];
        const int w = h[12] | h[13] << 8, ht = h[14] | h[15] << 8, bits = h[16];
        const bool topDown = (h[17] & 0x20) != 0;
        p_ += 18;
        const bool rle = type >= 8;
        const int base = rle ? type - 8 : type;
        indexed_ = mapType == 1;
        if (mapType > 1 || (indexed_ ? base != 1 : base != 2 && base != 3)) return false;
        if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
        if (indexed_ && ((bits != 8 && bits != 16) || mapLength == 0)) return false;
        if (indexed_ && mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        if (!PlausibleSize(w, ht)) return false;
        const int colourBits = indexed_ ? mapBits : bits;
        rgb16_ = colourBits == 15 || (colourBits == 16 && !(base == 3 && !indexed_));
        comps_ = colourBits == 8 ? 1 : colourBits == 16 && !rgb16_ ? 2 : colourBits <= 24 ? 3 : 4;
        pixelBytes_ = (bits + 7) / 8;
        // The colour map follows the identification field, after mapFirst
        // bytes that the reader skips.
        if (!Skip(static_cast<std::size_t>(idLength))) return false;
        if (indexed_) {
            if (!Skip(static_cast<std::size_t>(mapFirst))) return false;
            palette_.resize(static_cast<std::size_t>(mapLength) * 4);
            const int entryBytes = (mapBits + 7) / 8;
            for (int i = 0; i < mapLength; ++i)
                if (!ReadColour(palette_.data() + static_cast<std::size_t>(i) * 4, entryBytes, comps_)) return false;
            paletteLength_ = mapLength;
        }
        // What the rest of the file can hold: every pixel stored, or at most
        // 128 pixels for each packet of a header byte and one pixel.
        const std::uint64_t pixels = static_cast<std::uint64_t>(w) * ht;
        const std::uint64_t rest = static_cast<std::uint64_t>(end_ - p_);
        if (rle ? pixels > 128 * (rest / (1 + pixelBytes_)) : pixels * pixelBytes_ > rest) return false;

        out.width = w;
        out.height = ht;
        out.rgba.assign(pixels * 4, 0);
        std::uint8_t pixel[4] = {0, 0, 0, 255};
        int run = 0;
        bool repeating = false;
        for (int y = 0; y < ht; ++y) {
            std::uint8_t* row = out.rgba.data() + static_cast<std::size_t>(topDown ? y : ht - 1 - y) * w * 4;
            for (int x = 0; x < w; ++x) {
                bool read = true;
                if (rle) {
                    if (run == 0) {
                        if (p_ == end_) return false;
                        const int packet = *p_++;
                        run = 1 + (packet & 127);
                        repeating = (packet & 128) != 0;
                    } else {
                        read = !repeating;
                    }
                    --run;
                }
                if (read && !ReadPixel(pixel)) return false;
                std::memcpy(row + static_cast<std::size_t>(x) * 4, pixel, 4);
            }
        }
        out.hasAlphaChannel = comps_ == 2 || comps_ == 4;
        return true;
    }

private:
    bool Skip(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p_) < n) return false;
        p_ += n;
        return true;
    }

    // One stored colour of `bytes` bytes as RGBA: grey, grey and alpha,
    // 5-5-5 RGB, BGR or BGRA.
    bool ReadColour(std::uint8_t* rgba, int bytes, int comps)
    {
        if (end_ - p_ < bytes) return false;
        const std::uint8_t* s = p_;
        p_ += bytes;
        if (bytes == 2 && comps == 3) {
            const int v = s[0] | s[1] << 8;
            rgba[0] = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
            rgba[1] = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
            rgba[2] = static_cast<std::uint8_t>((v & 31) * 255 / 31);
            rgba[3] = 255;
        } else if (comps <= 2) {
            rgba[0] = rgba[1] = rgba[2] = s[0];
            rgba[3] = comps == 2 ? s[1] : 255;
        } else {
            rgba[0] = s[2];
            rgba[1] = s[1];
            rgba[2] = s[0];
            rgba[3] = comps == 4 ? s[3] : 255;
        }
        return true;
    }

    bool ReadPixel(std::uint8_t* rgba)
    {
        if (!indexed_) return ReadColour(rgba, pixelBytes_, comps_);
        if (end_ - p_ < pixelBytes_) return false;
        int index = pixelBytes_ == 1 ? p_[0] : p_[0] | p_[1] << 8;
        p_ += pixelBytes_;
        if (index >= paletteLength_) index = 0;
        std::memcpy(rgba, palette_.data() + static_cast<std::size_t>(index) * 4, 4);
        return true;
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool indexed_ = false;
    bool rgb16_ = false;
    int comps_ = 0;
    int pixelBytes_ = 0;
    std::vector<std::uint8_t> palette_;
    int paletteLength_ = 0;
};

bool DecodeTga(const std::uint8_t* data, std::size_t size, Pixels& out)
{
    Pixels result;
    if (!TgaReader(data, size).Decode(result)) return false;
    out = std::move(result);
    return true;
}

} // namespace

bool DecodeImage(const void* data, std::size_t size, Pixels& out)
{
    if (!data || size < 8) return false;
    auto* bytes = static_cast<const std::uint8_t*>(data);
    if (png_sig_cmp(bytes, 0, 8) == 0) return DecodePng(bytes, size, out);
    return DecodeTga(bytes, size, out);
}

struct PendingPng {
    std::mutex mutex;
    std::atomic<bool> done{false};
    std::vector<std::uint8_t> file; // released once decoded
    std::unique_ptr<PngRowReader> rows;
    bool failed = false; // reading rows failed: the rest are transparent
};

bool DecodeLater(const void* data, std::size_t size, Pixels& out)
{
    if (!data || size < 8) return false;
    auto* bytes = static_cast<const std::uint8_t*>(data);
    if (png_sig_cmp(bytes, 0, 8) != 0) return DecodeTga(bytes, size, out);
    Pixels header;
    if (!PngChunksIntact(bytes, size) || !DecodePng(bytes, size, header, true)) return false;
    header.pending = std::make_shared<PendingPng>();
    header.pending->file.assign(bytes, bytes + size);
    out = std::move(header);
    return true;
}

bool DecodeLargeLater(const void* data, std::size_t size, Pixels& out)
{
    const std::uint64_t large = GetCore().largePictureBytes;
    auto* bytes = static_cast<const std::uint8_t*>(data);
    if (data && size >= 33 && png_sig_cmp(bytes, 0, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0 &&
        bytes[28] == 0 && std::uint64_t{BigEndian32(bytes + 16)} * BigEndian32(bytes + 20) * 4 >= large)
        return DecodeLater(data, size, out);
    return DecodeImage(data, size, out);
}

void EnsureDecoded(const Pixels& pixels)
{
    PendingPng* pending = pixels.pending.get();
    if (!pending || pending->done.load(std::memory_order_acquire)) return;
    std::lock_guard lock(pending->mutex);
    if (pending->done.load(std::memory_order_relaxed)) return;
    Pixels decoded;
    if (!DecodePng(pending->file.data(), pending->file.size(), decoded) || decoded.width != pixels.width ||
        decoded.height != pixels.height) {
        Diagnostic("A picture of " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                   " does not decode; it stays transparent.");
        decoded.rgba.assign(static_cast<std::size_t>(pixels.width) * pixels.height * 4, 0);
    }
    // Only this decoding writes the pixels of a pending picture, once, before
    // anyone reads them (they wait here or see done).
    const_cast<Pixels&>(pixels).rgba = std::move(decoded.rgba);
    pending->rows.reset();
    std::vector<std::uint8_t>().swap(pending->file);
    pending->done.store(true, std::memory_order_release);
}

void DecodeRows(const Pixels& pixels, int first, int count, std::uint8_t* out)
{
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    PendingPng* pending = pixels.pending.get();
    if (!pending || pending->done.load(std::memory_order_acquire)) {
        if (!pixels.rgba.empty()) std::memcpy(out, pixels.rgba.data() + first * rowBytes, count * rowBytes);
        return;
    }
    std::lock_guard lock(pending->mutex);
    if (pending->done.load(std::memory_order_relaxed)) {
        std::memcpy(out, pixels.rgba.data() + first * rowBytes, count * rowBytes);
        return;
    }
    if (!pending->rows) pending->rows = std::make_unique<PngRowReader>(pending->file);
    for (int y = first; y < first + count; ++y) {
        std::uint8_t* row = out + (y - first) * rowBytes;
        if (pending->failed || !pending->rows->Read(y, row)) {
            if (!pending->failed)
                Diagnostic("A picture of " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                           " does not decode past row " + std::to_string(y) + "; the rest stays transparent.");
            pending->failed = true;
            std::memset(row, 0, rowBytes);
        }
    }
}

bool EncodePng(const std::string& hostPath, const std::uint8_t* rgba, int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    std::vector<png_const_bytep> rows(height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) rows[y] = rgba + static_cast<std::size_t>(y) * width * 4;
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

} // namespace kit::detail

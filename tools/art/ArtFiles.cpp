// Writing the art's files: PNG through libpng, TGA and text, each or the program ends.
#include "ArtFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <png.h>

namespace art {

// Runs on the threads that PngWriter starts, so it works only on its own arguments and local
// state. A failure ends the whole program.
void WritePng(const fs::path& path, const Picture& p)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "tavrin_artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this has to come before the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "tavrin_artgen: PNG error on %s\n", path.c_str());
        std::exit(1);
    }
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, p.Width(), p.Height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.Height(); ++y) {
        // The row is handed over as it lies in memory, so Rgba must be four bytes in the order r,
        // g, b, a without padding.
        png_write_row(png, reinterpret_cast<png_const_bytep>(&p.Pixels()[static_cast<std::size_t>(y) * p.Width()]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteTga(const fs::path& path, const Picture& p)
{
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;
    // Sizes are stored low byte first: a width of 300, 0x012C, becomes 2C 01.
    bytes[12] = static_cast<std::uint8_t>(p.Width() & 0xFF);
    bytes[13] = static_cast<std::uint8_t>(p.Width() >> 8);
    bytes[14] = static_cast<std::uint8_t>(p.Height() & 0xFF);
    bytes[15] = static_cast<std::uint8_t>(p.Height() >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // 8 alpha bits, origin top left
    // TGA keeps blue first, unlike the order PNG takes.
    for (const Rgba& c : p.Pixels()) {
        bytes.push_back(c.b);
        bytes.push_back(c.g);
        bytes.push_back(c.r);
        bytes.push_back(c.a);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "tavrin_artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "tavrin_artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Its queue has no lock, so calls must come from one thread.
PngWriter gPngWriter;

// For id 100001, data3 gives png/100001.png and data1 gives png/100001-data1.png, so one id can be
// used in several libraries. The entry is listed at once, while the file may still be waiting to
// be encoded.
void SavePng(Context& c, const std::string& library, int id, Picture p)
{
    std::string name = "png/" + std::to_string(id) + (library == "data3" ? "" : "-" + library) + ".png";
    gPngWriter.Write(c.out / name, std::move(p));
    c.lists.Add(library, "PNG", id, name);
}

} // namespace art

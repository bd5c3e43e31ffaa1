// ppm_to_png: converts the sample host's binary PPM pictures (P6, maxval 255)
// into PNG files with libpng. A native tool of the build machine: the demo runs
// under Wine, and Debian has no MinGW build of libpng.
//
//   ppm_to_png IN.ppm OUT.png [IN.ppm OUT.png ...]
//
//   g++ -O2 -std=c++17 demo/pictures/ppm_to_png.cpp -lpng -o ppm_to_png      (or clang++)
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Image {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool readToken(FILE* file, std::string& token)
{
    token.clear();
    int c = std::fgetc(file);
    while (c != EOF) {
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = std::fgetc(file);
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!token.empty())
                return true;
        } else {
            token += static_cast<char>(c);
        }
        c = std::fgetc(file);
    }
    return !token.empty();
}

std::string readPpm(const char* path, Image& image)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return "cannot open";
    std::string magic, width, height, maxval;
    std::string problem;
    if (!readToken(file, magic) || magic != "P6" || !readToken(file, width) || !readToken(file, height) ||
        !readToken(file, maxval) || maxval != "255") {
        problem = "not a binary PPM with maxval 255";
    } else {
        image.width = static_cast<unsigned>(std::stoul(width));
        image.height = static_cast<unsigned>(std::stoul(height));
        image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
        if (image.width == 0 || image.height == 0 ||
            std::fread(image.rgb.data(), 1, image.rgb.size(), file) != image.rgb.size())
            problem = "truncated pixel data";
    }
    std::fclose(file);
    return problem;
}

std::string writePng(const char* path, const Image& image)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return "cannot create";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return "libpng could not start";
    }
    // libpng reports its errors by longjmp.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "libpng failed to write";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The bytes are the eye windows' own, which a GDI host draws as sRGB.
    png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (unsigned y = 0; y < image.height; ++y)
        png_write_row(png, &image.rgb[static_cast<size_t>(y) * image.width * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? "" : "cannot finish";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: ppm_to_png IN.ppm OUT.png [IN.ppm OUT.png ...]\n");
        return 2;
    }
    int failures = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        Image image;
        std::string problem = readPpm(argv[i], image);
        if (problem.empty())
            problem = writePng(argv[i + 1], image);
        if (!problem.empty()) {
            std::fprintf(stderr, "ppm_to_png: %s: %s\n", problem == "cannot create" ? argv[i + 1] : argv[i],
                         problem.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

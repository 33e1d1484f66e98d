// Draws the program's icon and writes it as a Windows .ico file: MakeIcon OUTPUT.ico
// A sheet of listing lines with a folded corner over a blue tile, at 16, 32 and 48
// pixels, each a 32-bit image with its transparency. The drawing is shapes in a unit
// square, sampled 4 × 4 times a pixel.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TColour {
    double r, g, b, a;
};

// The colour of the drawing at a point of the unit square (y downwards).
TColour At(double x, double y)
{
    const auto inRoundRect = [](double x, double y, double l, double t, double r, double b, double radius) {
        const double cx = std::clamp(x, l + radius, r - radius);
        const double cy = std::clamp(y, t + radius, b - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= l && x <= r && y >= t && y <= b;
    };
    // The sheet, with its top right corner folded.
    const double sl = 0.22, st = 0.08, sr = 0.86, sb = 0.92, fold = 0.18;
    const bool inSheet = x >= sl && x <= sr && y >= st && y <= sb && (x - (sr - fold)) <= (y - st);
    if (inSheet) {
        const bool edge = x < sl + 0.035 || x > sr - 0.035 || y < st + 0.035 || y > sb - 0.035 ||
                          std::abs((x - (sr - fold)) - (y - st)) < 0.035;
        if (edge) return {0.25, 0.25, 0.30, 1};
        if (x > sr - fold && y < st + fold && (x - (sr - fold)) > (y - st) - 0.07) return {0.80, 0.80, 0.84, 1};
        // Lines of text, indented as nested tables are.
        static const double lines[][2] = {{0.30, 0.62}, {0.36, 0.74}, {0.36, 0.70}, {0.42, 0.76}, {0.36, 0.66}};
        for (int i = 0; i < 5; ++i) {
            const double top = 0.30 + i * 0.12;
            if (y >= top && y <= top + 0.06 && x >= lines[i][0] && x <= lines[i][1])
                return i % 2 == 0 ? TColour{0.10, 0.30, 0.70, 1} : TColour{0.20, 0.20, 0.22, 1};
        }
        return {0.98, 0.98, 0.96, 1};
    }
    // The tile behind it.
    if (inRoundRect(x, y, 0.04, 0.20, 0.70, 0.96, 0.12)) return {0.16, 0.45, 0.80, 1};
    return {0, 0, 0, 0};
}

void Put16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One image as the .ico file holds it: a bitmap header, the pixels bottom row first as
// BGRA, then the 1-bit mask of the transparent pixels.
std::string Image(int size)
{
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2)); // colour and mask
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    std::vector<bool> clear;
    constexpr int kSamples = 4;
    for (int row = size - 1; row >= 0; --row)
        for (int column = 0; column < size; ++column) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const TColour c = At((column + (sx + 0.5) / kSamples) / size, (row + (sy + 0.5) / kSamples) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const auto byte = [&](double premultiplied) {
                return static_cast<char>(a > 0 ? std::lround(255 * premultiplied / a) : 0);
            };
            out.push_back(byte(b));
            out.push_back(byte(g));
            out.push_back(byte(r));
            out.push_back(static_cast<char>(std::lround(255 * a / (kSamples * kSamples))));
            clear.push_back(a == 0);
        }
    const int stride = ((size + 31) / 32) * 4;
    for (int row = 0; row < size; ++row) {
        std::string bits(static_cast<std::size_t>(stride), '\0');
        for (int column = 0; column < size; ++column)
            if (clear[static_cast<std::size_t>(row * size + column)])
                bits[static_cast<std::size_t>(column / 8)] |= static_cast<char>(0x80 >> (column % 8));
        out += bits;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    const int sizes[] = {48, 32, 16};
    std::vector<std::string> images;
    for (const int size : sizes) images.push_back(Image(size));
    std::string file;
    Put16(file, 0);
    Put16(file, 1); // an icon
    Put16(file, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<char>(sizes[i]));
        file.push_back(static_cast<char>(sizes[i]));
        file.push_back(0); // no palette
        file.push_back(0);
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) file += image;
    std::ofstream out(argv[1], std::ios::binary);
    out << file;
    return out ? 0 : 1;
}

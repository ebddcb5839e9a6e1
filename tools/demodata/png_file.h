#pragma once
// RGBA pictures in memory and their PNG files. The writer sets no time or
// text chunk, so the same pixels always give the same bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demodata {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row by row, four bytes a pixel

    Picture() = default;
    Picture(int width, int height) : width(width), height(height), pixels(static_cast<size_t>(width) * height * 4, 0) {}
    void set(int x, int y, Rgba colour);
    Rgba get(int x, int y) const;
    void fill(int x, int y, int w, int h, Rgba colour);
    // Copies `source` with its top-left corner at (x, y).
    void paste(const Picture& source, int x, int y);
};

bool writePng(const std::string& path, const Picture& picture);
std::optional<Picture> readPng(const std::string& path);

}  // namespace demodata

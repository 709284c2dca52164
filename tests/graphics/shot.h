// Runs a program listing through the interpreter's entry (headless, with an
// emulated display size) and reads back its --screenshot PNG.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "support/run.h"

struct Shot {
    RunResult result;
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y) * w + x] : 0xDEAD; }
    // Pixels of one colour in a rectangle [x0, x1) x [y0, y1).
    int count(uint32_t rgb, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == rgb;
        return n;
    }
    // Bounding box of the pixels of one colour: left, top, right, bottom (inclusive).
    std::array<int, 4> box(uint32_t rgb) const {
        std::array<int, 4> b{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) == rgb) {
                    b[0] = std::min(b[0], x);
                    b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x);
                    b[3] = std::max(b[3], y);
                }
        return b;
    }
};

inline bool readpng(const std::string& path, Shot& s) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) return false;
    s.w = int(image.width);
    s.h = int(image.height);
    s.px.resize(size_t(s.w) * s.h);
    for (size_t i = 0; i < s.px.size(); ++i) s.px[i] = uint32_t(buf[3 * i]) << 16 | buf[3 * i + 1] << 8 | buf[3 * i + 2];
    return true;
}

// The listing's statements, with the header lines given first.
inline Shot runshot(const std::string& listing, const std::string& display = "1024x768",
                    const std::vector<std::string>& more = {}) {
    Shot s;
    wkvimage::Image image;
    std::string err;
    if (!wkvasm::assembleimage(listing, image, err)) {
        ADD_FAILURE() << err << "\n" << listing;
        return s;
    }
    std::string path = scratchdir() + "/shot.png";
    std::filesystem::remove(path);
    std::vector<std::string> options = {"--display", display, "--screenshot", path};
    options.insert(options.end(), more.begin(), more.end());
    s.result = runimageargs(image, options);
    readpng(path, s);
    return s;
}

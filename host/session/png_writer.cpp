/*
 * Writes palette pictures as PNG through libpng's simplified API. Each writer builds a PngPicture,
 * which keeps the image header and the colour map together for the length of the call, and returns
 * an empty text or the reason for failure. write_new_picture_png adds the creation of the file and
 * removes it again if anything fails later.
 */
#include "png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "rounding.h"

namespace vx {

namespace {

// The picture at its own size as an 8-bit palette picture for libpng.
struct PngPicture {
    png_image image{};
    std::array<std::uint8_t, 256 * 3> colour_map{};
};

PngPicture png_picture(const IndexedPicture& picture) {
    PngPicture p;
    for (int i = 0; i < 256; ++i) {
        // Six-bit components are widened here: 63 gives 255, and 32 gives 129.5, rounded to 130.
        const Rgb6& c = (*picture.palette)[static_cast<std::size_t>(i)];
        const std::size_t at = 3 * static_cast<std::size_t>(i);
        p.colour_map[at] = component_8bit(c.r);
        p.colour_map[at + 1] = component_8bit(c.g);
        p.colour_map[at + 2] = component_8bit(c.b);
    }
    p.image.version = PNG_IMAGE_VERSION;
    p.image.width = static_cast<png_uint_32>(picture.width);
    p.image.height = static_cast<png_uint_32>(picture.height);
    // With this format libpng reads each pixel as a one-byte index and each map entry as three
    // bytes, red first, which is why colour_map holds 256 * 3.
    p.image.format = PNG_FORMAT_RGB_COLORMAP;
    p.image.colormap_entries = 256;
    return p;
}

// The message lives inside the image structure, so it is copied before the image is released.
std::string png_failure(const std::string& path, PngPicture& p) {
    std::string message = path + ": " + p.image.message;
    png_image_free(&p.image);
    return message;
}

}  // namespace

std::string write_picture_png(const std::string& path, const IndexedPicture& picture) {
    PngPicture p = png_picture(picture);
    // The row stride equals the width, so rows must follow each other without padding.
    if (!png_image_write_to_file(&p.image, path.c_str(), 0, picture.pixels, picture.width, p.colour_map.data()))
        return png_failure(path, p);
    return {};
}

std::string write_picture_png(std::FILE* file, const std::string& path, const IndexedPicture& picture) {
    PngPicture p = png_picture(picture);
    if (!png_image_write_to_stdio(&p.image, file, 0, picture.pixels, picture.width, p.colour_map.data()))
        return png_failure(path, p);
    return {};
}

std::string write_new_picture_png(const std::string& path, const IndexedPicture& picture, bool& exists) {
    // Created afresh or not at all: an existing name, a link included (even
    // one to nothing), is left alone and never written through.
    exists = false;
    platform::Failure failure;
    platform::File created =
        platform::open_file(path, platform::Open::write | platform::Open::create | platform::Open::exclusive, failure);
    if (!created.is_open()) {
        // Set for this one cause only, so a caller can tell a taken name from other failures.
        exists = failure.fault == platform::Fault::exists;
        return path + ": " + failure.text;
    }
    platform::Failure ignored;
    FILE* file = created.to_stream("wb");
    if (!file) {
        // The text is made before close and remove_file, which could change errno.
        std::string message = path + ": " + std::strerror(errno);
        created.close();
        platform::remove_file(path, ignored);
        return message;
    }
    std::string message = write_picture_png(file, path, picture);
    // Closed whether or not the write succeeded, and before any removal, because some systems
    // refuse to delete an open file. A libpng message takes precedence over a close error.
    const bool closed = std::fclose(file) == 0;
    if (message.empty() && closed) return {};
    if (message.empty()) message = path + ": " + std::strerror(errno);
    // Exclusive creation means the file removed is the one made above, not one that was there
    // before.
    platform::remove_file(path, ignored);
    return message;
}

}  // namespace vx

// Draws the game's icon: an enemy fighter of the combat view, its shaded
// wings and blue exhaust fan line by line in the combat palette, on a dark
// rounded square. Writes
//   FOLDER/hicolor/NxN/apps/vx.png       for every size N given,
//   FOLDER/hicolor/scalable/apps/vx.svg  the same lines as vector paths,
//   SOURCE                               the window's picture (host/window/window_icon.h).
// Every picture is laid out in a 256 x 256 design square; the PNGs are
// anti-aliased with 8 x 8 samples a pixel, each showing the last line drawn
// over it as the combat view would.
//
// usage: make_icon FOLDER SOURCE SIZE...
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "craft_pictures.h"
#include "png_writer.h"
#include "rounding.h"
#include "window_icon.h"

namespace {

namespace fs = std::filesystem;

struct Point {
    double x, y;
};

struct Colour {
    std::uint8_t r, g, b;
};

// A line of the picture in design units, in the colour of its palette entry.
struct Line {
    Point a, b;
    Colour colour;
};

Colour palette_colour(float entry) {
    const vx::Rgb6& c = vx::combat_palette[static_cast<std::size_t>(vx::round_clamped(entry, 0, 15))];
    return {vx::component_8bit(c.r), vx::component_8bit(c.g), vx::component_8bit(c.b)};
}

// The layout in design units.
constexpr double design = 256;
constexpr double square_inset = 8;
constexpr double square_radius = 40;
constexpr double rim_width = 6;
constexpr double thinnest_rim = 1;  // pixels, so that small icons keep it
constexpr int samples = 8;  // per pixel and axis

// The fighter as the combat view draws it climbing at its full speed, half
// its size a frame: nose up, exhaust below. One pixel of the combat view is
// `fighter_scale` design units, and so is the width of a line.
constexpr float fighter_size = 48;
constexpr double fighter_scale = 2.25;

// The square: black, the combat background, framed in the cockpit's dark blue.
const Colour background = palette_colour(0);
const Colour rim = palette_colour(14);

// The fighter's lines in drawing order, centred in the design square.
std::vector<Line> fighter_lines() {
    std::vector<Line> lines;
    const auto add = [&](float x1, float y1, float x2, float y2, float c) {
        lines.push_back({{x1, y1}, {x2, y2}, palette_colour(c)});
    };
    const float vy = -fighter_size / 2;
    vx::exhaust_lines(0, 0, 0, vy, fighter_size, 0, add);
    vx::craft_body_lines(0, 0, 0, vy, fighter_size, false, add);

    double left = 0, right = 0, top = 0, bottom = 0;
    for (const Line& l : lines)
        for (const Point& p : {l.a, l.b}) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    const Point middle{(left + right) / 2, (top + bottom) / 2};
    const auto place = [&](Point p) {
        return Point{design / 2 + (p.x - middle.x) * fighter_scale, design / 2 + (p.y - middle.y) * fighter_scale};
    };
    for (Line& l : lines) {
        l.a = place(l.a);
        l.b = place(l.b);
    }
    return lines;
}

double distance_to(const Line& l, Point p) {
    const double dx = l.b.x - l.a.x, dy = l.b.y - l.a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - l.a.x) * dx + (p.y - l.a.y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (l.a.x + t * dx), p.y - (l.a.y + t * dy));
}

// Inside the rounded square whose edges lie `inset` in from the design
// square's, with corners of radius `radius`.
bool inside_square(Point p, double inset, double radius) {
    const double straight = design / 2 - inset - radius;
    const double qx = std::max(std::abs(p.x - design / 2) - straight, 0.0);
    const double qy = std::max(std::abs(p.y - design / 2) - straight, 0.0);
    return qx * qx + qy * qy <= radius * radius;
}

// The colour at design point p: the last of `lines` over it, else the rim
// or the square; false outside the square. `unit` is the design units of a
// pixel.
bool colour_at(const std::vector<const Line*>& lines, Point p, double unit, Colour& colour) {
    if (!inside_square(p, square_inset, square_radius)) return false;
    for (std::size_t k = lines.size(); k-- > 0;)
        if (distance_to(*lines[k], p) <= fighter_scale / 2) {
            colour = lines[k]->colour;
            return true;
        }
    const double rim_w = std::max(rim_width, thinnest_rim * unit);
    colour = inside_square(p, square_inset + rim_w, square_radius - rim_w) ? background : rim;
    return true;
}

// The lines that may cover some point of the square from (x1, y1) to
// (x2, y2), in drawing order.
std::vector<const Line*> lines_near(const std::vector<Line>& lines, double x1, double y1, double x2, double y2) {
    std::vector<const Line*> near;
    const double reach = fighter_scale / 2;
    for (const Line& l : lines)
        if (std::min(l.a.x, l.b.x) - reach <= x2 && std::max(l.a.x, l.b.x) + reach >= x1 &&
            std::min(l.a.y, l.b.y) - reach <= y2 && std::max(l.a.y, l.b.y) + reach >= y1)
            near.push_back(&l);
    return near;
}

// RGBA pixels, straight alpha, row by row.
std::vector<std::uint8_t> draw_icon(const std::vector<Line>& lines, int size) {
    const double unit = design / size;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::vector<const Line*> near = lines_near(lines, x * unit, y * unit, (x + 1) * unit, (y + 1) * unit);
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Point p{(x + (sx + 0.5) / samples) * unit, (y + (sy + 0.5) / samples) * unit};
                    Colour c{};
                    if (!colour_at(near, p, unit, c)) continue;
                    ++covered;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            if (covered == 0) continue;  // transparent black
            std::uint8_t* out =
                &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
                        4];
            out[0] = static_cast<std::uint8_t>(vx::round_clamped(static_cast<double>(r) / covered, 0, 255));
            out[1] = static_cast<std::uint8_t>(vx::round_clamped(static_cast<double>(g) / covered, 0, 255));
            out[2] = static_cast<std::uint8_t>(vx::round_clamped(static_cast<double>(b) / covered, 0, 255));
            out[3] = static_cast<std::uint8_t>(vx::round_clamped(255.0 * covered / (samples * samples), 0, 255));
        }
    return pixels;
}

std::string hex(const Colour& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string svg_icon(const std::vector<Line>& lines) {
    const double side = design - 2 * square_inset;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <rect x=\"" << square_inset << "\" y=\"" << square_inset << "\" width=\"" << side << "\" height=\""
        << side << "\" rx=\"" << square_radius << "\" fill=\"" << hex(background) << "\"/>\n"
        << "  <rect x=\"" << square_inset + rim_width / 2 << "\" y=\"" << square_inset + rim_width / 2 << "\" width=\""
        << side - rim_width << "\" height=\"" << side - rim_width << "\" rx=\"" << square_radius - rim_width / 2
        << "\" fill=\"none\" stroke=\"" << hex(rim) << "\" stroke-width=\"" << rim_width << "\"/>\n"
        << "  <g fill=\"none\" stroke-width=\"" << fighter_scale << "\" stroke-linecap=\"round\">\n";
    for (const Line& l : lines)
        svg << "    <path d=\"M" << l.a.x << " " << l.a.y << "L" << l.b.x << " " << l.b.y << "\" stroke=\""
            << hex(l.colour) << "\"/>\n";
    svg << "  </g>\n</svg>\n";
    return svg.str();
}

std::string window_icon_source(const std::vector<std::uint8_t>& rgba) {
    std::ostringstream text;
    text << "// Made by make_icon: the game's icon for the window.\n#include \"window_icon.h\"\n\nnamespace vx {\n\n"
         << "const std::uint32_t window_icon_argb[64 * 64] = {\n";
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        const std::uint32_t argb = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
                                   static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        char word[16];
        std::snprintf(word, sizeof word, "0x%08x,", static_cast<unsigned>(argb));
        text << (i % 8 == 0 ? "    " : " ") << word << (i % 8 == 7 ? "\n" : "");
    }
    text << "};\n\n}  // namespace vx\n";
    return text.str();
}

std::string png_bytes(const std::vector<std::uint8_t>& rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), 0, nullptr)) return {};
    std::string bytes(length, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, rgba.data(), 0, nullptr)) return {};
    bytes.resize(length);
    return bytes;
}

// Writes the file whole through a temporary one beside it, so that an
// interrupted build leaves no half file that looks up to date.
bool write_file(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << bytes;
        if (!file.flush()) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", temporary.c_str());
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icon FOLDER SOURCE SIZE...\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "hicolor";
    const std::vector<Line> lines = fighter_lines();
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        const std::string_view given = argv[i];
        const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), size);
        if (error != std::errc() || end != given.data() + given.size() || size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icon: not a size from 16 to 1024: %s\n", argv[i]);
            return 2;
        }
        const std::string bytes = png_bytes(draw_icon(lines, size), size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (bytes.empty()) {
            std::fprintf(stderr, "make_icon: cannot encode the %s picture\n", name.c_str());
            return 1;
        }
        if (!write_file(folder / name / "apps/vx.png", bytes)) return 1;
    }
    if (!write_file(folder / "scalable/apps/vx.svg", svg_icon(lines))) return 1;
    if (!write_file(argv[2], window_icon_source(draw_icon(lines, vx::window_icon_size)))) return 1;
    return 0;
}

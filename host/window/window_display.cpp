#include "window_display.h"

#include <SDL.h>

#ifdef VX_SANITIZE
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "audio_mixer.h"
#include "overlay.h"
#include "png_writer.h"
#include "present.h"
#include "session_record.h"
#include "window_fit.h"
#include "window_frame.h"
#include "window_icon.h"
#include "window_input.h"

namespace vx {

namespace {

constexpr int audio_rate = 48000;
constexpr int audio_block = 512;
// Page Up and Page Down change the volume by this, and say so for a moment.
constexpr int volume_step = 10;
constexpr auto note_time = std::chrono::milliseconds(1500);

#ifdef VX_SANITIZE
// The leak check of a sanitizer build runs at exit, after the graphics driver
// that SDL's renderer loaded at run time (Mesa's *_dri.so) is unloaded again;
// a leak inside the driver then has no module that a suppression could name.
// Holding the driver loaded to the end keeps its name in the report.
void keep_graphics_drivers_loaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

void audio_callback(void* mixer, Uint8* stream, int bytes) {
    static_cast<AudioMixer*>(mixer)->render(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

// Whether the renderer's OpenGL is drawn by the CPU (Mesa's llvmpipe or
// softpipe, as on a machine without a GPU or its drivers).
bool drawn_by_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned gl_renderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
           text.find("Software Rasterizer") != std::string::npos;
}

// The renderer that costs the machine least for the same pixels: the
// accelerated one where a GPU draws; where OpenGL is itself drawn by the CPU,
// SDL's software renderer on the window system's own framebuffer, which
// takes a tenth of the CPU time. SDL_RENDER_DRIVER, when set, decides.
SDL_Renderer* create_renderer(SDL_Window* window, bool vsync) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    const char* asked = SDL_getenv("SDL_RENDER_DRIVER");
    if (!renderer || (asked && *asked) || !drawn_by_cpu(renderer)) return renderer;
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
}

// The game's icon, for the desktop's task bar and window list.
void set_window_icon(SDL_Window* window) {
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(window_icon_argb), window_icon_size,
                                           window_icon_size, 32, window_icon_size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// A streaming texture of this size with nearest sampling, null when the
// renderer cannot make one.
SDL_Texture* streaming_texture(SDL_Renderer* renderer, int width, int height) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

}  // namespace

WindowDisplay::WindowDisplay(const WindowOptions& options) : options_(options), volume_(options.volume) {
    // The window's class and application id, by which the desktop ties it to
    // the menu entry and its icon (unless the user's environment names one).
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "vx", 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vx", 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "VX");
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
    // Without a display SDL falls back on drivers that show nothing, and the
    // game would run unseen; they serve only when SDL_VIDEODRIVER asks.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (unseen && !(asked && *asked)) {
        SDL_Quit();
        throw std::runtime_error(
            "cannot start the display: no display was found (DISPLAY and WAYLAND_DISPLAY name none that can be "
            "reached)");
    }
    // The usable bounds of every display, the first display's first: a saved
    // size and place are held to what the displays there are now can show.
    std::vector<Rect> displays;
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0) displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    int scale = 1;
    if (options_.window_scale) scale = *options_.window_scale;
    else if (!displays.empty()) scale = default_window_scale(displays.front().w, displays.front().h);
    int width = scale * plane_width, height = scale * plane_height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options_.placement && !options_.window_scale) {
        const WindowStart start = fit_window(*options_.placement, displays);
        width = start.width;
        height = start.height;
        if (start.x && start.y) {
            x = *start.x;
            y = *start.y;
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("VX", x, y, width, height, flags);
    // Vsync, unless frames are to run as fast as they can.
    if (window_) renderer_ = create_renderer(window_, options_.fps > 0);
    if (!renderer_) {
        const std::string error = SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("cannot open the window: " + error);
    }
#ifdef VX_SANITIZE
    keep_graphics_drivers_loaded();
#endif
    SDL_RendererInfo info{};
    scaled_by_cpu_ = (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) ||
                     drawn_by_cpu(renderer_);
    SDL_SetWindowMinimumSize(window_, 320, 240);
    displays_ = displays;
    fit_frame();
    set_window_icon(window_);
    texture_low_ = streaming_texture(renderer_, 320, 200);
    texture_high_ = streaming_texture(renderer_, 640, 480);
    // Keys typed as text come only while text input is on. Where the system
    // has an on-screen keyboard, turning it on shows that keyboard, so there
    // the window host turns it on only while a name is entered.
    if (!SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
    if (options_.sound) open_audio();
}

WindowDisplay::~WindowDisplay() { release(); }

void WindowDisplay::release() {
    close_sound();
    for (SDL_Texture* t : {texture_low_, texture_high_, prescaled_, texture_hires_, window_texture_})
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

// --- the picture

void WindowDisplay::show(const Surface& surface, std::optional<PlanePoint> pointer) {
    if (picture_changed(surface, pointer)) present(surface, pointer);
}

bool WindowDisplay::picture_changed(const Surface& surface, std::optional<PlanePoint> pointer) const {
    if (needs_present_ || pointer != presented_.pointer || shown_overlay() != presented_.overlay) return true;
    if (surface.changes() == presented_.changes) return false;
    const std::size_t size = static_cast<std::size_t>(surface.width()) * static_cast<std::size_t>(surface.height());
    if (surface.mode() != presented_.mode || surface.palette() != presented_.palette ||
        presented_.pixels.size() != size || std::memcmp(surface.pixels(), presented_.pixels.data(), size) != 0)
        return true;
    // The hi-res picture may change where the surface's pixels stay the same.
    const SurfaceMirror* m = surface.mirror();
    if (!m) return !presented_.fine_pixels.empty();
    const std::size_t fine = static_cast<std::size_t>(m->width()) * static_cast<std::size_t>(m->height());
    return presented_.fine_pixels.size() != fine || std::memcmp(m->pixels(), presented_.fine_pixels.data(), fine) != 0;
}

void WindowDisplay::present(const Surface& surface, std::optional<PlanePoint> pointer) {
    draw_frame(surface, pointer);
    SDL_RenderPresent(renderer_);
    ++presents_;
    needs_present_ = false;
    presented_.changes = surface.changes();
    presented_.mode = surface.mode();
    presented_.width = surface.width();
    presented_.height = surface.height();
    presented_.pixels.assign(surface.pixels(),
                             surface.pixels() + static_cast<std::size_t>(surface.width()) * surface.height());
    presented_.fine_pixels.clear();
    presented_.fine_width = presented_.fine_height = 0;
    if (const SurfaceMirror* m = surface.mirror()) {
        presented_.fine_width = m->width();
        presented_.fine_height = m->height();
        presented_.fine_pixels.assign(m->pixels(), m->pixels() + static_cast<std::size_t>(m->width()) * m->height());
    }
    presented_.palette = surface.palette();
    presented_.pointer = pointer;
    presented_.overlay = shown_overlay();
}

IndexedPicture WindowDisplay::Presented::shown() const {
    if (!fine_pixels.empty()) return {fine_pixels.data(), fine_width, fine_height, &palette};
    return {pixels.data(), width, height, &palette};
}

WindowDisplay::Frame WindowDisplay::read_frame(const Surface& surface, std::optional<PlanePoint> pointer,
                                               bool two_steps) {
    draw_frame(surface, pointer, two_steps);
    Frame frame;
    SDL_GetRendererOutputSize(renderer_, &frame.width, &frame.height);
    frame.argb.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.argb.data(), frame.width * 4);
    return frame;
}

PictureLayout WindowDisplay::layout(const Surface& surface) const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const IndexedPicture picture = shown_picture(surface);
    return picture_layout(width, height, picture.width, picture.height, options_.integer_scaling);
}

HiresFactors WindowDisplay::hires_factors() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return vx::hires_factors(width, height);
}

void WindowDisplay::paint(const Surface& surface, const IndexedPicture& picture, std::optional<PlanePoint> pointer,
                          std::uint32_t* pixels, int pitch_pixels) const {
    paint_picture(surface, picture, pointer, shown_overlay(), pixels, pitch_pixels);
}

// Where the picture's place is a whole multiple of it: nearest-neighbour
// from the texture of its size, one pass. Where it is not and the CPU scales
// (the software renderer, or an OpenGL drawn by the CPU): the one pass of
// SharpBilinear into a texture of the window's size. Otherwise (a GPU, or
// asked for): nearest-neighbour to whole multiples into a target texture,
// then linear from there to the place.
void WindowDisplay::draw_frame(const Surface& surface, std::optional<PlanePoint> pointer, bool two_steps_always) {
    const IndexedPicture picture = shown_picture(surface);
    const PictureLayout l = layout(surface);
    if (l.linear && scaled_by_cpu_ && !two_steps_always && draw_in_one_pass(surface, picture, pointer, l)) {
        present_way_ = PresentWay::one_pass;
        return;
    }
    SDL_Texture* texture = surface.mode() == ScreenMode::low ? texture_low_ : texture_high_;
    if (surface.mirror()) {
        if (picture.width != texture_hires_width_ || picture.height != texture_hires_height_) {
            if (texture_hires_) SDL_DestroyTexture(texture_hires_);
            texture_hires_ = streaming_texture(renderer_, picture.width, picture.height);
            texture_hires_width_ = picture.width;
            texture_hires_height_ = picture.height;
        }
        texture = texture_hires_;
    }
    void* locked = nullptr;
    int pitch = 0;
    if (texture && SDL_LockTexture(texture, nullptr, &locked, &pitch) == 0) {
        paint(surface, picture, pointer, static_cast<std::uint32_t*>(locked), pitch / 4);
        SDL_UnlockTexture(texture);
    }
    const SDL_Rect dest{l.dest.x, l.dest.y, l.dest.w, l.dest.h};
    const int prescaled_width = picture.width * l.prescale_x, prescaled_height = picture.height * l.prescale_y;
    const bool want_two_steps = l.linear || two_steps_always;
    if (want_two_steps && (prescaled_width != prescaled_width_ || prescaled_height != prescaled_height_)) {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        prescaled_ = SDL_RenderTargetSupported(renderer_)
                         ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                             prescaled_width, prescaled_height)
                         : nullptr;
        if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        prescaled_width_ = prescaled_width;
        prescaled_height_ = prescaled_height;
    }
    const bool two_steps = want_two_steps && prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0;
    if (two_steps && texture) {
        SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (two_steps) SDL_RenderCopy(renderer_, prescaled_, nullptr, &dest);
    else if (texture) SDL_RenderCopy(renderer_, texture, nullptr, &dest);
    present_way_ = two_steps ? PresentWay::two_steps : PresentWay::nearest;
}

// The window's texture holds the whole output, black borders and all: the
// borders are filled once for a place, and each frame the place alone is
// written. In the window's own pixel format where it is a 32-bit one that
// the converted pixels fit, so that the copy to the window is a plain copy.
// False when the renderer cannot make or lock that texture.
bool WindowDisplay::draw_in_one_pass(const Surface& surface, const IndexedPicture& picture,
                                     std::optional<PlanePoint> pointer, const PictureLayout& l) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (!window_texture_ || width != window_texture_width_ || height != window_texture_height_) {
        if (window_texture_) SDL_DestroyTexture(window_texture_);
        const Uint32 window_format = SDL_GetWindowPixelFormat(window_);
        const Uint32 format =
            window_format == SDL_PIXELFORMAT_RGB888 ? window_format : Uint32{SDL_PIXELFORMAT_ARGB8888};
        window_texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (window_texture_) SDL_SetTextureBlendMode(window_texture_, SDL_BLENDMODE_NONE);
        window_texture_width_ = width;
        window_texture_height_ = height;
        window_texture_place_.reset();
    }
    if (!window_texture_) return false;
    void* locked = nullptr;
    int pitch = 0;
    if (window_texture_place_ != l.dest) {
        if (SDL_LockTexture(window_texture_, nullptr, &locked, &pitch) != 0) return false;
        for (int y = 0; y < height; ++y)
            std::fill_n(static_cast<std::uint32_t*>(locked) + static_cast<std::ptrdiff_t>(y) * (pitch / 4), width,
                        0xFF000000u);
        SDL_UnlockTexture(window_texture_);
        window_texture_place_ = l.dest;
    }
    const SDL_Rect place{l.dest.x, l.dest.y, l.dest.w, l.dest.h};
    if (SDL_LockTexture(window_texture_, &place, &locked, &pitch) != 0) return false;
    painter_.draw(surface, picture, pointer, shown_overlay(), l, static_cast<std::uint32_t*>(locked), pitch / 4);
    SDL_UnlockTexture(window_texture_);
    return SDL_RenderCopy(renderer_, window_texture_, nullptr, nullptr) == 0;
}

PlanePoint WindowDisplay::window_to_plane(const Surface& surface, int x, int y) const {
    // Window coordinates to output pixels (they differ on high-density
    // displays), then onto the plane.
    int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    if (window_width > 0 && window_height > 0) {
        x = static_cast<int>(std::int64_t{x} * output_width / window_width);
        y = static_cast<int>(std::int64_t{y} * output_height / window_height);
    }
    return plane_point(layout(surface).dest, x, y);
}

// --- the window

// Xlib converts a title through the process's locale, and in the C locale
// that the game runs in the title's dash is lost: it is set under C.UTF-8.
void WindowDisplay::set_title(const std::string& title) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    SDL_SetWindowTitle(window_, title.c_str());
    if (utf8) std::setlocale(LC_CTYPE, previous.c_str());
}

// The size is the client area's, the place the frame's: a window manager
// puts a new window's frame where it is asked to.
WindowPlacement WindowDisplay::placement() const {
    WindowPlacement p;
    p.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_GetWindowSize(window_, &p.width, &p.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    const FrameBorders borders = frame_borders();
    p.x = x - borders.left;
    p.y = y - borders.top;
    if (volume_changed_) p.volume = volume_;
    return p;
}

std::vector<std::string> WindowDisplay::shown_overlay() const {
    std::vector<std::string> lines = overlay_;
    if (!note_.empty() && std::chrono::steady_clock::now() < note_until_) lines.push_back(note_);
    return lines;
}

void WindowDisplay::change_volume(int step) {
    volume_ = std::clamp(volume_ + step, 0, 100);
    volume_changed_ = true;
    if (mixer_) mixer_->set_volume(volume_);
    show_note("VOLUME " + std::to_string(volume_));
}

void WindowDisplay::show_note(const std::string& text) {
    note_ = text;
    note_until_ = std::chrono::steady_clock::now() + note_time;
}

FrameBorders WindowDisplay::frame_borders() const {
    FrameBorders b;
    if (SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
    return b;
}

// Once a window manager has framed the window (as it opens, or at a window
// event soon after), the frame too is held to the display: shrunk to fit
// and moved until it shows whole. It is done once.
void WindowDisplay::fit_frame() {
    if (frame_fitted_ || options_.fullscreen) return;
    const FrameBorders borders = frame_borders();
    if (borders.left == 0 && borders.top == 0 && borders.right == 0 && borders.bottom == 0) return;
    frame_fitted_ = true;
    const WindowPlacement now = placement();
    const WindowStart fitted = fit_window(now, displays_, borders);
    if (fitted.width != now.width || fitted.height != now.height)
        SDL_SetWindowSize(window_, fitted.width, fitted.height);
    if (fitted.x && fitted.y && (*fitted.x != *now.x || *fitted.y != *now.y))
        SDL_SetWindowPosition(window_, *fitted.x + borders.left, *fitted.y + borders.top);
}

void WindowDisplay::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    needs_present_ = true;
}

// The picture the player sees (the hi-res one with that option) at its
// width and 4:3, with its palette, as the first shot-NNNN.png whose name is
// free.
void WindowDisplay::write_screenshot() const {
    const IndexedPicture shown = presented_.shown();
    std::vector<std::uint8_t> stretched;
    for (const int row : four_by_three_rows(shown.width, shown.height)) {
        const std::uint8_t* from = shown.pixels + static_cast<std::ptrdiff_t>(row) * shown.width;
        stretched.insert(stretched.end(), from, from + shown.width);
    }
    const IndexedPicture picture{stretched.data(), shown.width,
                                 shown.width > 0 ? static_cast<int>(stretched.size()) / shown.width : 0, shown.palette};
    std::string error = presents_ == 0 ? "no picture shown yet" : "no free screenshot name";
    for (int n = 1; n <= 9999 && presents_ != 0; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "shot-%04d.png", n);
        const std::string path = options_.screenshot_folder.empty() ? name : options_.screenshot_folder + "/" + name;
        bool exists = false;
        error = write_new_picture_png(path, picture, exists);
        if (error.empty()) {
            std::cout << "Screenshot " << path << '\n' << std::flush;
            return;
        }
        if (!exists) break;
    }
    std::cerr << "Screenshot failed: " << error << '\n';
}

// --- events

bool WindowDisplay::next_event(SDL_Event& event, int wait_ms) {
    if (!(wait_ms > 0 ? SDL_WaitEventTimeout(&event, wait_ms) : SDL_PollEvent(&event))) return false;
    switch (event.type) {
    case SDL_QUIT: close_requested_ = true; break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The textures' pixels may be lost: the borders are filled again.
        window_texture_place_.reset();
        [[fallthrough]];
    // Whatever happened to the window, its picture is drawn again.
    case SDL_WINDOWEVENT:
        needs_present_ = true;
        fit_frame();
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat) break;
        switch (translate_key(event.key.keysym).command) {
        case WindowCommand::toggle_fullscreen: toggle_fullscreen(); break;
        case WindowCommand::screenshot: write_screenshot(); break;
        case WindowCommand::volume_up: change_volume(volume_step); break;
        case WindowCommand::volume_down: change_volume(-volume_step); break;
        default: break;
        }
        break;
    case SDL_AUDIODEVICEREMOVED:
        if (!event.adevice.iscapture && audio_device_ != 0 && event.adevice.which == audio_device_) {
            close_sound();
            report_no_sound("the audio device was removed");
        }
        break;
    default: break;
    }
    return true;
}

// --- sound

void WindowDisplay::open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_no_sound(SDL_GetError());
        return;
    }
    mixer_ = std::make_unique<AudioMixer>(audio_rate);
    mixer_->set_volume(volume_);
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = audio_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = audio_block;
    wanted.callback = audio_callback;
    wanted.userdata = mixer_.get();
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (audio_device_ == 0) {
        mixer_.reset();
        report_no_sound(SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(audio_device_, 0);
}

void WindowDisplay::report_no_sound(const std::string& why) {
    if (no_sound_reported_) return;
    no_sound_reported_ = true;
    std::cerr << "No sound: " << why << '\n';
}

void WindowDisplay::close_sound() {
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    mixer_.reset();
}

void WindowDisplay::opl_write(int reg, int value) {
    if (mixer_) mixer_->opl_write(reg, value);
}

void WindowDisplay::play_samples(std::vector<std::uint8_t> samples, double playback_rate) {
    if (mixer_) mixer_->play_samples(std::move(samples), playback_rate);
}

void WindowDisplay::stop_samples() {
    if (mixer_) mixer_->stop_samples();
}

void WindowDisplay::pause_sound(bool paused) {
    if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, paused ? 1 : 0);
}

}  // namespace vx

#include "host_window.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifdef VX_SANITIZE
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "audio_mixer.h"
#include "fatal_screen.h"
#include "png_writer.h"
#include "present.h"
#include "rounding.h"
#include "session_record.h"
#include "window_fit.h"
#include "window_icon.h"
#include "window_input.h"

namespace vx {

namespace {

constexpr int audio_rate = 48000;
constexpr int audio_block = 512;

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

// The arrow pointer, one character a pixel of the mode: X outline, o fill.
constexpr std::array<const char*, 16> arrow = {
    "X",         "XX",         "XoX",        "XooX",    "XoooX",    "XooooX",   "XoooooX",   "XooooooX",
    "XoooooooX", "XooooooooX", "XoooooXXXX", "XooXooX", "XoX XooX", "XX  XooX", "     XooX", "      XX",
};

// --- the renderer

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

// Xlib converts a title through the process's locale, and in the C locale
// that the game runs in the title's dash is lost: it is set under C.UTF-8.
void set_window_title(SDL_Window* window, const std::string& title) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    SDL_SetWindowTitle(window, title.c_str());
    if (utf8) std::setlocale(LC_CTYPE, previous.c_str());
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

// --- the fatal-error path's signals

// Set while a fatal error is shown; read by the fork handler.
volatile sig_atomic_t showing_fatal = 0;
pid_t fatal_parent = 0;

// While the message is shown nothing is being written, so SIGTERM and SIGINT
// end the game at once with the status of a fatal error.
void end_with_status_1(int) { _exit(1); }

// SDL shows its system box from a child process; that child goes with the
// game when the game is ended.
void child_follows_parent() {
    if (!showing_fatal) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != fatal_parent) _exit(1);
}

void end_on_signals_while_fatal() {
    static const bool fork_handler = pthread_atfork(nullptr, nullptr, child_follows_parent) == 0;
    (void)fork_handler;
    fatal_parent = getpid();
    showing_fatal = 1;
    struct sigaction action {};
    action.sa_handler = end_with_status_1;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

std::string screen_name(const std::string& program) {
    static const std::array<std::pair<const char*, const char*>, 4> screens = {{{"VT_M", "Command Center"},
                                                                                {"VX_M", "Mission Preparation"},
                                                                                {"ZEK2", "Combat"},
                                                                                {"ZEK_D", "Killed in Action"}}};
    for (const auto& [name, screen] : screens)
        if (program == name) return screen;
    return {};
}

std::string window_title(const std::string& program) {
    const std::string screen = screen_name(program);
    return screen.empty() ? "VX" : "VX \u2014 " + screen;
}

WindowHost::WindowHost(WindowOptions options)
    : SessionHost({options.seed, options.record, options.frame_hashes}),
      options_(std::move(options)),
      pad_(options_.controller_pointer_speed),
      pacer_(system_pacing_clock(), options_.fps) {
    // The window's class and application id, by which the desktop ties it to
    // the menu entry and its icon (unless the user's environment names one).
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "vx", 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vx", 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "VX");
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
    SDL_SetWindowMinimumSize(window_, 320, 240);
    set_window_icon(window_);
    texture_low_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    texture_high_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    for (SDL_Texture* t : {texture_low_, texture_high_})
        if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    // The screens draw their own pointer; the driver's is drawn by present.
    capture_mouse(false);
    // Keys typed as text come only while text input is on. Where the system
    // has an on-screen keyboard, turning it on shows that keyboard, so there
    // it is on only while a name is entered (expect_input).
    if (!SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
    // Without a joystick subsystem the game reads no joystick. The stick
    // is read also without focus, for a game that runs on with --no-pause.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) open_joystick();
    if (options_.sound) open_audio();

    pad_moved_ = std::chrono::steady_clock::now();
    pacer_.anchor();
    clock_ = pacer_.game_ticks();
    fit_hires();
    try {
        start_session();
    } catch (const FolderTooLarge& error) {
        release();
        throw std::runtime_error(std::string("cannot record: ") + error.what());
    }
}

WindowHost::~WindowHost() { release(); }

void WindowHost::release() {
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    mixer_.reset();
    close_joystick();
    for (SDL_Texture* t : {texture_low_, texture_high_, prescaled_, texture_hires_})
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

// --- time

// The programs read the clock as it was at the last boundary, so that what
// they see depends only on the boundaries (and a recording can give it back).
std::int64_t WindowHost::clock_ticks() { return clock_; }

void WindowHost::reach_boundary(BoundaryKind kind) {
    if (kind == BoundaryKind::tick) pacer_.wait_tick();
    else pacer_.wait_frame();
    if (picture_changed()) present();
    pump_events();
    if (!has_focus_ && options_.pause_without_focus && !quit_requested_) hold_without_focus();
    clock_ = pacer_.game_ticks();
    if (quit_requested_) throw SystemEnd{0};
    // The grid of unpaced frames starts afresh after a tick.
    if (kind == BoundaryKind::tick) pacer_.anchor();
}

// The program stands at this boundary until the window has the focus again
// or is closed; the time spent here is taken off the game's clock, and the
// sound is paused with it.
void WindowHost::hold_without_focus() {
    const FramePacer::TimePoint start = pacer_.now();
    if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 1);
    while (!has_focus_ && !quit_requested_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100)) handle_event(event);
        // Keeps the picture whole when the window is uncovered or resized.
        if (window_needs_present_) present();
    }
    if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 0);
    pacer_.held_since(start);
}

// --- picture

bool WindowHost::picture_changed() const {
    if (window_needs_present_) return true;
    if (pointer_shown_ != presented_.pointer_shown) return true;
    if (pointer_shown_ && (pointer_.x != presented_.pointer.x || pointer_.y != presented_.pointer.y)) return true;
    if (surface_.changes() == presented_.changes) return false;
    const std::size_t size = static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height());
    if (surface_.mode() != presented_.mode || surface_.palette() != presented_.palette ||
        presented_.pixels.size() != size || std::memcmp(surface_.pixels(), presented_.pixels.data(), size) != 0)
        return true;
    // The hi-res picture may change where the surface's pixels stay the same.
    const HiresSurface* h = hires();
    if (!h) return false;
    const std::size_t fine = static_cast<std::size_t>(h->width()) * static_cast<std::size_t>(h->height());
    return presented_.hires_pixels.size() != fine ||
           std::memcmp(h->pixels(), presented_.hires_pixels.data(), fine) != 0;
}

void WindowHost::present() {
    if (window_needs_present_) fit_hires();
    draw_frame();
    SDL_RenderPresent(renderer_);
    ++presents_;
    window_needs_present_ = false;
    const std::size_t size = static_cast<std::size_t>(surface_.width()) * static_cast<std::size_t>(surface_.height());
    presented_.changes = surface_.changes();
    presented_.mode = surface_.mode();
    presented_.pixels.assign(surface_.pixels(), surface_.pixels() + size);
    if (const HiresSurface* h = hires())
        presented_.hires_pixels.assign(
            h->pixels(), h->pixels() + static_cast<std::size_t>(h->width()) * static_cast<std::size_t>(h->height()));
    presented_.palette = surface_.palette();
    presented_.pointer_shown = pointer_shown_;
    presented_.pointer = pointer_;
}

WindowHost::Frame WindowHost::read_frame(bool two_steps) {
    draw_frame(two_steps);
    Frame frame;
    SDL_GetRendererOutputSize(renderer_, &frame.width, &frame.height);
    frame.argb.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.argb.data(), frame.width * 4);
    return frame;
}

PictureLayout WindowHost::layout() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const IndexedPicture picture = shown_picture(surface_);
    return picture_layout(width, height, picture.width, picture.height, options_.integer_scaling);
}

// The surface through the palette into the texture of its size, with the
// driver's pointer on top; then nearest-neighbour to whole multiples and,
// where the picture's place is no whole multiple, linear from there. Where
// it is one, the nearest step goes straight to the window: one pass.
void WindowHost::draw_frame(bool two_steps_always) {
    const IndexedPicture picture = shown_picture(surface_);
    SDL_Texture* texture = surface_.mode() == ScreenMode::low ? texture_low_ : texture_high_;
    if (hires()) {
        if (picture.width != texture_hires_width_ || picture.height != texture_hires_height_) {
            if (texture_hires_) SDL_DestroyTexture(texture_hires_);
            texture_hires_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                               picture.width, picture.height);
            if (texture_hires_) SDL_SetTextureScaleMode(texture_hires_, SDL_ScaleModeNearest);
            texture_hires_width_ = picture.width;
            texture_hires_height_ = picture.height;
        }
        texture = texture_hires_;
    }
    void* locked = nullptr;
    int pitch = 0;
    if (texture && SDL_LockTexture(texture, nullptr, &locked, &pitch) == 0) {
        convert_frame(picture, static_cast<std::uint32_t*>(locked), pitch / 4);
        if (pointer_shown_)
            draw_pointer(static_cast<std::uint32_t*>(locked), pitch / 4, picture.width / surface_.width());
        SDL_UnlockTexture(texture);
    }
    const PictureLayout l = layout();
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
}

// The driver's arrow at the pointer, in pixels of the current mode (each
// scale x scale in the picture), into the converted picture (the surface
// itself is left alone).
void WindowHost::draw_pointer(std::uint32_t* pixels, int pitch_pixels, int scale) const {
    const MouseReading at = plane_pointer_reading(pointer_.x, pointer_.y, 0, surface_);
    const int pixel_x = at.x * surface_.width() / plane_width;
    const int pixel_y = at.y;
    for (std::size_t row = 0; row < arrow.size(); ++row) {
        const int y = pixel_y + static_cast<int>(row);
        if (y >= surface_.height()) break;
        for (int column = 0; arrow[row][column] != '\0'; ++column) {
            const int x = pixel_x + column;
            const char c = arrow[row][column];
            if (c == ' ' || x >= surface_.width()) continue;
            for (int fy = y * scale; fy < (y + 1) * scale; ++fy)
                for (int fx = x * scale; fx < (x + 1) * scale; ++fx)
                    pixels[static_cast<std::ptrdiff_t>(fy) * pitch_pixels + fx] = c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
}

WindowPlacement WindowHost::placement() const {
    WindowPlacement p;
    p.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_GetWindowSize(window_, &p.width, &p.height);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    p.x = x;
    p.y = y;
    return p;
}

void WindowHost::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_needs_present_ = true;
}

// The picture the player sees (the hi-res one with that option) at its own
// size with its palette, into the game folder, as the first shot-NNNN.png
// whose name is free.
void WindowHost::write_screenshot() {
    std::string error = "no free screenshot name";
    for (int n = 1; n <= 9999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "shot-%04d.png", n);
        const std::string path = options_.screenshot_folder.empty() ? name : options_.screenshot_folder + "/" + name;
        bool exists = false;
        error = write_new_picture_png(path, shown_picture(surface_), exists);
        if (error.empty()) {
            std::cout << "Screenshot " << path << '\n' << std::flush;
            return;
        }
        if (!exists) break;
    }
    std::cerr << "Screenshot failed: " << error << '\n';
}

// --- events

void WindowHost::pump_events() {
    buttons_pressed_ = 0;
    pad_.buttons_taken();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
    move_pointer_by_controller();
    buttons_reported_ = buttons_held_ | buttons_pressed_ | pad_.mouse_buttons();
}

void WindowHost::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: quit_requested_ = true; break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: window_needs_present_ = true; break;
    case SDL_WINDOWEVENT:
        // Whatever happened to the window, its picture is drawn again.
        window_needs_present_ = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            has_focus_ = true;
            // Back from Alt+Tab, combat has the mouse again, unless the
            // player let it go.
            if (!mouse_let_go_) capture_mouse(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            has_focus_ = false;
            capture_mouse(false);
        }
        break;
    case SDL_TEXTINPUT:
        for (const std::string& key : typed_keys(event.text.text)) keys_.push(key);
        break;
    case SDL_KEYDOWN: handle_key(event); break;
    case SDL_MOUSEMOTION: handle_motion(event); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handle_button(event); break;
    case SDL_JOYDEVICEADDED:
        if (!joystick_) open_joystick();
        break;
    case SDL_JOYDEVICEREMOVED:
        if (joystick_ && event.jdevice.which == SDL_JoystickInstanceID(joystick_)) {
            close_joystick();
            open_joystick();
        }
        break;
    case SDL_JOYBUTTONDOWN:
        // A game controller's buttons come by name instead.
        if (!controller_ && joystick_ && event.jbutton.which == SDL_JoystickInstanceID(joystick_) &&
            event.jbutton.button < 2) {
            joystick_pressed(event.jbutton.button);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (controller_ && event.cbutton.which == SDL_JoystickInstanceID(joystick_)) handle_controller_button(event);
        break;
    case SDL_AUDIODEVICEREMOVED:
        if (!event.adevice.iscapture && audio_device_ != 0 && event.adevice.which == audio_device_) {
            SDL_CloseAudioDevice(audio_device_);
            audio_device_ = 0;
            mixer_.reset();
            report_no_sound("the audio device was removed");
        }
        break;
    default: break;
    }
}

void WindowHost::handle_key(const SDL_Event& event) {
    const KeyTranslation t = translate_key(event.key.keysym);
    if (!t.key.empty()) keys_.push(t.key);
    if (event.key.repeat) return;
    switch (t.command) {
    case WindowCommand::toggle_fullscreen: toggle_fullscreen(); break;
    case WindowCommand::release_mouse:
        capture_mouse(false);
        mouse_let_go_ = true;
        break;
    case WindowCommand::screenshot: write_screenshot(); break;
    case WindowCommand::none: break;
    }
}

void WindowHost::handle_motion(const SDL_Event& event) {
    if (pointer_mode_ == PointerMode::absolute) {
        move_pointer(window_to_plane(event.motion.x, event.motion.y));
        return;
    }
    // A released mouse leaves the virtual pointer where it is.
    if (!mouse_captured_) return;
    motion_left_x_ += event.motion.xrel * static_cast<double>(options_.mouse_speed);
    motion_left_y_ += event.motion.yrel * static_cast<double>(options_.mouse_speed);
    const int dx = round_even(motion_left_x_), dy = round_even(motion_left_y_);
    motion_left_x_ -= dx;
    motion_left_y_ -= dy;
    move_pointer({std::clamp(pointer_.x + dx, 0, plane_width - 1), std::clamp(pointer_.y + dy, 0, plane_height - 1)});
}

// A pointer that moves leaves the driver's reset behind; one that stays
// where the reset put it does not (a recording sees no move either).
void WindowHost::move_pointer(PlanePoint to) {
    if (to.x != pointer_.x || to.y != pointer_.y) pointer_at_reset_ = false;
    pointer_ = to;
}

void WindowHost::handle_button(const SDL_Event& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (pointer_mode_ == PointerMode::relative && !mouse_captured_) {
        // The click that takes the mouse back is not the game's.
        if (down) {
            capture_mouse(true);
            mouse_let_go_ = false;
        }
        return;
    }
    const int bit = event.button.button == SDL_BUTTON_LEFT     ? 1
                    : event.button.button == SDL_BUTTON_RIGHT  ? 2
                    : event.button.button == SDL_BUTTON_MIDDLE ? 4
                                                               : 0;
    if (down) {
        buttons_held_ |= bit;
        buttons_pressed_ |= bit;
    } else {
        buttons_held_ &= ~bit;
    }
}

// In flight by joystick A and B are the game-port stick's two buttons,
// latched until asked for and held until released; elsewhere a press is no
// stick's, so that the A that launched a mission does not fire in it. With
// the d-pad and Start they are also keys and the left mouse button
// (controller_input.h).
void WindowHost::handle_controller_button(const SDL_Event& event) {
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    const int button = event.cbutton.button;
    if (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B) {
        const int stick_button = button == SDL_CONTROLLER_BUTTON_A ? 0 : 1;
        const bool as_stick = down && pad_.expected() == PlayerInput::joystick_flight;
        pad_stick_held_[static_cast<std::size_t>(stick_button)] = as_stick;
        if (as_stick) joystick_pressed(stick_button);
    }
    std::optional<PadButton> pad;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: pad = PadButton::a; break;
    case SDL_CONTROLLER_BUTTON_B: pad = PadButton::b; break;
    case SDL_CONTROLLER_BUTTON_START: pad = PadButton::start; break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: pad = PadButton::up; break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad = PadButton::down; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad = PadButton::left; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad = PadButton::right; break;
    default: return;
    }
    if (!down) {
        pad_.release(*pad);
        return;
    }
    for (const std::string& key : pad_.press(*pad)) keys_.push(key);
}

void WindowHost::move_pointer_by_controller() {
    const auto now = std::chrono::steady_clock::now();
    // A long stop (a hold without focus, a stalled machine) counts as a
    // tenth of a second, so the pointer never leaps.
    const double seconds = std::min(std::chrono::duration<double>(now - pad_moved_).count(), 0.1);
    pad_moved_ = now;
    if (!controller_) return;
    const PointerStep step =
        pad_.pointer_motion(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY), seconds);
    if (step == PointerStep{}) return;
    move_pointer(
        {std::clamp(pointer_.x + step.dx, 0, plane_width - 1), std::clamp(pointer_.y + step.dy, 0, plane_height - 1)});
}

PlanePoint WindowHost::window_to_plane(int x, int y) const {
    // Window coordinates to output pixels (they differ on high-density
    // displays), then onto the plane.
    int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    if (window_width > 0 && window_height > 0) {
        x = static_cast<int>(std::int64_t{x} * output_width / window_width);
        y = static_cast<int>(std::int64_t{y} * output_height / window_height);
    }
    return plane_point(layout().dest, x, y);
}

// --- mouse

void WindowHost::set_pointer_mode(PointerMode mode) {
    pointer_mode_ = mode;
    mouse_let_go_ = false;
    capture_mouse(mode == PointerMode::relative && has_focus_);
}

void WindowHost::capture_mouse(bool captured) {
    captured = captured && pointer_mode_ == PointerMode::relative;
    mouse_captured_ = captured;
    motion_left_x_ = motion_left_y_ = 0;
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    // The screens draw their own pointer; a mouse let go in combat shows the
    // system's, to click back with.
    SDL_ShowCursor(pointer_mode_ == PointerMode::relative && !captured ? SDL_ENABLE : SDL_DISABLE);
}

// --- joystick

void WindowHost::open_joystick() {
    for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
        } else {
            joystick_ = SDL_JoystickOpen(i);
        }
    }
    forget_joystick_presses();
}

void WindowHost::close_joystick() {
    pad_.release_all();
    pad_stick_held_ = {};
    if (controller_) SDL_GameControllerClose(controller_);
    else if (joystick_) SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
}

int WindowHost::stick_axis(int n) const {
    if (!joystick_) return 0;
    if (controller_) {
        constexpr SDL_GameControllerAxis axes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
        return game_port_count(SDL_GameControllerGetAxis(controller_, axes[n]));
    }
    if (n >= SDL_JoystickNumAxes(joystick_)) return 0;
    return game_port_count(SDL_JoystickGetAxis(joystick_, n));
}

bool WindowHost::stick_button_held(int button) const {
    if (controller_) return pad_stick_held_[static_cast<std::size_t>(button)];
    return joystick_ && SDL_JoystickGetButton(joystick_, button) != 0;
}

// --- sound

void WindowHost::open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_no_sound(SDL_GetError());
        return;
    }
    mixer_ = std::make_unique<AudioMixer>(audio_rate);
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

void WindowHost::report_no_sound(const std::string& why) {
    if (no_sound_reported_) return;
    no_sound_reported_ = true;
    std::cerr << "No sound: " << why << '\n';
}

void WindowHost::opl_write(int reg, int value) {
    if (mixer_) mixer_->opl_write(reg, value);
}

void WindowHost::play_samples(const std::string&, int, double playback_rate, std::vector<std::uint8_t> samples) {
    if (mixer_) mixer_->play_samples(std::move(samples), playback_rate);
}

void WindowHost::stop_samples() {
    if (mixer_) mixer_->stop_samples();
}

// --- environment and lifecycle

std::uint32_t WindowHost::seed_from_clock() {
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void WindowHost::program_starting(const std::string& name) {
    set_window_title(window_, window_title(name));
    expect_input(PlayerInput::pointer);
    pointer_mode_ = PointerMode::absolute;
    capture_mouse(false);
    pointer_shown_ = false;
}

void WindowHost::expect_input(PlayerInput input) {
    pad_.expect(input);
    if (!SDL_HasScreenKeyboardSupport()) return;
    if (input == PlayerInput::name_entry) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void WindowHost::show_fatal(const std::string& message) {
    std::cerr << message << '\n' << std::flush;
    // What the session wrote so far is kept, also when a signal ends it.
    flush_session();
    end_on_signals_while_fatal();
    pointer_mode_ = PointerMode::absolute;
    capture_mouse(false);
    // The game goes silent, and its sound's thread with it: SDL shows the box
    // from a forked child, which is the safer the fewer threads are at work
    // when it forks.
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, fatal_title, message.c_str(), window_) == 0) return;
    show_fatal_in_window(message);
}

// Without a system box (no helper program, no fonts on the X server) the
// message is drawn in the game's own window, until a key, a click or the
// window's close button.
void WindowHost::show_fatal_in_window(const std::string& message) {
    draw_fatal_screen(surface_, message);
    pointer_shown_ = false;
    SDL_ShowCursor(SDL_ENABLE);
    present();
    // Only input that comes after the message is shown ends it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_CONTROLLERDEVICEREMAPPED);
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        switch (event.type) {
        case SDL_QUIT:
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_JOYBUTTONDOWN: return;
        case SDL_WINDOWEVENT: present(); break;
        default: break;
        }
    }
}

// --- showing another host's run

void WindowHost::show_picture(const Surface& surface, std::optional<PlanePoint> pointer) {
    surface_ = surface;
    pointer_shown_ = pointer.has_value();
    if (pointer) pointer_ = *pointer;
    if (picture_changed()) present();
}

void WindowHost::set_title(const std::string& title) { set_window_title(window_, title); }

void WindowHost::pause_sound(bool paused) {
    if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, paused ? 1 : 0);
}

// What the programs read of the input until the next boundary: the pointer
// on the plane, whatever the mode, with the buttons pressed since the last
// boundary, and the stick.
InputState WindowHost::input() {
    InputState now;
    now.pointer_on_plane = true;
    now.pointer_x = pointer_.x;
    now.pointer_y = pointer_.y;
    now.buttons = buttons_reported_;
    for (int n = 0; n < 4; ++n) now.axes[static_cast<std::size_t>(n)] = stick_axis(n);
    now.joystick_held = {stick_button_held(0), stick_button_held(1)};
    return now;
}

std::unique_ptr<WindowHost> open_window_host(const WindowOptions& options, const std::string& first_program) {
    try {
        return std::make_unique<WindowHost>(options);
    } catch (const std::runtime_error& error) {
        std::cerr << first_program << ": " << error.what() << '\n';
        return nullptr;
    }
}

int run_window(const WindowOptions& options, const std::string& first_program, const ProgramFactory& factory,
               std::optional<WindowPlacement>* end) {
    const std::unique_ptr<WindowHost> host = open_window_host(options, first_program);
    if (!host) return 1;
    const int status = run_system(*host, first_program, factory);
    if (end) *end = host->placement();
    return status;
}

}  // namespace vx

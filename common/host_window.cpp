#include "host_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "audio_mixer.h"
#include "host_environment.h"
#include "png_writer.h"
#include "session_record.h"
#include "present.h"

namespace vx {

namespace {

// The picture is presented on a 640 x 480 plane (4:3), letterboxed into the
// window; both modes fill the whole plane.
constexpr int plane_width = 640;
constexpr int plane_height = 480;
constexpr int audio_rate = 44100;
constexpr auto unpaced_frame = std::chrono::microseconds(1000000 / 35 + 1);

// Microseconds since local midnight from the system time.
std::int64_t micros_since_midnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    std::int64_t fraction = duration_cast<microseconds>(now - system_clock::from_time_t(whole)).count();
    fraction = std::clamp<std::int64_t>(fraction, 0, 999999);
    const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return seconds * 1000000 + fraction;
}

// Ticks of 65536 / 1193182 s in a span of microseconds.
std::int64_t ticks_of_micros(std::int64_t micros) { return micros * 1193182 / (65536LL * 1000000); }

// The clock of the machine, read now.
std::int64_t real_clock_ticks() { return ticks_of_micros(micros_since_midnight()) % ticks_per_day; }

// Game-port count of an SDL axis value: 10..190, 100 at rest.
int game_port_count(int value) { return std::clamp(100 + value * 90 / 32767, 10, 190); }

void audio_callback(void* mixer, Uint8* stream, int bytes) {
    static_cast<AudioMixer*>(mixer)->render(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

// The arrow pointer, one character a pixel of the mode: X outline, o fill.
constexpr std::array<const char*, 16> arrow = {
    "X",          "XX",         "XoX",       "XooX",      "XoooX",     "XooooX",    "XoooooX",    "XooooooX",
    "XoooooooX", "XooooooooX", "XoooooXXXX", "XooXooX",  "XoX XooX",  "XX  XooX",  "     XooX", "      XX",
};

}  // namespace

WindowHost::WindowHost(WindowOptions options) : options_(std::move(options)) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    window_ = SDL_CreateWindow("VX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        const std::string error = SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("cannot open the window: " + error);
    }
    SDL_RenderSetLogicalSize(renderer_, plane_width, plane_height);
    texture_low_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    texture_high_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    // The screens draw their own pointer; the driver's is drawn by present.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    // Without a joystick subsystem the game reads no joystick.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) open_joystick();

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        mixer_ = std::make_unique<AudioMixer>(audio_rate);
        SDL_AudioSpec wanted{}, got{};
        wanted.freq = audio_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        wanted.callback = audio_callback;
        wanted.userdata = mixer_.get();
        audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
        if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 0);
        else mixer_.reset();
    }
    last_boundary_ = std::chrono::steady_clock::now();
    clock_ = real_clock_ticks();
    if (options_.frame_hashes) frame_hashes_.emplace(*options_.frame_hashes);
    if (options_.record) recorder_.emplace(*options_.record, keys_, clock_);
}

WindowHost::~WindowHost() {
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    mixer_.reset();
    if (joystick_) SDL_JoystickClose(joystick_);
    if (texture_low_) SDL_DestroyTexture(texture_low_);
    if (texture_high_) SDL_DestroyTexture(texture_high_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

// --- time

// The programs read the clock as it was at the last boundary, so that what
// they see depends only on the boundaries (and a recording can give it back).
std::int64_t WindowHost::clock_ticks() { return clock_; }

void WindowHost::wait_tick() {
    const std::int64_t start = real_clock_ticks();
    // Sleep to the start of the next tick, then in short steps until the
    // clock shows it (the system clock may be coarse).
    const std::int64_t next_tick_micros = ((start + 1) * 65536LL * 1000000 + 1193181) / 1193182;
    const std::int64_t wait = next_tick_micros - micros_since_midnight();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(std::min<std::int64_t>(wait, 60000)));
    while (real_clock_ticks() == start) SDL_Delay(1);
    boundary();
    record_boundary(BoundaryKind::tick);
}

void WindowHost::frame_boundary() {
    std::this_thread::sleep_until(last_boundary_ + unpaced_frame);
    boundary();
    record_boundary(BoundaryKind::frame);
}

void WindowHost::boundary() {
    if (frame_hashes_) frame_hashes_->boundary(program_name_, surface_);
    last_boundary_ = std::chrono::steady_clock::now();
    present();
    pump_events();
    clock_ = real_clock_ticks();
    if (quit_requested_) throw SystemEnd{0};
}

// --- picture

void WindowHost::present() {
    draw_frame();
    SDL_RenderPresent(renderer_);
}

WindowHost::Frame WindowHost::read_frame() {
    draw_frame();
    Frame frame;
    SDL_GetRendererOutputSize(renderer_, &frame.width, &frame.height);
    frame.argb.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    // The whole window, bars included: drop the logical plane while reading.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.argb.data(), frame.width * 4);
    SDL_RenderSetLogicalSize(renderer_, plane_width, plane_height);
    return frame;
}

// The surface through the palette into the texture of its size, stretched
// over the plane, and the driver's pointer on top.
void WindowHost::draw_frame() {
    const Surface& s = surface_;
    SDL_Texture* texture = s.mode() == ScreenMode::low ? texture_low_ : texture_high_;
    void* locked = nullptr;
    int pitch = 0;
    if (texture && SDL_LockTexture(texture, nullptr, &locked, &pitch) == 0) {
        convert_frame(s, static_cast<std::uint32_t*>(locked), pitch / 4);
        SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture) SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
    if (pointer_shown_) draw_pointer();
}

// The driver's arrow at the pointer, in pixels of the current mode.
void WindowHost::draw_pointer() {
    const int scale_x = plane_width / surface_.width();
    const int pixel_x = pointer_x_ / scale_x;
    const int pixel_y = pointer_y_ * surface_.height() / plane_height;
    for (std::size_t row = 0; row < arrow.size(); ++row) {
        for (int column = 0; arrow[row][column] != '\0'; ++column) {
            const char c = arrow[row][column];
            if (c == ' ') continue;
            const Uint8 level = c == 'X' ? 0 : 255;
            SDL_SetRenderDrawColor(renderer_, level, level, level, 255);
            const int x = pixel_x + column, y = pixel_y + static_cast<int>(row);
            SDL_Rect r{x * scale_x, y * plane_height / surface_.height(), scale_x,
                       (y + 1) * plane_height / surface_.height() - y * plane_height / surface_.height()};
            SDL_RenderFillRect(renderer_, &r);
        }
    }
}

// --- events

void WindowHost::pump_events() {
    buttons_pressed_ = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: quit_requested_ = true; break;
        case SDL_TEXTINPUT: {
            // UTF-8 as typed; characters of Latin-1 become one key each.
            const unsigned char* t = reinterpret_cast<const unsigned char*>(event.text.text);
            for (std::size_t i = 0; t[i];) {
                if (t[i] < 0x80) {
                    if (t[i] >= 32) keys_.push(std::string(1, static_cast<char>(t[i])));
                    ++i;
                } else if ((t[i] == 0xC2 || t[i] == 0xC3) && (t[i + 1] & 0xC0) == 0x80) {
                    keys_.push(std::string(1, static_cast<char>(((t[i] & 0x03) << 6) | (t[i + 1] & 0x3F))));
                    i += 2;
                } else {
                    ++i;
                }
            }
            break;
        }
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: keys_.push("\r"); break;
            case SDLK_ESCAPE: keys_.push("\x1b"); break;
            case SDLK_BACKSPACE: keys_.push("\b"); break;
            case SDLK_TAB: keys_.push("\t"); break;
            case SDLK_UP: keys_.push(extended_key(72)); break;
            case SDLK_DOWN: keys_.push(extended_key(80)); break;
            case SDLK_LEFT: keys_.push(extended_key(75)); break;
            case SDLK_RIGHT: keys_.push(extended_key(77)); break;
            default:
                if (event.key.keysym.sym >= SDLK_F1 && event.key.keysym.sym <= SDLK_F10)
                    keys_.push(extended_key(59 + (event.key.keysym.sym - SDLK_F1)));
                break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (pointer_mode_ == PointerMode::relative) {
                pointer_x_ += event.motion.xrel;
                pointer_y_ += event.motion.yrel;
            } else {
                pointer_x_ = event.motion.x;
                pointer_y_ = event.motion.y;
            }
            pointer_x_ = std::clamp(pointer_x_, 0, plane_width - 1);
            pointer_y_ = std::clamp(pointer_y_, 0, plane_height - 1);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = event.button.button == SDL_BUTTON_LEFT    ? 1
                            : event.button.button == SDL_BUTTON_RIGHT ? 2
                            : event.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                       : 0;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                buttons_held_ |= bit;
                buttons_pressed_ |= bit;
            } else {
                buttons_held_ &= ~bit;
            }
            break;
        }
        case SDL_JOYDEVICEADDED:
            if (!joystick_) open_joystick();
            break;
        case SDL_JOYDEVICEREMOVED:
            if (joystick_ && event.jdevice.which == SDL_JoystickInstanceID(joystick_)) {
                SDL_JoystickClose(joystick_);
                joystick_ = nullptr;
                open_joystick();
            }
            break;
        case SDL_JOYBUTTONDOWN:
            if (event.jbutton.button < 2) joystick_latched_[event.jbutton.button] = true;
            if (event.jbutton.button < 2 && recorder_) recorder_->joystick_pressed(event.jbutton.button + 1);
            break;
        default: break;
        }
    }
    buttons_reported_ = buttons_held_ | buttons_pressed_;
}

// --- mouse

MouseReading WindowHost::mouse() {
    return plane_pointer_reading(pointer_x_, pointer_y_, buttons_reported_, surface_);
}

void WindowHost::set_pointer_mode(PointerMode mode) {
    pointer_mode_ = mode;
    SDL_SetRelativeMouseMode(mode == PointerMode::relative ? SDL_TRUE : SDL_FALSE);
}

// The driver's reset centres the pointer, also the virtual one of relative
// mode.
void WindowHost::reset_pointer() {
    pointer_x_ = plane_width / 2;
    pointer_y_ = plane_height / 2;
    if (recorder_) recorder_->pointer_reset();
}

// --- joystick

void WindowHost::open_joystick() {
    for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) joystick_ = SDL_JoystickOpen(i);
}

int WindowHost::joystick_axis(int n) {
    if (!joystick_ || n < 0 || n >= 4 || n >= SDL_JoystickNumAxes(joystick_)) return 0;
    return game_port_count(SDL_JoystickGetAxis(joystick_, n));
}

bool WindowHost::joystick_button(int n) {
    const int button = n < 4 ? 0 : 1;
    if (n == 0 || n == 4) return std::exchange(joystick_latched_[button], false);
    if (n == 1 || n == 5) return joystick_ && SDL_JoystickGetButton(joystick_, button) != 0;
    return false;
}

// --- sound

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

std::string WindowHost::blaster() {
    const std::string text = blaster_from_environment();
    if (recorder_) recorder_->blaster_read(text);
    return text;
}

std::uint32_t WindowHost::random_seed() {
    const std::uint32_t seed =
        options_.seed ? *options_.seed
                      : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (recorder_) recorder_->seed_read(seed);
    return seed;
}

void WindowHost::program_started(const std::string& name, const Program&) {
    program_name_ = name;
    SDL_SetWindowTitle(window_, name.c_str());
    SDL_SetRelativeMouseMode(SDL_FALSE);
    pointer_mode_ = PointerMode::absolute;
    pointer_shown_ = false;
}

void WindowHost::show_fatal(const std::string& message) {
    std::cerr << message << '\n';
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), window_);
}

// --- session recording

// What the programs can read of the input until the next boundary.
InputState WindowHost::input_state() {
    InputState input;
    input.pointer_on_plane = true;
    input.pointer_x = pointer_x_;
    input.pointer_y = pointer_y_;
    input.buttons = buttons_reported_;
    for (int n = 0; n < 4; ++n) input.axes[static_cast<std::size_t>(n)] = joystick_axis(n);
    input.joystick_held = {joystick_button(1), joystick_button(5)};
    return input;
}

void WindowHost::record_boundary(BoundaryKind kind) {
    if (recorder_) recorder_->boundary(kind, program_name_, clock_, input_state());
}

int run_window(const WindowOptions& options, const std::string& first_program, const ProgramFactory& factory) {
    std::unique_ptr<WindowHost> host;
    try {
        host = std::make_unique<WindowHost>(options);
    } catch (const std::runtime_error& error) {
        std::cerr << first_program << ": " << error.what() << '\n';
        return 1;
    }
    return run_system(*host, first_program, factory);
}

}  // namespace vx

#pragma once
// The layer between Host and its two backends (window and headless) that
// keeps the session, the same for both: it writes the session's recording
// (session_record.h) and frame hashes (frame_hash.h), latches the joystick's
// presses, reads the random seed and the BLASTER text, and knows the running
// program. A backend supplies its raw readings (the clock, the pointer, the
// stick) and its own work at a frame boundary; what the programs read of the
// input is what the recording sees.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frame_hash.h"
#include "hires_surface.h"
#include "host.h"
#include "session_record.h"
#include "virtual_clock.h"

namespace vx {

// What both backends' options say of the session (--seed, --record,
// --frame-hashes).
struct SessionOptions {
    std::optional<std::uint32_t> seed;
    std::ostream* record = nullptr;
    std::ostream* frame_hashes = nullptr;
};

class SessionHost : public Host {
public:
    // --- Host
    void wait_tick() override { boundary(BoundaryKind::tick); }
    void frame_boundary() override { boundary(BoundaryKind::frame); }
    MouseReading mouse() override;
    void reset_pointer() override;
    int joystick_axis(int n) override;
    bool joystick_button(int n) override;
    std::string blaster() override;
    std::uint32_t random_seed() override;
    void program_started(const std::string& name, const Program& program) override;
    // The hi-res picture beside the surface, null without one.
    const HiresSurface* hires() const { return hires_.get(); }

protected:
    explicit SessionHost(const SessionOptions& options) : options_(options) {}

    // Opens the frame-hash log and the recording, from the clock as the
    // backend reads it now. A backend calls it once it is ready to run.
    void start_session();
    // Writes out what the session's files hold so far (before a signal may
    // end the process).
    void flush_session() const;

    // Joystick button 0 or 1 went down: latched until the programs ask.
    void joystick_pressed(int button);
    // The presses not yet asked for are forgotten (a stick unplugged or
    // another one opened).
    void forget_joystick_presses();
    // The seed of the next program starts, and the BLASTER text the programs
    // read instead of the environment's.
    void set_seed(std::uint32_t seed) { options_.seed = seed; }
    void set_blaster(std::string text) { blaster_ = std::move(text); }
    // The hi-res picture beside the surface at these factors of its two
    // modes, from now on (started from the surface's picture in blocks);
    // factors that change rebuild it the same way.
    void mirror_hires(int factor_low, int factor_high);

    // The running program (empty name and null before the first start).
    const std::string& program_name() const { return program_name_; }
    const Program* program() const { return program_; }

private:
    // --- what a backend supplies
    // Its own work at a frame boundary: the wait, the picture, the input.
    virtual void reach_boundary(BoundaryKind kind) = 0;
    // The input as the backend holds it now: the pointer with its buttons,
    // the stick's four axes (0 without a stick) and its buttons held.
    virtual InputState input() = 0;
    // Puts the pointer where the mouse driver's reset puts it.
    virtual void centre_pointer() = 0;
    // A seed for program starts when none is given.
    virtual std::uint32_t seed_from_clock() = 0;
    // A program is about to run.
    virtual void program_starting(const std::string& name) = 0;

    void boundary(BoundaryKind kind);

    SessionOptions options_;
    std::optional<std::string> blaster_;
    std::array<bool, 2> joystick_latched_{};
    std::string program_name_;
    const Program* program_ = nullptr;
    std::optional<FrameHashLog> frame_hashes_;
    std::optional<SessionRecorder> recorder_;
    std::unique_ptr<HiresSurface> hires_;
};

}  // namespace vx

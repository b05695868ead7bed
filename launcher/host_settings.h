#pragma once
// The host settings file, vx.ini: every window option with its default,
// commented, so a player who starts the game from the desktop can set them;
// command-line options override it for one run. The window's last size,
// place and full-screen state are saved into it when the game ends. Host
// settings are not player data: a damaged line is reported and its default
// used, and the game starts.
#include <iosfwd>
#include <optional>
#include <string>

#include "options.h"
#include "window_options.h"

namespace vx {

struct HostSettings {
    LaunchOptions options;
    // The window's last size and place; none before the first save.
    std::optional<WindowPlacement> placement;
    // Whether the window's state may be saved into the file: it was read as
    // a regular file of its own, or made new with the defaults.
    bool saveable = false;
};

// $XDG_CONFIG_HOME/vx/vx.ini, or ~/.config/vx/vx.ini; empty when neither
// names a folder.
std::string default_settings_path();

// The settings of `path`, written with every default when it does not exist.
// Only a regular file of up to 64 KiB is read, never through a link; of a key
// given twice the last line counts. Faults go to `err`, one line each, naming
// the file and line.
HostSettings load_host_settings(const std::string& path, std::ostream& err);

// Saves the window's state into `path`, keeping every other line as it is.
// Nothing is saved (one line on `err` says why) unless `path` is now a
// regular file of its own or missing: a link, a second name, a pipe or a
// device stays as it is.
void save_window_placement(const std::string& path, const WindowPlacement& placement, std::ostream& err);

// The text of a new settings file.
std::string default_settings_text();

}  // namespace vx

#include "folder_lock.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "control.h"
#include "platform.h"
#include "text_file.h"

namespace vx {

namespace {

using platform::Failure;
using platform::Fault;
using platform::FileInfo;

// How often the lock file may be removed or replaced under a copy taking the
// lock before it gives up.
constexpr int lock_attempts = 16;

[[noreturn]] void lock_failed(const std::string& why) {
    fatal(std::string("Cannot lock the game folder: ") + folder_lock_file + ": " + why);
}

[[noreturn]] void already_running() {
    std::error_code ignored;
    fatal("The game is already running in this folder (" + platform::utf8_of(std::filesystem::current_path(ignored)) +
          "); only one copy can use a game folder at a time");
}

// Whether `file` is the very file that `name` names now.
bool named_file(const platform::File& file, const char* name) {
    const std::optional<FileInfo> open_file = file.info(), named = platform::info_of(name);
    return open_file && named && platform::same_file(*open_file, *named);
}

// The folder whose lock this process holds, and how many FolderLocks hold it.
struct HeldLock {
    FileInfo folder;
    int holders = 0;
};
HeldLock held;

}  // namespace

FolderLock::FolderLock() {
    const std::optional<FileInfo> here = platform::info_of(".");
    if (here && held.holders > 0 && platform::same_file(held.folder, *here)) {
        nested_ = true;
        ++held.holders;
        return;
    }
    for (int attempt = 1;; ++attempt) {
        // Read-only is enough for the lock, and the file's content never
        // matters.
        Failure failure;
        file_ = platform::open_file(folder_lock_file, platform::Open::read | platform::Open::create, failure);
        // On a read-only disk no copy of the game can change a file: there
        // is nothing to guard.
        if (!file_.is_open() && failure.fault == Fault::read_only) return;
        if (!file_.is_open()) lock_failed(failure.fault == Fault::link ? "it is a link, not a file" : failure.text);
        const std::optional<FileInfo> info = file_.info();
        if (!info || info->kind != FileInfo::Kind::file) {
            file_.close();
            lock_failed("not a file");
        }
        if (!file_.lock(false, failure)) {
            file_.close();
            if (failure.fault != Fault::busy) lock_failed(failure.text);
            already_running();
        }
        // A file removed or replaced between the open and the lock is not the
        // one the next copy locks: the lock is taken again, on the file of
        // that name.
        if (named_file(file_, folder_lock_file)) break;
        file_.close();
        if (attempt == lock_attempts) lock_failed("it keeps being removed or replaced");
    }
    // The folder itself is locked too, since VX.LCK can be removed or
    // replaced while the game runs: a copy started then makes a new VX.LCK
    // and locks it, but not the folder. Where the folder cannot be opened or
    // takes no lock (some network file systems, Windows) VX.LCK guards
    // alone.
    Failure failure;
    folder_ = platform::open_folder(".", failure);
    if (folder_.is_open() && !folder_.lock(false, failure)) {
        folder_.close();
        if (failure.fault == Fault::busy) {
            file_.close();
            already_running();
        }
    }
    remove_leftover_temporaries();
    if (here) {
        held = {*here, 1};
        counted_ = true;
    }
}

FolderLock::~FolderLock() {
    if (nested_) {
        --held.holders;
        return;
    }
    if (counted_) held.holders = 0;
}

}  // namespace vx

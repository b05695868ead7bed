#pragma once
// The keyboard buffer: keys arrive from the host (window events or a script)
// and are taken by poll_key. A key is one character, or character 0 followed
// by the scan code for extended keys (72 up, 80 down, 75 left, 77 right,
// 59..68 F1..F10).
#include <deque>
#include <functional>
#include <string>

namespace vx {

class KeyBuffer {
public:
    // Room of the BIOS buffer; keys typed into a full buffer are dropped.
    static constexpr std::size_t capacity = 15;

    void push(std::string key) {
        if (listener_) listener_(key);
        if (keys_.size() < capacity) keys_.push_back(std::move(key));
    }
    // Next key, or empty text when none.
    std::string poll() {
        if (keys_.empty()) return {};
        std::string key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }
    bool pending() const { return !keys_.empty(); }
    void clear() { keys_.clear(); }
    // Told of every key offered to the buffer, kept or dropped (a session
    // recorder listens here).
    void set_listener(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }

private:
    std::deque<std::string> keys_;
    std::function<void(const std::string&)> listener_;
};

// Extended key text: character 0 followed by the scan code.
inline std::string extended_key(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

}  // namespace vx

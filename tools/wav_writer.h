#pragma once
// Writes a PCM WAV file: the 44-byte header of one data chunk, then the
// sample bytes (8-bit unsigned or 16-bit signed little-endian, mono).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vx {

inline bool write_wav(const std::string& path, int rate, int bits, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> header;
    const auto text = [&](const char* s) { header.insert(header.end(), s, s + 4); };
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t block = static_cast<std::uint32_t>(bits / 8);
    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    text("RIFF");
    u32(36 + size);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * block);
    u16(block);
    u16(static_cast<std::uint32_t>(bits));
    text("data");
    u32(size);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(file);
}

}  // namespace vx

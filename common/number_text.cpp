#include "number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vx {

namespace {

// Shortest mantissa digits (no point) and decimal exponent of |value| such that
// reading them back as a float gives value again, using at most 7 digits.
void shortest_digits(float magnitude, std::string& digits, int& exponent) {
    char buffer[32];
    for (int precision = 1; precision <= 7; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(magnitude));
        if (precision == 7 || std::strtof(buffer, nullptr) == magnitude) break;
    }
    // buffer is "d.ddddde+XX" or "de+XX".
    std::string text(buffer);
    const auto e = text.find('e');
    exponent = std::atoi(text.c_str() + e + 1);
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string number_digits(float value) {
    std::string text = std::signbit(value) && value != 0.0f ? "-" : " ";
    if (std::isnan(value)) return text + "NaN";
    if (std::isinf(value)) return text + "Inf";
    const float magnitude = std::fabs(value);
    if (magnitude == 0.0f) return text + "0";

    std::string digits;
    int exponent = 0;
    shortest_digits(magnitude, digits, exponent);
    const int count = static_cast<int>(digits.size());

    // Built by appending only: GCC 12 misreads "x" + string in optimised builds as an overlapping copy.
    if (exponent >= 7 || exponent < -3) {
        text.append(digits, 0, 1);
        if (count > 1) text.append(".").append(digits, 1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return text.append(tail);
    }
    if (exponent < 0) return text.append(".").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    if (count <= exponent + 1) return text.append(digits).append(static_cast<std::size_t>(exponent + 1 - count), '0');
    const int whole_digits = exponent + 1;
    const auto whole = static_cast<std::size_t>(whole_digits);
    return text.append(digits, 0, whole).append(".").append(digits, whole);
}

std::string number_text(float value) { return number_digits(value) + " "; }

}  // namespace vx

#pragma once

#include <cstdint>
#include <string>

#include "runtimeerror.h"

namespace host {

// A 16-bit signed integer whose every arithmetic result is range-tested: a
// result outside -32768 ... 32767 raises the Overflow run-time error.
class Int16 {
public:
    constexpr Int16() = default;
    explicit constexpr Int16(long long v) : m_value(check(v)) {}

    constexpr Int16& operator=(long long v) {
        m_value = check(v);
        return *this;
    }
    constexpr operator std::int16_t() const { return m_value; }

    // int, not a wider type, so that `t + 1` picks these over the built-in operator.
    friend constexpr Int16 operator+(Int16 a, int b) { return Int16(0LL + a.m_value + b); }
    friend constexpr Int16 operator-(Int16 a, int b) { return Int16(0LL + a.m_value - b); }
    friend constexpr Int16 operator+(Int16 a, Int16 b) { return Int16(a.m_value + b.m_value); }
    friend constexpr Int16 operator-(Int16 a, Int16 b) { return Int16(a.m_value - b.m_value); }

private:
    static constexpr std::int16_t check(long long v) {
        if (v < -32768 || v > 32767) throw RuntimeError(ErrorCode::Overflow);
        return static_cast<std::int16_t>(v);
    }

    std::int16_t m_value = 0;
};

// Plain decimal digits, as a label shows a number ("0", "10").
inline std::string CStr(Int16 v) {
    return std::to_string(static_cast<int>(v));
}
// The number with one leading blank in the place of its sign (" 0", "-5").
inline std::string Str(Int16 v) {
    if (v < 0) return CStr(v);
    // Appended, not `" " + CStr(v)`: GCC 12 at -O3 takes that insert at the
    // front for an overlapping copy (-Wrestrict) that cannot happen.
    std::string blank(1, ' ');
    return blank += CStr(v);
}

}  // namespace host

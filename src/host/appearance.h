#pragma once

#include <cstdint>
#include <string>

namespace host {

// An RGB colour, or one of the desktop's own colours that the view resolves.
struct Color {
    enum class System : std::uint8_t { None, WindowText, ButtonFace };
    std::uint32_t rgb = 0;
    System system = System::None;

    static constexpr Color fromRgb(std::uint32_t v) { return {v, System::None}; }
    static constexpr Color windowText() { return {0, System::WindowText}; }
    static constexpr Color buttonFace() { return {0, System::ButtonFace}; }
};

struct Font {
    std::string family;
    float points = 8.25f;
    bool bold = false;
    bool italic = false;
};

enum class Alignment : std::uint8_t { Left, Right, Center };

}  // namespace host

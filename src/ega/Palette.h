#pragma once
// Attribute -> one of the 64 EGA colours -> RGB. Each of the six EGA bits gives 2/3 (0xAA) or
// 1/3 (0x55) of its channel: bit 0 blue 2/3, 1 green 2/3, 2 red 2/3, 3 blue 1/3, 4 green 1/3,
// 5 red 1/3.

#include <array>
#include <cstdint>

namespace velorin {

using Palette = std::array<std::uint8_t, 16>;  // EGA colour 0..63 for each attribute

// The standard 16-colour palette: attribute 6 is brown (EGA 20), 8..15 the bright colours.
inline constexpr Palette kDefaultPalette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb egaColourToRgb(int ega) {
    auto channel = [ega](int twoThirdsBit, int oneThirdBit) {
        return static_cast<std::uint8_t>(((ega >> twoThirdsBit) & 1) * 0xAA +
                                         ((ega >> oneThirdBit) & 1) * 0x55);
    };
    return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

}  // namespace velorin

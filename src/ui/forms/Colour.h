// The colours the windows use, as 0xRRGGBB.
#pragma once

namespace feldwerk::forms::colour {

inline constexpr int kLightCyan = 0x80FFFF;
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kSilver = 0xC0C0C0;
inline constexpr int kLightGreen = 0xC0FFC0;
inline constexpr int kRed = 0xFF0000;
inline constexpr int kGreen = 0x00FF00;
inline constexpr int kOrange = 0xFF8000;
inline constexpr int kYellow = 0xFFFF00;

}  // namespace feldwerk::forms::colour

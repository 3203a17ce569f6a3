#pragma once
// Doubles to and from text with the exact results of std::to_chars and std::from_chars. Standard
// libraries without them for floating point (no __cpp_lib_to_chars, as in the web build's libc++)
// get the `portable` versions, built on the C library's correctly rounded printf and strtod. Those
// are compiled everywhere, so the native tests hold them to the standard ones.

#include <charconv>

namespace velorin {

namespace portable {

// std::to_chars(first, last, value, std::chars_format::scientific): the fewest significant
// digits that read back as `value`, the nearest such digits when there is a choice.
std::to_chars_result toCharsScientific(char* first, char* last, double value);
// The same with `precision` digits after the point.
std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision);
// std::from_chars(first, last, value) in the general format: an optional '-', digits with an
// optional point and exponent, "inf", "infinity" or "nan"; no leading '+' or spaces. A result
// beyond the double range (infinite, or zero from non-zero digits) is result_out_of_range and
// leaves `value` as it was.
std::from_chars_result fromChars(const char* first, const char* last, double& value);

}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

inline std::to_chars_result toCharsScientific(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::scientific);
}
inline std::to_chars_result toCharsScientific(char* first, char* last, double value,
                                              int precision) {
    return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

#else

inline std::to_chars_result toCharsScientific(char* first, char* last, double value) {
    return portable::toCharsScientific(first, last, value);
}
inline std::to_chars_result toCharsScientific(char* first, char* last, double value,
                                              int precision) {
    return portable::toCharsScientific(first, last, value, precision);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return portable::fromChars(first, last, value);
}

#endif

}  // namespace velorin

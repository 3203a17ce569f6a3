// The portable conversions. printf's "%.*e" gives the decimal with p digits after the point
// nearest to a double; the shortest form is the first p whose text reads back as the double. Near
// a power of two that is not enough: the doubles below lie half as far away as those above, so the
// nearest p-digit decimal can miss the value's narrow lower interval while the next one up lies
// inside its wide upper one. The p-digit decimal on the other side is therefore tried as well.

#include "text/CharConv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velorin::portable {

namespace {

constexpr int kMaxShortestPrecision = 16;  // 17 significant digits always read back

// A positive decimal d.ddd x 10^exponent, its digits without the point.
struct Scientific {
    std::string digits;
    int exponent = 0;
};

Scientific printed(double magnitude, int precision) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, magnitude);
    const std::string_view text(buffer);
    const std::size_t e = text.find('e');
    Scientific s;
    s.digits.assign(1, text.front());
    if (e > 2) s.digits.append(text, 2, e - 2);
    s.exponent = std::atoi(buffer + e + 1);
    return s;
}

std::string cText(const Scientific& s) {
    std::string text = s.digits.substr(0, 1);
    if (s.digits.size() > 1) text.append(1, '.').append(s.digits, 1);
    return text.append(1, 'e').append(std::to_string(s.exponent));
}

bool readsBackAs(const Scientific& s, double magnitude) {
    return std::strtod(cText(s).c_str(), nullptr) == magnitude;
}

// The decimal with as many digits one unit in the last place above (or below) `s`.
Scientific neighbour(Scientific s, bool up) {
    std::string& d = s.digits;
    if (up) {
        std::size_t i = d.size();
        while (i > 0 && d[i - 1] == '9') d[--i] = '0';
        if (i == 0) {
            d.insert(d.begin(), '1');
            d.pop_back();
            ++s.exponent;
        } else {
            ++d[i - 1];
        }
        return s;
    }
    if (d[0] == '1' && d.find_first_not_of('0', 1) == std::string::npos) {
        d.assign(d.size(), '9');
        --s.exponent;
        return s;
    }
    std::size_t i = d.size();
    while (d[i - 1] == '0') d[--i] = '9';
    --d[i - 1];
    return s;
}

// The p-digit decimal that reads back as `magnitude`, the nearest when both do.
std::optional<Scientific> readingBack(double magnitude, int precision) {
    Scientific nearest = printed(magnitude, precision);
    const double back = std::strtod(cText(nearest).c_str(), nullptr);
    if (back == magnitude) return nearest;
    Scientific other = neighbour(std::move(nearest), back < magnitude);
    if (readsBackAs(other, magnitude)) return other;
    return std::nullopt;
}

// If some p-digit decimal reads back, so does a (p + 1)-digit one (the same with a 0 appended),
// so the fewest digits can be searched for by halving.
Scientific shortestBySearch(double magnitude) {
    int low = 0;
    int high = kMaxShortestPrecision;
    std::optional<Scientific> found;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (std::optional<Scientific> s = readingBack(magnitude, middle)) {
            found = std::move(s);
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (found && static_cast<int>(found->digits.size()) == low + 1) return *found;
    return readingBack(magnitude, low).value_or(printed(magnitude, low));
}

// Above the subnormals, 15 significant digits lie further apart than the doubles around a value,
// so at most one 15-digit decimal reads back as it; when one does, every shorter one that reads
// back is that decimal with its trailing zeros left off. That settles most values with one or
// two conversions; the others need 16 digits (where two may read back) or 17.
Scientific shortest(double magnitude) {
    if (magnitude < std::numeric_limits<double>::min()) return shortestBySearch(magnitude);
    constexpr int kFifteenDigits = 14;
    for (int precision = kFifteenDigits; precision < kMaxShortestPrecision; ++precision) {
        if (std::optional<Scientific> s = readingBack(magnitude, precision)) return *s;
    }
    return printed(magnitude, kMaxShortestPrecision);
}

std::to_chars_result put(char* first, char* last, std::string_view text) {
    if (static_cast<std::size_t>(last - first) < text.size()) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

std::string_view nonFiniteText(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [p, last) starts with `word`, ignoring ASCII case.
bool startsWithWord(const char* p, const char* last, std::string_view word) {
    if (static_cast<std::size_t>(last - p) < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

std::to_chars_result toCharsScientific(char* first, char* last, double value) {
    if (!std::isfinite(value)) return put(first, last, nonFiniteText(value));
    std::string text = std::signbit(value) ? "-" : "";
    if (value == 0) return put(first, last, text + "0e+00");
    Scientific s = shortest(std::fabs(value));
    while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
    text += s.digits.substr(0, 1);
    if (s.digits.size() > 1) text.append(1, '.').append(s.digits, 1);
    text += s.exponent < 0 ? "e-" : "e+";
    const std::string exponent = std::to_string(std::abs(s.exponent));
    if (exponent.size() < 2) text += '0';
    return put(first, last, text + exponent);
}

std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
    if (!std::isfinite(value)) return put(first, last, nonFiniteText(value));
    const int length = std::snprintf(nullptr, 0, "%.*e", precision, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*e", precision, value);
    text.pop_back();
    return put(first, last, text);
}

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;

    if (startsWithWord(p, last, "inf")) {
        p += startsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, std::errc()};
    }
    if (startsWithWord(p, last, "nan")) {
        p += 3;
        // An optional "(n-char-sequence)", taken only when it is closed.
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (isDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') ||
                                (*q >= 'A' && *q <= 'Z'))) {
                ++q;
            }
            if (q < last && *q == ')') p = q + 1;
        }
        value = negative ? -std::nan("") : std::nan("");
        return {p, std::errc()};
    }

    bool nonZeroDigit = false;
    int digits = 0;
    for (; p < last && isDigit(*p); ++p, ++digits) nonZeroDigit |= *p != '0';
    if (p < last && *p == '.') {
        for (++p; p < last && isDigit(*p); ++p, ++digits) nonZeroDigit |= *p != '0';
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && isDigit(*q)) {
            while (q < last && isDigit(*q)) ++q;
            p = q;
        }
    }

    const std::string text(first, p);
    const double result = std::strtod(text.c_str(), nullptr);
    if (std::isinf(result) || (result == 0 && nonZeroDigit)) {
        return {p, std::errc::result_out_of_range};
    }
    value = result;
    return {p, std::errc()};
}

}  // namespace velorin::portable

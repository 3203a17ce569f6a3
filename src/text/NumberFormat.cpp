/*
 * Turns doubles into text, plainly or through a field mask, and reads typed numbers back. Finite
 * nonzero values pass through scientificDigits, whose Decimal keeps digits and exponent apart, so
 * placing the point is work on characters. formatWithMask walks the mask, asks fieldAt at each
 * position whether a field begins there, and hands the next item to formatField. parseNumber goes
 * the other way: it checks the spelling itself, rewrites it and leaves the conversion to
 * fromChars.
 */
#include "text/NumberFormat.h"

// Both forms start from the shortest round-trip digits of std::to_chars (CharConv.h). Plain numbers
// cap them at 16 significant digits. Masked numbers round that digit string half away from zero, so
// a value is rounded as it reads (0.995 is a tie and gives 1.00), not on the binary value behind it
// (0.99499999999999999555...).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "text/CharConv.h"
#include "text/FatalError.h"

namespace velorin {

namespace {

constexpr int kMaxPlainDigits = 16;
// Decimal exponents outside [kMinPlainExponent, kMaxPlainExponent] print in exponent form.
constexpr int kMinPlainExponent = -17;
constexpr int kMaxPlainExponent = 15;
constexpr const char* kTypeMismatch = "Typen unverträglich";

// A positive finite value as significant digits d1 d2 ... (no trailing zeros) times
// 10^(exponent - digits.size() + 1): `exponent` is the decimal exponent of the first digit.
struct Decimal {
    // For example, 1500 is held as "15" with exponent 3, and 0.05 as "5" with exponent -2.
    std::string digits;
    int exponent = 0;
};

// With `precision` the text has that many digits after the point; without it, the fewest that
// round-trip. 1500 is written as "1.5e+03", and the mantissa and exponent are then picked apart at
// the 'e'.
Decimal scientificDigits(double magnitude, std::optional<int> precision) {
    char buffer[64];
    const std::to_chars_result result =
        precision ? toCharsScientific(buffer, buffer + sizeof buffer, magnitude, *precision)
                  : toCharsScientific(buffer, buffer + sizeof buffer, magnitude);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    Decimal decimal;
    for (const char c : text.substr(0, e)) {
        if (c != '.') decimal.digits += c;
    }
    const std::string_view exponentText = text.substr(e + 1);
    // std::from_chars reads a minus sign but refuses a plus, so the plus has to be stepped over.
    const std::size_t skip = exponentText.front() == '+' ? 1 : 0;
    std::from_chars(exponentText.data() + skip, exponentText.data() + exponentText.size(),
                    decimal.exponent);
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
    return decimal;
}

// The shortest form can need 17 digits. The value is then written again with 15 digits after the
// first, 16 in all: 0.30000000000000004 becomes 3.000000000000000e-01, and trimming the zeros
// leaves "3", printed as ".3".
Decimal plainDigits(double magnitude) {
    Decimal decimal = scientificDigits(magnitude, std::nullopt);
    if (decimal.digits.size() > kMaxPlainDigits) {
        decimal = scientificDigits(magnitude, kMaxPlainDigits - 1);
    }
    return decimal;
}

std::string exponentForm(const Decimal& decimal) {
    std::string text = decimal.digits.substr(0, 1);
    if (decimal.digits.size() > 1) text.append(1, '.').append(decimal.digits, 1);
    text += decimal.exponent < 0 ? "E-" : "E+";
    const std::string exponent = std::to_string(std::abs(decimal.exponent));
    if (exponent.size() < 2) text += '0';
    return text + exponent;
}

// The exponent decides where the point goes. "5" with exponent -2 gives ".05"; "15" with exponent
// 3 has four integer places and is filled up to "1500"; "125" with exponent 1 is split into
// "12.5".
std::string positionalForm(const Decimal& decimal) {
    const std::string& digits = decimal.digits;
    if (decimal.exponent < 0) {
        return std::string(1, '.')
            .append(static_cast<std::size_t>(-decimal.exponent - 1), '0')
            .append(digits);
    }
    const std::size_t integerDigits = static_cast<std::size_t>(decimal.exponent) + 1;
    if (digits.size() <= integerDigits) {
        return digits + std::string(integerDigits - digits.size(), '0');
    }
    return digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

// --- field masks ---

enum class FieldKind { Number, FirstCharacter, WholeText, FixedText };

struct Field {
    FieldKind kind = FieldKind::Number;
    std::size_t length = 0;  // characters of the mask it occupies (its width when printed)
    int decimals = 0;        // numeric fields: '#' signs after the point
    bool hasPoint = false;   // numeric fields
};

// The field that begins at `pos`, if one does.
std::optional<Field> fieldAt(std::string_view mask, std::size_t pos) {
    const char c = mask[pos];
    if (c == '!') return Field{FieldKind::FirstCharacter, 1};
    if (c == '&') return Field{FieldKind::WholeText, 1};
    if (c == '\\') {
        std::size_t end = pos + 1;
        while (end < mask.size() && mask[end] == ' ') ++end;
        // The length counts both backslashes. An opening one that meets anything but spaces before
        // its partner is ordinary text.
        if (end < mask.size() && mask[end] == '\\') {
            return Field{FieldKind::FixedText, end - pos + 1};
        }
        return std::nullopt;
    }
    // A point opens a field only when a '#' follows, so a full stop in the mask is printed as it
    // stands.
    const bool opensNumber =
        c == '#' || (c == '.' && pos + 1 < mask.size() && mask[pos + 1] == '#');
    if (!opensNumber) return std::nullopt;
    Field field;
    std::size_t end = pos;
    // A second point ends the field and may open the next: "#.#.#" is read as "#.#" followed by
    // ".#".
    for (; end < mask.size(); ++end) {
        if (mask[end] == '#') {
            if (field.hasPoint) ++field.decimals;
        } else if (mask[end] == '.' && !field.hasPoint) {
            field.hasPoint = true;
        } else {
            break;
        }
    }
    field.length = end - pos;
    return field;
}

// formatWithMask relies on this check: with items but no field, its loop would restart the mask
// forever without using up an item.
bool maskHasField(std::string_view mask) {
    for (std::size_t pos = 0; pos < mask.size(); ++pos) {
        if (fieldAt(mask, pos)) return true;
    }
    return false;
}

// The digits of `magnitude` rounded half away from zero to `decimals` places, without the point:
// the last `decimals` characters are the fraction.
std::string roundedDigits(double magnitude, int decimals) {
    // Traced for 0.995 and two decimals: "995" with exponent -1 becomes "0995", of which three
    // characters are kept. The fourth is '5', so "099" is rounded up to "100", read as 1.00.
    const Decimal decimal = scientificDigits(magnitude, std::nullopt);
    // The value's digits with `integerDigits` of them before the point.
    const bool belowOne = decimal.exponent < 0;
    std::string digits =
        belowOne ? std::string(static_cast<std::size_t>(-decimal.exponent), '0') + decimal.digits
                 : decimal.digits;
    const std::size_t integerDigits = belowOne ? 1 : static_cast<std::size_t>(decimal.exponent) + 1;
    const std::size_t kept = integerDigits + static_cast<std::size_t>(decimals);
    // Pads with zeros so that the digit after the last kept one exists and can be tested.
    digits.resize(std::max(digits.size(), kept + 1), '0');
    // The first dropped digit settles the rounding alone, because a tie also goes up in magnitude.
    const bool roundUp = digits[kept] >= '5';
    digits.resize(kept);
    if (roundUp) {
        // The carry turns trailing nines into zeros. When all are nines, a 1 goes in front and the
        // text grows by one: 99.5 without decimals gives "100". The caller must therefore count
        // the fraction from the end.
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    return digits;
}

// Returns text exactly as wide as the field, or longer with a leading '%' when the number does not
// fit; NaN and infinities take the '%' form at any width.
std::string formatNumberField(double value, const Field& field) {
    const std::size_t width = field.length;
    if (std::isnan(value)) return "%NaN";
    if (std::isinf(value)) return value < 0 ? "%-Inf" : "%Inf";

    const std::size_t decimals = static_cast<std::size_t>(field.decimals);
    const std::string digits = roundedDigits(std::fabs(value), field.decimals);
    std::string integerPart = digits.substr(0, digits.size() - decimals);
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    // Leading zeros go, even the single one of a value below one; it comes back further down if
    // there is room for it.
    integerPart.erase(0, firstNonZero == std::string::npos ? integerPart.size() : firstNonZero);
    // A field without a point would otherwise print nothing for zero.
    if (integerPart.empty() && !field.hasPoint) integerPart = '0';

    std::string body = integerPart;
    if (field.hasPoint) body.append(1, '.').append(digits, digits.size() - decimals);
    // For -0.001, "#.##" has room and prints "-.00", while ".##" drops the sign and prints ".00"
    // rather than overflow.
    const bool roundsToZero = digits.find_first_not_of('0') == std::string::npos;
    // A negative value that rounds to zero keeps its sign only where the sign fits.
    const bool showMinus = value < 0 && !(roundsToZero && body.size() + 1 > width);
    const std::string sign = showMinus ? "-" : "";

    // Nothing is cut off: 123.4 in "#.#" gives "%123.4".
    if (sign.size() + body.size() > width) return "%" + sign + body;
    // The zero before the point is optional and yields to the width: 0.5 gives "0.50" in "#.##"
    // but ".50" in ".##".
    if (integerPart.empty() && sign.size() + body.size() < width) body.insert(body.begin(), '0');
    const std::string number = sign + body;
    return std::string(width - number.size(), ' ') + number;
}

std::string formatTextField(const std::string& text, const Field& field) {
    switch (field.kind) {
        case FieldKind::FirstCharacter:
            // An empty text still fills its one column.
            return text.empty() ? std::string(" ") : text.substr(0, 1);
        case FieldKind::WholeText:
            return text;
        case FieldKind::FixedText: {
            // A longer text is cut to the field and a shorter one filled with spaces on the right,
            // so the width stays fixed.
            std::string cut = text.substr(0, field.length);
            cut.resize(field.length, ' ');
            return cut;
        }
        case FieldKind::Number:
            break;
    }
    throw FatalError(kTypeMismatch);
}

std::string formatField(const FieldItem& item, const Field& field) {
    const bool numericField = field.kind == FieldKind::Number;
    if (const double* number = std::get_if<double>(&item)) {
        if (!numericField) throw FatalError(kTypeMismatch);
        return formatNumberField(*number, field);
    }
    if (numericField) throw FatalError(kTypeMismatch);
    // An item has just two possible kinds, so one that is not a double is taken as a string.
    return formatTextField(std::get<std::string>(item), field);
}

// The decimal exponent of the first significant digit of digits[0..] with `integerDigits` before
// the point, or nothing when all digits are zero.
std::optional<long long> leadingDigitExponent(std::string_view digits, std::size_t integerDigits) {
    // "001.23" arrives as "00123" with 3 integer digits; the first nonzero digit is at index 2, so
    // the result is 3 - 2 - 1 = 0. "0.005" gives 1 - 3 - 1 = -3.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return std::nullopt;
    return static_cast<long long>(integerDigits) - static_cast<long long>(first) - 1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string formatPlainNumber(double value) {
    if (std::isnan(value)) return " NaN ";
    if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
    if (value == 0) return " 0 ";
    const Decimal decimal = plainDigits(std::fabs(value));
    const bool exponent =
        decimal.exponent < kMinPlainExponent || decimal.exponent > kMaxPlainExponent;
    return std::string(1, value < 0 ? '-' : ' ')
        .append(exponent ? exponentForm(decimal) : positionalForm(decimal))
        .append(1, ' ');
}

// The mask "##, " with the items 1 and 2 is walked twice and gives " 1,  2, ". With "# x #" and
// the single item 1, the text between the fields is still printed, giving "1 x ".
std::string formatWithMask(std::string_view mask, const std::vector<FieldItem>& items) {
    if (!items.empty() && !maskHasField(mask)) throw FatalError(fatal::kIllegalFunctionCall);
    std::string out;
    std::size_t next = 0;
    std::size_t pos = 0;
    for (;;) {
        // The end is tested before fieldAt, which reads the character at `pos` without a check of
        // its own.
        if (pos == mask.size()) {
            if (next == items.size()) break;
            pos = 0;
        }
        if (const std::optional<Field> field = fieldAt(mask, pos)) {
            if (next == items.size()) break;
            out += formatField(items[next++], *field);
            // Advances by the field's width in the mask, not by the length of what was printed:
            // '&' takes one mask character however long its text is.
            pos += field->length;
        } else {
            out += mask[pos++];
        }
    }
    return out;
}

std::optional<double> parseNumber(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    text = text.substr(begin, text.find_last_not_of(' ') - begin + 1);

    std::size_t i = 0;
    // Moves the shared `i` past a run of digits and returns that run, which may be empty.
    const auto digitsFrom = [&](std::size_t from) {
        while (i < text.size() && isDigit(text[i])) ++i;
        return text.substr(from, i - from);
    };
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    const std::string_view integerDigits = digitsFrom(i);
    std::string_view fractionDigits;
    // The increment steps over the point before the run is read, so the slice starts at the first
    // fraction digit.
    if (i < text.size() && text[i] == '.') fractionDigits = digitsFrom(++i);
    // Refuses a lone sign or point, while ".5" and "5." each have one side filled.
    if (integerDigits.empty() && fractionDigits.empty()) return std::nullopt;

    std::string_view exponentDigits;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        exponentDigits = digitsFrom(i);
        if (exponentDigits.empty()) return std::nullopt;
    }
    // Whatever is left over, as in "12a" or "1 2", makes the whole text no number.
    if (i != text.size()) return std::nullopt;

    // std::from_chars takes neither a leading plus nor a D exponent, so the checked parts are put
    // together anew: "+.5D3" becomes "0.5e3".
    std::string canonical = negative ? "-" : "";
    canonical.append(integerDigits.empty() ? "0" : integerDigits);
    if (!fractionDigits.empty()) canonical.append(".").append(fractionDigits);
    if (!exponentDigits.empty()) {
        canonical.append(negativeExponent ? "e-" : "e").append(exponentDigits);
    }
    double value = 0;
    const std::from_chars_result result =
        fromChars(canonical.data(), canonical.data() + canonical.size(), value);
    if (result.ec == std::errc() && result.ptr == canonical.data() + canonical.size()) {
        return value;
    }
    if (result.ec != std::errc::result_out_of_range) return std::nullopt;

    // Out of range is either an overflow (refused) or an underflow, which is taken as zero.
    std::string allDigits(integerDigits);
    // The written exponent alone does not tell overflow from underflow, since many digits can
    // outweigh it; the place of the first nonzero digit is added to it.
    allDigits.append(fractionDigits);
    const std::optional<long long> leading = leadingDigitExponent(allDigits, integerDigits.size());
    long long exponent = 0;
    for (const char c : exponentDigits) {
        // The cap keeps a very long exponent from overflowing the counter, and a billion times ten
        // still fits.
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    }
    if (negativeExponent) exponent = -exponent;
    // An out-of-range value is far from 1, so the sign is enough: "1e400" gives 400 and is
    // refused, "1e-400" gives -400 and becomes zero. Digits that are all zero have no leading
    // place and give zero too.
    if (leading && *leading + exponent > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
}

}  // namespace velorin

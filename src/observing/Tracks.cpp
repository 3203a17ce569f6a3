// The tracks file is a small CSV text: UTF-8 (a byte order mark is skipped), lines ending in LF
// or CR LF, the last one possibly without; empty lines and lines whose first non-blank character
// is '#' are skipped; the first other line is the header, every later one a row of four fields.
// Fields are split at commas and trimmed of blanks; a field may be put in double quotes to hold
// commas ("" stands for one quote). A row's date is YYYY-MM-DD (0h UT) or, for a transit timed at
// the eyepiece, a UT instant YYYY-MM-DDTHH:MM[:SS]Z. Rows of different features may be
// interleaved; each feature's own rows must come in strictly increasing date order.
//
// A track is linear between its rows in unwrapped longitude: each step between neighbouring rows
// is taken the short way round, in (-180, 180], so 355 then 5 is +10 and a step of exactly 180 is
// +180. Before the first row the track holds the first row's value. After the last row it goes on
// at the mean rate of its last 365 days: the unwrapped change of the track itself (interpolated
// as above) from 365 days before the last row to the last row, divided by 365 days. A track
// shorter than that takes the rate of its last two rows, a track of one row has rate 0. The
// extrapolation runs for at most 730 days, after which the value is held.

#include "observing/Tracks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "text/CharConv.h"
#include "text/Utf8.h"
#include "time/Instant.h"

namespace velorin {

namespace {

constexpr std::string_view kHeader = "feature,date,longitude_deg,source";
constexpr std::string_view kColumns[] = {"feature", "date", "longitude_deg", "source"};
constexpr std::size_t kColumnCount = std::size(kColumns);
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kMaxShownItem = 40;

constexpr double kSecondsPerDay = 86400;
constexpr double kRateWindow_s = 365 * kSecondsPerDay;
constexpr double kMaxExtrapolation_s = 730 * kSecondsPerDay;

// A text from the file as a message shows it: in double quotes, long ones shortened, control
// characters and bytes that are not UTF-8 written as escapes, so the message stays one line.
std::string quoted(std::string_view text) {
    std::string shown = "\"";
    std::size_t pos = 0;
    std::size_t characters = 0;
    while (pos < text.size()) {
        if (characters == kMaxShownItem) {
            shown += "...";
            break;
        }
        const std::size_t start = pos;
        const std::optional<char32_t> c = decodeUtf8(text, pos);
        if (c && *c >= 0x20 && *c != 0x7F && !(*c >= 0x80 && *c < 0xA0)) {
            shown.append(text.substr(start, pos - start));
        } else {
            if (!c) pos = start + 1;  // a byte that starts no UTF-8 character
            for (std::size_t i = start; i < pos; ++i) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X",
                              static_cast<unsigned char>(text[i]));
                shown += escape;
            }
        }
        ++characters;
    }
    return shown + "\"";
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

void settleDrift(FeatureTrack& track);

// The number of LFs in `text`, counted in blocks of 255 bytes into a byte, which compilers turn
// into vector code.
std::size_t lineEnds(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t block = 0; block < text.size(); block += 255) {
        const std::size_t end = std::min(text.size(), block + 255);
        std::uint8_t inBlock = 0;
        for (std::size_t i = block; i < end; ++i) inBlock += text[i] == '\n' ? 1 : 0;
        count += inBlock;
    }
    return count;
}

// The place of the first comma in `line` from `from` on, else the line's length: eight bytes at a
// time where they are in the order of the text.
std::size_t commaFrom(std::string_view line, std::size_t from) {
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line.data() + i, 8);
            const std::uint64_t x = word ^ (kOnes * ',');
            // The lowest set high bit marks the first byte of x that is 0.
            const std::uint64_t zeros = (x - kOnes) & ~x & kHighs;
            if (zeros != 0) return i + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    while (i < line.size() && line[i] != ',') ++i;
    return i;
}

// daysFromCivil for a year of 0..9999 in int arithmetic: the same days, one era later so that
// every quotient is of non-negative numbers.
int daysOfDate(int year, int month, int day) {
    const int y = year + 400 - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return (era - 1) * 146097 + dayOfEra - 719468;
}

// The instant of a date YYYY-MM-DD that exists, the usual form of a row's date; nullopt for
// anything else.
std::optional<double> plainDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int digit[10] = {};
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        digit[i] = text[i] - '0';
        if (digit[i] < 0 || digit[i] > 9) return std::nullopt;
    }
    const int year = digit[0] * 1000 + digit[1] * 100 + digit[2] * 10 + digit[3];
    const int month = digit[5] * 10 + digit[6];
    const int day = digit[8] * 10 + digit[9];
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1]) return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return std::nullopt;
    return static_cast<double>(daysOfDate(year, month, day)) * kSecondsPerDay;
}

// A number of digits with an optional point and more digits, 15 digits at most, read as
// fromChars reads it: the digits as an integer and a power of ten are both exact doubles, so their
// quotient is the correctly rounded value. False for any other text, which fromChars reads.
bool plainDecimal(std::string_view text, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (text.size() > 16) return false;
    std::int64_t digits = 0;
    std::size_t point = text.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            ++count;
        } else if (c == '.' && point == text.size() && i > 0 && i + 1 < text.size()) {
            point = i;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15) return false;
    const std::size_t decimals = point == text.size() ? 0 : text.size() - point - 1;
    value = static_cast<double>(digits) / kPowers[decimals];
    return true;
}

struct TrackRowPlace {
    std::size_t offset = 0;  // in the whole text
    bool atEnd = false;
    int repeatsLine = 0;  // a row of the feature at the same instant: nothing goes in
};

// A row that is to be added, whose place the parser finds on its way.
struct RowToPlace {
    std::string_view feature;
    double instant = 0;
};

// Reads the rows into one store: every name and source a view into the text (or into the store's
// own texts for a field with doubled quotes), every row in one array, the names in one index, all
// sized from the count of lines before the first row is read.
class Parser {
public:
    // With `toPlace`, place() tells where that row goes.
    Parser(std::string text, const std::string& fileLabel, const RowToPlace* toPlace = nullptr)
        : store_(std::make_shared<TrackStore>()), label_(fileLabel), toPlace_(toPlace) {
        store_->text = std::move(text);
        text_ = store_->text;
        if (text_.starts_with(kByteOrderMark)) {
            text_.remove_prefix(kByteOrderMark.size());
            skipped_ = kByteOrderMark.size();
        }
    }

    FeatureTracks run() {
        // A row and a track for each line at most: nothing grows while the rows are read.
        const std::size_t lines = lineEnds(text_) + 1;
        store_->points.reserve(lines);
        store_->tracks.reserve(lines);
        store_->index = TrackIndex(lines);
        lastLine_.reserve(lines);
        bool headerSeen = false;
        while (nextLine()) {
            const std::string_view content = trimmed(line_);
            if (content.empty() || content.front() == '#') continue;
            splitFields(line_);
            if (!headerSeen) {
                checkHeader();
                headerSeen = true;
            } else {
                addRow();
            }
        }
        if (!headerSeen) {
            throw TrackFileError(label_ + ": the header line \"" + std::string(kHeader) +
                                 "\" is missing");
        }
        if (toPlace_ && !placed_) place_ = {skipped_ + text_.size(), true, 0};
        fillTracks();
        return FeatureTracks(std::move(store_));
    }

    // Where the row to place goes (after run): before the first row of its feature that comes
    // later, else after the last line.
    const TrackRowPlace& place() const { return place_; }

private:
    // The next line into line_, without its line end; false at the end of the text.
    bool nextLine() {
        if (pos_ >= text_.size()) return false;
        const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        line_ = text_.substr(pos_, end - pos_);
        if (line_.ends_with('\r')) line_.remove_suffix(1);
        lineStart_ = pos_;
        pos_ = end + 1;
        ++lineNumber_;
        if (repeating_) {
            // Rows of one feature after another: no look-ups to fetch for.
            if (aheadLine_ < lineNumber_) {
                aheadPos_ = pos_;
                aheadLine_ = lineNumber_;
            }
        } else {
            while (aheadLine_ + 1 < lineNumber_ + kAhead && aheadPos_ < text_.size()) lookAhead();
        }
        return true;
    }

    // The names of the rows some lines ahead are hashed and their slots fetched early, so that
    // in a file of many names the look-ups do not wait on the memory one after the other. A line
    // whose first field is quoted is left to addRow.
    void lookAhead() {
        const std::size_t end = std::min(text_.find('\n', aheadPos_), text_.size());
        std::string_view line = text_.substr(aheadPos_, end - aheadPos_);
        if (line.ends_with('\r')) line.remove_suffix(1);
        aheadPos_ = end + 1;
        ++aheadLine_;
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size() || line[i] == '"' || line[i] == '#') return;
        const std::string_view name = trimmed(line.substr(i, commaFrom(line, i) - i));
        if (name != aheadName_) {
            aheadName_ = name;
            aheadHash_ = TrackIndex::hashOf(name);
            store_->index.prefetch(aheadHash_);
        }
        ahead_[static_cast<std::size_t>(aheadLine_ % kAhead)] = {aheadLine_, aheadHash_};
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw TrackFileError(label_ + ", line " + std::to_string(lineNumber_) + ": " + what);
    }

    // Splits `line` into fieldCount_ fields; the first four are kept in fields_, views into the
    // line or, for a quoted field with doubled quotes, into a buffer of its own.
    void splitFields(std::string_view line) {
        fieldCount_ = 0;
        std::size_t i = 0;
        while (true) {
            std::string_view field;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i < line.size() && line[i] == '"') {
                ++i;
                const std::size_t first = i;
                bool doubled = false;
                while (true) {
                    if (i >= line.size()) fail("a quoted field has no closing quote");
                    if (line[i] == '"') {
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            doubled = true;
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    ++i;
                }
                field = line.substr(first, i - first);
                ++i;  // the closing quote
                if (doubled && fieldCount_ < kColumnCount) {
                    std::string& unquoted = unquoted_[fieldCount_];
                    unquoted.clear();
                    for (std::size_t k = 0; k < field.size(); ++k) {
                        unquoted += field[k];
                        if (field[k] == '"') ++k;  // the second of the pair
                    }
                    field = unquoted;
                }
                while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
                if (i < line.size() && line[i] != ',') {
                    fail("a quoted field is followed by " + quoted(line.substr(i, 1)) +
                         " instead of a comma");
                }
            } else {
                const std::size_t comma = commaFrom(line, i);
                field = trimmed(line.substr(i, comma - i));
                i = comma;
            }
            if (fieldCount_ < kColumnCount) fields_[fieldCount_] = field;
            ++fieldCount_;
            if (i >= line.size()) break;
            ++i;  // the comma
        }
    }

    void checkHeader() const {
        const bool matches = fieldCount_ == kColumnCount &&
                             std::equal(fields_.begin(), fields_.end(), std::begin(kColumns));
        if (!matches) {
            fail("the header is " + quoted(line_) + ", expected \"" + std::string(kHeader) + "\"");
        }
    }

    void addRow() {
        if (fieldCount_ != kColumnCount) {
            fail("the row has " + std::to_string(fieldCount_) +
                 (fieldCount_ == 1 ? " field" : " fields") + ", expected 4 (" +
                 std::string(kHeader) + ")");
        }
        const std::string_view feature = fields_[0];
        if (feature.empty()) fail("feature is empty");
        // A row of the feature of the row before needs no look-up; for another, the name's slot
        // is fetched (if lookAhead has not) while the date and the longitude are read.
        const bool sameFeature = !store_->points.empty() && feature == previousFeature_;
        const Ahead& ahead = ahead_[static_cast<std::size_t>(lineNumber_ % kAhead)];
        const bool hashed = ahead.line == lineNumber_;
        const std::uint32_t hash = sameFeature ? 0
                                   : hashed    ? ahead.hash
                                               : TrackIndex::hashOf(feature);
        if (!sameFeature && !hashed) store_->index.prefetch(hash);
        const double instant = dateOf(fields_[1]);
        const double longitude = longitudeOf(fields_[2]);

        const std::size_t index = sameFeature ? previousTrack_ : trackOf(feature, hash);
        previousFeature_ = store_->tracks[index].feature;
        repeating_ = sameFeature;
        // While the rows are read, a track's drift holds its count of rows and its last instant.
        TrackDrift& sofar = store_->tracks[index].drift;
        if (sofar.rows > 0) {
            if (instant == sofar.lastRow_s) {
                fail("date " + quoted(fields_[1]) + " of " + quoted(feature) +
                     " repeats the date of line " + std::to_string(lastLine_[index]));
            }
            if (instant < sofar.lastRow_s) {
                fail("date " + quoted(fields_[1]) + " of " + quoted(feature) +
                     " comes before the date of line " + std::to_string(lastLine_[index]) +
                     "; the rows of a feature go in date order");
            }
        }
        sofar.lastRow_s = instant;
        ++sofar.rows;
        lastLine_[index] = lineNumber_;
        if (toPlace_ && !placed_ && feature == toPlace_->feature) {
            if (instant == toPlace_->instant) {
                place_ = {0, false, lineNumber_};
                placed_ = true;
            } else if (instant > toPlace_->instant) {
                place_ = {skipped_ + lineStart_, false, 0};
                placed_ = true;
            }
        }
        if (grouped_ && index < previousTrack_) {
            // The first row away from its track's others: the tracks of the rows so far follow
            // from their counts.
            grouped_ = false;
            rowTrack_.reserve(store_->points.capacity());
            for (std::size_t track = 0; track < store_->tracks.size(); ++track) {
                const std::size_t rows =
                    store_->tracks[track].drift.rows - (track == index ? 1 : 0);
                rowTrack_.insert(rowTrack_.end(), rows, static_cast<std::uint32_t>(track));
            }
        }
        if (!grouped_) rowTrack_.push_back(static_cast<std::uint32_t>(index));
        previousTrack_ = index;
        store_->points.push_back({instant, longitude, held(fields_[3], 3)});
    }

    // The number of the track of `feature` (its `hash`), a new one for a name not seen before.
    std::size_t trackOf(std::string_view feature, std::uint32_t hash) {
        std::vector<FeatureTrack>& tracks = store_->tracks;
        TrackIndex::Slot& slot = store_->index.slotOf(
            hash, [&](std::size_t track) { return tracks[track].feature == feature; });
        if (slot.track == 0) {
            if (tracks.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
                fail("too many features");
            slot = {hash, static_cast<std::uint32_t>(tracks.size() + 1)};
            tracks.push_back({held(feature, 0), {}, {}});
            lastLine_.push_back(0);
        }
        return slot.track - 1;
    }

    // Field `column`, which may lie in the buffer the next row reuses, where it stays.
    std::string_view held(std::string_view field, std::size_t column) {
        return field.data() == unquoted_[column].data() ? store_->texts.emplace_back(field) : field;
    }

    // Each track's rows side by side, in the order of the file; rows of features that take
    // turns are sorted by track first (by counting).
    void fillTracks() {
        std::vector<FeatureTrack>& tracks = store_->tracks;
        std::vector<TrackPoint>& points = store_->points;
        if (!grouped_) {
            std::vector<std::size_t> next(tracks.size());
            for (std::size_t track = 1; track < tracks.size(); ++track)
                next[track] = next[track - 1] + tracks[track - 1].drift.rows;
            std::vector<TrackPoint> sorted(points.size());
            for (std::size_t row = 0; row < points.size(); ++row)
                sorted[next[rowTrack_[row]]++] = points[row];
            points = std::move(sorted);
        }
        const std::span<const TrackPoint> all(points);
        std::size_t first = 0;
        for (FeatureTrack& track : tracks) {
            track.points = all.subspan(first, track.drift.rows);
            first += track.drift.rows;
            settleDrift(track);
        }
    }

    // The instant of a date YYYY-MM-DD (0h UT) or of a UT time YYYY-MM-DDTHH:MM[:SS]Z, as an
    // observed transit's row gives it.
    double dateOf(std::string_view text) const {
        if (const std::optional<double> instant = plainDate(text)) return *instant;
        const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
            int value = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                if (text[i] < '0' || text[i] > '9') return std::nullopt;
                value = value * 10 + (text[i] - '0');
            }
            return value;
        };
        const auto notADate = [&]() {
            fail("date " + quoted(text) +
                 " is not a date YYYY-MM-DD or a UT time YYYY-MM-DDTHH:MM[:SS]Z");
        };
        const bool dated = text.size() >= 10 && text[4] == '-' && text[7] == '-';
        const std::optional<int> year = dated ? digits(0, 4) : std::nullopt;
        const std::optional<int> month = dated ? digits(5, 2) : std::nullopt;
        const std::optional<int> day = dated ? digits(8, 2) : std::nullopt;
        if (!year || !month || !day) notADate();
        std::optional<int> hour = 0, minute = 0, second = 0;
        if (text.size() != 10) {
            const bool timed = (text.size() == 17 || text.size() == 20) && text[10] == 'T' &&
                               text[13] == ':' && text.back() == 'Z' &&
                               (text.size() == 17 || text[16] == ':');
            if (!timed) notADate();
            hour = digits(11, 2);
            minute = digits(14, 2);
            second = text.size() == 20 ? digits(17, 2) : 0;
            if (!hour || !minute || !second) notADate();
        }
        static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
        if (*month < 1 || *month > 12 || *day < 1 ||
            *day > kMonthDays[*month - 1] + (*month == 2 && leap ? 1 : 0) || *hour > 23 ||
            *minute > 59 || *second > 59) {
            fail("date " + quoted(text) + " does not exist");
        }
        return static_cast<double>(daysOfDate(*year, *month, *day)) * kSecondsPerDay +
               *hour * 3600.0 + *minute * 60.0 + *second;
    }

    double longitudeOf(std::string_view text) const {
        double value = 0;
        if (!plainDecimal(text, value)) {
            const char* end = text.data() + text.size();
            const auto [stop, error] = fromChars(text.data(), end, value);
            if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
                fail("longitude_deg " + quoted(text) + " is not a number");
            }
        }
        if (value < 0 || value > 360) fail("longitude_deg " + quoted(text) + " is outside 0..360");
        return value;
    }

    std::shared_ptr<TrackStore> store_;
    std::string_view text_;    // without its byte order mark
    std::size_t skipped_ = 0;  // the mark's bytes
    const std::string& label_;
    const RowToPlace* toPlace_ = nullptr;
    TrackRowPlace place_;
    bool placed_ = false;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int lineNumber_ = 0;
    std::string_view line_;
    std::array<std::string_view, kColumnCount> fields_;
    std::size_t fieldCount_ = 0;
    std::array<std::string, kColumnCount> unquoted_;
    // Whether every track's rows come together so far; if not, the track of each row.
    bool grouped_ = true;
    std::vector<std::uint32_t> rowTrack_;
    std::size_t previousTrack_ = 0;     // of the row before
    std::vector<int> lastLine_;         // of each track
    std::string_view previousFeature_;  // the name of the row before, as its track holds it
    bool repeating_ = false;            // the row before had the feature of the one before it
    static constexpr int kAhead = 16;   // lines
    struct Ahead {
        int line = 0;
        std::uint32_t hash = 0;
    };
    std::array<Ahead, kAhead> ahead_ = {};  // by line number
    std::size_t aheadPos_ = 0;
    int aheadLine_ = 0;
    std::string_view aheadName_;
    std::uint32_t aheadHash_ = 0;
};

// The step from longitude a to longitude b the short way round, in (-180, 180].
double shortStep(double a, double b) {
    double step = std::fmod(b - a, 360.0);
    if (step > 180) step -= 360;
    if (step <= -180) step += 360;
    return step;
}

// The unwrapped change of the track from instant t (within its rows) to its last row.
double changeToLastRow(std::span<const TrackPoint> points, double t) {
    const auto after =
        std::upper_bound(points.begin(), points.end(), t,
                         [](double v, const TrackPoint& p) { return v < p.posixSeconds; });
    if (after == points.end()) return 0;
    const TrackPoint& next = *after;
    double change = 0;
    if (after != points.begin()) {
        const TrackPoint& before = *(after - 1);
        const double fraction =
            (t - before.posixSeconds) / (next.posixSeconds - before.posixSeconds);
        change = (1 - fraction) * shortStep(before.longitude_deg, next.longitude_deg);
    }
    for (auto p = after; p + 1 != points.end(); ++p) {
        change += shortStep(p->longitude_deg, (p + 1)->longitude_deg);
    }
    return change;
}

// Degrees per second after the last row.
double rateAfterLastRow(std::span<const TrackPoint> points) {
    if (points.size() < 2) return 0;
    const double last = points.back().posixSeconds;
    if (points.front().posixSeconds <= last - kRateWindow_s) {
        return changeToLastRow(points, last - kRateWindow_s) / kRateWindow_s;
    }
    const TrackPoint& before = points[points.size() - 2];
    return shortStep(before.longitude_deg, points.back().longitude_deg) /
           (last - before.posixSeconds);
}

void settleDrift(FeatureTrack& track) {
    if (track.points.empty()) return;
    track.drift = {track.points.size(), track.points.back().posixSeconds,
                   rateAfterLastRow(track.points)};
}

double intoCircle(double longitude_deg) {
    double value = longitude_deg - 360 * std::floor(longitude_deg / 360);
    if (value >= 360) value = 0;
    return value;
}

}  // namespace

FeatureTracks parseTracks(std::string text, const std::string& fileLabel) {
    return Parser(std::move(text), fileLabel).run();
}

bool isTrackFieldText(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> c = decodeUtf8(text, pos);
        if (!c || *c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0)) return false;
    }
    return true;
}

std::string trackFieldText(std::string_view text) {
    const bool plain = !text.empty() && text.find_first_of(",\"") == std::string_view::npos &&
                       trimmed(text) == text && text.front() != '#';
    if (plain) return std::string(text);
    std::string field = "\"";
    for (const char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

std::string trackRowText(const NewTrackRow& row) {
    const UtcFields f = utcFieldsFromPosixSeconds(std::round(row.utcPosixSeconds));
    char instant[48];
    std::snprintf(instant, sizeof instant, "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                  static_cast<long long>(f.year), f.month, f.day, f.hour, f.minute,
                  static_cast<int>(f.second));
    double longitude = std::round(row.longitude_deg * 10) / 10;
    if (longitude >= 360 || longitude < 0) longitude = 0;
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.1f", longitude);
    return trackFieldText(row.feature) + "," + instant + "," + degrees + "," +
           trackFieldText(row.source);
}

TrackRowAdded addTrackRow(std::string_view text, const std::string& fileLabel,
                          const NewTrackRow& row) {
    const RowToPlace toPlace{row.feature, std::round(row.utcPosixSeconds)};
    Parser parser(std::string(text), fileLabel, &toPlace);
    parser.run();
    const TrackRowPlace& place = parser.place();
    TrackRowAdded added;
    if (place.repeatsLine > 0) {
        added.repeatsLine = place.repeatsLine;
        return added;
    }
    // The new line ends as the file's first line does.
    const std::size_t firstEnd = text.find('\n');
    const std::string_view lineEnd =
        firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
    added.row = trackRowText(row);
    std::string before(text.substr(0, place.offset));
    // A last line without its line end gets one; a CR there is already the first half of one.
    if (place.atEnd && !before.empty() && before.back() != '\n')
        before += before.back() == '\r' ? std::string_view("\n") : lineEnd;
    added.line = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
    added.text = before + added.row + std::string(lineEnd) + std::string(text.substr(place.offset));
    return added;
}

std::string extrapolationMark(const FeatureTrack& track, double utcPosixSeconds) {
    if (track.points.empty() || std::isnan(utcPosixSeconds)) return {};
    const double last = track.points.back().posixSeconds;
    const double first = track.points.front().posixSeconds;
    const bool past = utcPosixSeconds > last;
    const double outside = past ? utcPosixSeconds - last : first - utcPosixSeconds;
    if (!(outside / kSecondsPerDay >= 0.5)) return {};
    const double days = std::min(outside / kSecondsPerDay, 999 * 365.25);
    char text[16];
    if (days < 999.5) {
        std::snprintf(text, sizeof text, "%c%lldd", past ? '+' : '-', std::llround(days));
    } else {
        std::snprintf(text, sizeof text, "%c%lldy", past ? '+' : '-', std::llround(days / 365.25));
    }
    return text;
}

double trackLongitude(const FeatureTrack& track, double utcPosixSeconds) {
    const TrackDrift& drift = track.drift;
    std::span<const TrackPoint> points = track.points;
    if (points.empty()) return std::numeric_limits<double>::quiet_NaN();
    const double t = utcPosixSeconds;
    // An instant that is no number gets the newest known position.
    if (std::isnan(t)) return intoCircle(points.back().longitude_deg);
    if (t <= points.front().posixSeconds) return intoCircle(points.front().longitude_deg);
    const TrackPoint& last = points.back();
    if (t >= last.posixSeconds) {
        const double elapsed = std::min(t - last.posixSeconds, kMaxExtrapolation_s);
        const bool settled = drift.rows == points.size() && drift.lastRow_s == last.posixSeconds;
        const double rate = settled ? drift.degPerS : rateAfterLastRow(points);
        return intoCircle(last.longitude_deg + rate * elapsed);
    }
    const auto after =
        std::upper_bound(points.begin(), points.end(), t,
                         [](double v, const TrackPoint& p) { return v < p.posixSeconds; });
    const TrackPoint& before = *(after - 1);
    const double fraction = (t - before.posixSeconds) / (after->posixSeconds - before.posixSeconds);
    return intoCircle(before.longitude_deg +
                      fraction * shortStep(before.longitude_deg, after->longitude_deg));
}

const FeatureTrack* findTrack(const FeatureTracks& tracks, std::string_view feature) {
    const std::string_view name = trimmed(feature);
    if (name.empty()) return nullptr;
    const FeatureTrack* track = tracks.find(name);
    return track && !track->points.empty() ? track : nullptr;
}

std::string trackUpdatedText(const FeatureTrack& track) {
    if (track.points.empty()) return {};
    const UtcFields date = utcFieldsFromPosixSeconds(track.points.back().posixSeconds);
    char text[8];
    std::snprintf(text, sizeof text, "%02d/%02d", date.month,
                  static_cast<int>(((date.year % 100) + 100) % 100));
    return text;
}

double featureLongitudeAt(const ProgramState& state, int row, double utcPosixSeconds) {
    if (row < 1 || row > kTableRows) return std::numeric_limits<double>::quiet_NaN();
    const FeatureTable& table = state.featureTable;
    const FeatureTrack* track = findTrack(state.featureTracks, table.name[row]);
    return track ? trackLongitude(*track, utcPosixSeconds) : table.longitude[row];
}

double instantOnDisplay(const ProgramState& state) {
    return posixSecondsOf(
        UtInstant{state.ephYear, state.ephMonth, state.ephDay, state.ephHour, state.ephMinute});
}

}  // namespace velorin

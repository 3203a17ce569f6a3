// The tracks file is a small CSV text: UTF-8 (a byte order mark is skipped), lines ending in LF
// or CR LF, the last one possibly without; empty lines and lines whose first non-blank character
// is '#' are skipped; the first other line is the header, every later one a row of four fields.
// Fields are split at commas and trimmed of blanks; a field may be put in double quotes to hold
// commas ("" stands for one quote). Rows of different features may be interleaved; each
// feature's own rows must come in strictly increasing date order.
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
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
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

class Parser {
public:
    Parser(std::string_view text, const std::string& fileLabel) : text_(text), label_(fileLabel) {
        if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
    }

    FeatureTracks run() {
        bool headerSeen = false;
        while (nextLine()) {
            const std::string_view content = trimmed(line_);
            if (content.empty() || content.front() == '#') continue;
            const std::vector<std::string> fields = splitFields(line_);
            if (!headerSeen) {
                checkHeader(fields);
                headerSeen = true;
            } else {
                addRow(fields);
            }
        }
        if (!headerSeen) {
            throw TrackFileError(label_ + ": the header line \"" + std::string(kHeader) +
                                 "\" is missing");
        }
        return std::move(tracks_);
    }

private:
    // The next line into line_, without its line end; false at the end of the text.
    bool nextLine() {
        if (pos_ >= text_.size()) return false;
        const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        line_ = text_.substr(pos_, end - pos_);
        if (line_.ends_with('\r')) line_.remove_suffix(1);
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw TrackFileError(label_ + ", line " + std::to_string(lineNumber_) + ": " + what);
    }

    std::vector<std::string> splitFields(std::string_view line) const {
        std::vector<std::string> fields;
        std::size_t i = 0;
        while (true) {
            std::string field;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i < line.size() && line[i] == '"') {
                ++i;
                while (true) {
                    if (i >= line.size()) fail("a quoted field has no closing quote");
                    if (line[i] == '"') {
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += line[i++];
                }
                while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
                if (i < line.size() && line[i] != ',') {
                    fail("a quoted field is followed by " + quoted(line.substr(i, 1)) +
                         " instead of a comma");
                }
            } else {
                const std::size_t comma = std::min(line.find(',', i), line.size());
                field = std::string(trimmed(line.substr(i, comma - i)));
                i = comma;
            }
            fields.push_back(std::move(field));
            if (i >= line.size()) break;
            ++i;  // the comma
        }
        return fields;
    }

    void checkHeader(const std::vector<std::string>& fields) const {
        const bool matches = fields.size() == kColumnCount &&
                             std::equal(fields.begin(), fields.end(), std::begin(kColumns));
        if (!matches) {
            fail("the header is " + quoted(line_) + ", expected \"" + std::string(kHeader) + "\"");
        }
    }

    void addRow(const std::vector<std::string>& fields) {
        if (fields.size() != kColumnCount) {
            fail("the row has " + std::to_string(fields.size()) +
                 (fields.size() == 1 ? " field" : " fields") + ", expected 4 (" +
                 std::string(kHeader) + ")");
        }
        const std::string& feature = fields[0];
        if (feature.empty()) fail("feature is empty");
        const double instant = dateOf(fields[1]);
        const double longitude = longitudeOf(fields[2]);

        auto track = std::find_if(tracks_.begin(), tracks_.end(),
                                  [&](const FeatureTrack& t) { return t.feature == feature; });
        if (track == tracks_.end()) {
            tracks_.push_back({feature, {}});
            lastLines_.push_back(0);
            track = tracks_.end() - 1;
        }
        const std::size_t index = static_cast<std::size_t>(track - tracks_.begin());
        if (!track->points.empty()) {
            const double previous = track->points.back().posixSeconds;
            const std::string where = " of line " + std::to_string(lastLines_[index]);
            if (instant == previous) {
                fail("date " + quoted(fields[1]) + " of " + quoted(feature) + " repeats the date" +
                     where);
            }
            if (instant < previous) {
                fail("date " + quoted(fields[1]) + " of " + quoted(feature) +
                     " comes before the date" + where + "; the rows of a feature go in date order");
            }
        }
        track->points.push_back({instant, longitude, fields[3]});
        lastLines_[index] = lineNumber_;
    }

    // 0h UT of a date written YYYY-MM-DD.
    double dateOf(const std::string& text) const {
        const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
            int value = 0;
            for (std::size_t i = from; i < from + count; ++i) {
                if (text[i] < '0' || text[i] > '9') return std::nullopt;
                value = value * 10 + (text[i] - '0');
            }
            return value;
        };
        const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
        const std::optional<int> year = shaped ? digits(0, 4) : std::nullopt;
        const std::optional<int> month = shaped ? digits(5, 2) : std::nullopt;
        const std::optional<int> day = shaped ? digits(8, 2) : std::nullopt;
        if (!year || !month || !day) fail("date " + quoted(text) + " is not a date YYYY-MM-DD");
        const double instant = posixSecondsFromUtc(*year, *month, *day, 0, 0, 0);
        const UtcFields back = utcFieldsFromPosixSeconds(instant);
        if (*month < 1 || *month > 12 || back.day != *day || back.month != *month) {
            fail("date " + quoted(text) + " does not exist");
        }
        return instant;
    }

    double longitudeOf(const std::string& text) const {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = fromChars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
            fail("longitude_deg " + quoted(text) + " is not a number");
        }
        if (value < 0 || value > 360) fail("longitude_deg " + quoted(text) + " is outside 0..360");
        return value;
    }

    std::string_view text_;
    const std::string& label_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
    std::string_view line_;
    FeatureTracks tracks_;
    std::vector<int> lastLines_;  // per track, the line of its latest row
};

// The step from longitude a to longitude b the short way round, in (-180, 180].
double shortStep(double a, double b) {
    double step = std::fmod(b - a, 360.0);
    if (step > 180) step -= 360;
    if (step <= -180) step += 360;
    return step;
}

// The unwrapped change of the track from instant t (within its rows) to its last row.
double changeToLastRow(const std::vector<TrackPoint>& points, double t) {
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
double rateAfterLastRow(const std::vector<TrackPoint>& points) {
    if (points.size() < 2) return 0;
    const double last = points.back().posixSeconds;
    if (points.front().posixSeconds <= last - kRateWindow_s) {
        return changeToLastRow(points, last - kRateWindow_s) / kRateWindow_s;
    }
    const TrackPoint& before = points[points.size() - 2];
    return shortStep(before.longitude_deg, points.back().longitude_deg) /
           (last - before.posixSeconds);
}

double intoCircle(double longitude_deg) {
    double value = longitude_deg - 360 * std::floor(longitude_deg / 360);
    if (value >= 360) value = 0;
    return value;
}

}  // namespace

FeatureTracks parseTracks(std::string_view text, const std::string& fileLabel) {
    return Parser(text, fileLabel).run();
}

double trackLongitude(const FeatureTrack& track, double utcPosixSeconds) {
    const std::vector<TrackPoint>& points = track.points;
    if (points.empty()) return std::numeric_limits<double>::quiet_NaN();
    const double t = utcPosixSeconds;
    // An instant that is no number gets the newest known position.
    if (std::isnan(t)) return intoCircle(points.back().longitude_deg);
    if (t <= points.front().posixSeconds) return intoCircle(points.front().longitude_deg);
    const TrackPoint& last = points.back();
    if (t >= last.posixSeconds) {
        const double elapsed = std::min(t - last.posixSeconds, kMaxExtrapolation_s);
        return intoCircle(last.longitude_deg + rateAfterLastRow(points) * elapsed);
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
    for (const FeatureTrack& track : tracks) {
        if (track.feature == name && !track.points.empty()) return &track;
    }
    return nullptr;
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

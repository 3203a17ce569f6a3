#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ega/Font.h"
#include "hosts/web/WebPictures.h"
#include "text/Cp437.h"

// The JavaScript half: `velorinHost` of page.js.
EM_JS(int, velorinPopKey, (), { return velorinHost.popKey(); });
EM_ASYNC_JS(void, velorinWaitForInput, (int timeout_ms),
            { await velorinHost.waitForInput(timeout_ms); });
// The page's wall clock at `posix_ms` into fields: year, month, day, hour, minute, second, and
// the minutes to add to get UT; 0 when the browser cannot show that instant.
EM_JS(int, velorinWallClock, (double posix_ms, double* fields), {
    const clock = velorinHost.wallClockAt(posix_ms);
    if (!clock) return 0;
    const values = [clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second,
                    clock.utOffset_min];
    values.forEach((value, i) => { HEAPF64[(fields >> 3) + i] = value; });
    return 1;
});
EM_JS(void, velorinTextEntry, (int on), { velorinHost.textEntry(Boolean(on)); });
// The canvas's picture as RGBA pixels, `width_px` x `height_px`, of which the `count` rectangles
// at `rects` (x, y, width, height each) changed; none: the picture is unchanged.
EM_ASYNC_JS(void, velorinPresent,
            (const void* rgba, int width_px, int height_px, const int* rects, int count), {
                await velorinHost.present(HEAPU8.subarray(rgba, rgba + width_px * height_px * 4),
                                          width_px, height_px,
                                          HEAP32.subarray(rects >> 2, (rects >> 2) + count * 4));
            });

namespace velorin {

namespace {

constexpr int kFunctionKeyBase = 256;

WebHost* runningHost = nullptr;

}  // namespace

std::optional<PageClockReading> pageClockAt(double posix_s) {
    double fields[7] = {};
    if (!std::isfinite(posix_s) || velorinWallClock(posix_s * 1000, fields) == 0) {
        return std::nullopt;
    }
    for (const double field : fields) {
        if (!(std::abs(field) < 1e9)) return std::nullopt;  // no int could hold it
    }
    PageClockReading reading;
    reading.time = LocalTime{static_cast<int>(fields[0]), static_cast<int>(fields[1]),
                             static_cast<int>(fields[2]), static_cast<int>(fields[3]),
                             static_cast<int>(fields[4]), fields[5]};
    reading.utOffset_min = static_cast<int>(fields[6]);
    return reading;
}

std::optional<LocalTime> pageLocalTimeAt(double posix_s) {
    const std::optional<PageClockReading> reading = pageClockAt(posix_s);
    if (!reading) return std::nullopt;
    return reading->time;
}

PageClockReading pageClockNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The present is an instant every browser can show; the start of 1970 UT stands in for it.
    return pageClockAt(std::chrono::duration<double>(now).count())
        .value_or(PageClockReading{LocalTime{1970, 1, 1, 0, 0, 0}, 0});
}

std::string keyTextOf(int key) {
    if (key >= kFunctionKeyBase && key < kFunctionKeyBase + 256) {
        return std::string{'\0', static_cast<char>(key - kFunctionKeyBase)};
    }
    if (key > 0 && key < 256) return std::string(1, static_cast<char>(key));
    return "";
}

WebHost::WebHost(std::optional<LocalTime> clock)
    : fixedClock_(clock),
      rgba_(static_cast<std::size_t>(kPageWidth_px * kPageHeight_px)),
      shownPixels_(rgba_.size()) {
    runningHost = this;
}

WebHost::~WebHost() {
    if (runningHost == this) runningHost = nullptr;
}

WebHost* WebHost::running() { return runningHost; }

Page WebHost::shownPicture() const {
    Page page;
    page.pixels = shownPixels_;
    return page;
}

void WebHost::textEntry(bool on) { velorinTextEntry(on ? 1 : 0); }

void WebHost::present(const Frame& frame) {
    std::uint32_t colours[16];
    for (std::size_t a = 0; a < 16; ++a) {
        const Rgb rgb = egaColourToRgb(frame.palette()[a]);
        // Little-endian memory: R, G, B, then an opaque A.
        colours[a] = 0xFF000000u | (std::uint32_t{rgb.b} << 16) | (std::uint32_t{rgb.g} << 8) |
                     std::uint32_t{rgb.r};
    }
    // Only the changed pixels are converted, and each band of changed rows is sent as the
    // rectangle of its changed columns: following the clock that is a few digits once a second.
    const FrameChanges& changes = frame.changes();
    const Attribute* pixels = frame.page().pixels.data();
    constexpr auto width = static_cast<std::size_t>(kPageWidth_px);
    rects_.clear();
    for (const RowBand& band : changes.bands()) {
        int left = kPageWidth_px;
        int right = 0;
        for (int y = band.top; y < band.bottom; ++y) {
            const ColumnSpan columns = changes.columns(y);
            left = std::min(left, columns.first_px);
            right = std::max(right, columns.end_px);
            const std::size_t row = static_cast<std::size_t>(y) * width;
            for (auto x = static_cast<std::size_t>(columns.first_px);
                 x < static_cast<std::size_t>(columns.end_px); ++x) {
                shownPixels_[row + x] = pixels[row + x];
                rgba_[row + x] = colours[pixels[row + x] & 15];
            }
        }
        rects_.insert(rects_.end(), {left, band.top, right - left, band.bottom - band.top});
    }
    shownPalette_ = frame.palette();
    haveFrame_ = true;
    recordPresented(frame);
    velorinPresent(rgba_.data(), kPageWidth_px, kPageHeight_px, rects_.data(),
                   static_cast<int>(rects_.size() / 4));
}

std::string WebHost::pollKey() { return keyTextOf(velorinPopKey()); }

void WebHost::waitForInput(int timeout_ms) { velorinWaitForInput(timeout_ms); }

LocalTime WebHost::readClock() { return fixedClock_ ? *fixedClock_ : pageClockNow().time; }

}  // namespace velorin

// For the page's keyboard: the code page 437 code of a typed character, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int velorinCp437(int codepoint) {
    return codepoint < 0x80 ? codepoint : velorin::unicodeToCp437(static_cast<char32_t>(codepoint));
}

#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <cstring>

#include "ega/Font.h"
#include "ega/SystemClock.h"
#include "hosts/web/WebPictures.h"
#include "text/Cp437.h"

// The JavaScript half: `velorinHost` of page.js.
EM_JS(int, velorinPopKey, (), { return velorinHost.popKey(); });
EM_ASYNC_JS(void, velorinWaitForInput, (int timeout_ms),
            { await velorinHost.waitForInput(timeout_ms); });
EM_JS(void, velorinTextEntry, (int on), { velorinHost.textEntry(Boolean(on)); });
// `rows` rows of RGBA pixels from canvas row `top` on; no rows: the picture is unchanged.
EM_ASYNC_JS(void, velorinPresent, (const void* rgba, int width_px, int top, int rows), {
    await velorinHost.present(HEAPU8.subarray(rgba, rgba + width_px * rows * 4), width_px, top,
                              rows);
});

namespace velorin {

namespace {

constexpr int kFunctionKeyBase = 256;

WebHost* runningHost = nullptr;

}  // namespace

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

void WebHost::present(const Page& page, const Palette& palette, DisplayMode) {
    const bool all = !haveFrame_ || palette != shownPalette_;
    std::uint32_t colours[16];
    for (std::size_t a = 0; a < 16; ++a) {
        const Rgb rgb = egaColourToRgb(palette[a]);
        // Little-endian memory: R, G, B, then an opaque A.
        colours[a] = 0xFF000000u | (std::uint32_t{rgb.b} << 16) | (std::uint32_t{rgb.g} << 8) |
                     std::uint32_t{rgb.r};
    }
    // Only the band of rows that changed is converted and sent: following the clock that is a
    // few rows of the status block once a second.
    constexpr auto width = static_cast<std::size_t>(kPageWidth_px);
    constexpr auto height = static_cast<std::size_t>(kPageHeight_px);
    // Compared eight pixels at a time: a byte at a time took most of a clock tick's work.
    static_assert(width % sizeof(std::uint64_t) == 0);
    const auto rowChanged = [&](std::size_t row) {
        if (all) return true;
        const Attribute* next = page.pixels.data() + row * width;
        const Attribute* shown = shownPixels_.data() + row * width;
        for (std::size_t x = 0; x < width; x += sizeof(std::uint64_t)) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, next + x, sizeof a);
            std::memcpy(&b, shown + x, sizeof b);
            if (a != b) return true;
        }
        return false;
    };
    std::size_t top = 0;
    while (top < height && !rowChanged(top)) ++top;
    std::size_t bottom = height;
    while (bottom > top && !rowChanged(bottom - 1)) --bottom;
    for (std::size_t i = top * width; i < bottom * width; ++i) {
        shownPixels_[i] = page.pixels[i];
        rgba_[i] = colours[page.pixels[i] & 15];
    }
    shownPalette_ = palette;
    haveFrame_ = true;
    recordPresented(page, palette);
    velorinPresent(rgba_.data() + top * width, kPageWidth_px, static_cast<int>(top),
                   static_cast<int>(bottom - top));
}

std::string WebHost::pollKey() { return keyTextOf(velorinPopKey()); }

void WebHost::waitForInput(int timeout_ms) { velorinWaitForInput(timeout_ms); }

LocalTime WebHost::readClock() { return fixedClock_ ? *fixedClock_ : systemLocalTime(); }

}  // namespace velorin

// For the page's keyboard: the code page 437 code of a typed character, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int velorinCp437(int codepoint) {
    return codepoint < 0x80 ? codepoint : velorin::unicodeToCp437(static_cast<char32_t>(codepoint));
}

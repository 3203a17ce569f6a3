/*
 * Implements the host on top of the page's JavaScript: keys, waiting and display cross over
 * through three bridge functions. A presented page is turned into RGBA pixels in rgba_, whose
 * address is handed over, while key numbers coming back become the program's key strings. Waiting
 * and presenting suspend the calling C++ code until the JavaScript promise settles.
 */
#include "platform/web/WebHost.h"

#include <emscripten.h>

#include "platform/Font.h"
#include "platform/SystemClock.h"

// The JavaScript half: `velorinHost` of page.js.
EM_JS(int, velorinPopKey, (), { return velorinHost.popKey(); });
EM_ASYNC_JS(void, velorinWaitForInput, (int timeout_ms),
            { await velorinHost.waitForInput(timeout_ms); });
EM_ASYNC_JS(void, velorinPresent, (const void* rgba, int width_px, int height_px), {
    await velorinHost.present(HEAPU8.subarray(rgba, rgba + width_px * height_px * 4), width_px,
                              height_px);
});

namespace velorin {

namespace {

constexpr int kFunctionKeyBase = 256;

}  // namespace

// Numbers 256 to 511 become a zero character plus the low byte, so 315 gives 0 and 59. Numbers 1
// to 255 become one character, and anything else, such as 0 or -1, the empty string for no key.
std::string keyTextOf(int key) {
    if (key >= kFunctionKeyBase && key < kFunctionKeyBase + 256) {
        return std::string{'\0', static_cast<char>(key - kFunctionKeyBase)};
    }
    if (key > 0 && key < 256) return std::string(1, static_cast<char>(key));
    return "";
}

WebHost::WebHost(std::optional<LocalTime> clock)
    : fixedClock_(clock), rgba_(static_cast<std::size_t>(kPageWidth_px * kPageHeight_px)) {}

void WebHost::present(const Page& page, const Palette& palette, DisplayMode) {
    // The palette is resolved once per call, leaving one table lookup per pixel.
    std::uint32_t colours[16];
    for (std::size_t a = 0; a < 16; ++a) {
        const Rgb rgb = egaColourToRgb(palette[a]);
        // Little-endian memory: R, G, B, then an opaque A.
        colours[a] = 0xFF000000u | (std::uint32_t{rgb.b} << 16) | (std::uint32_t{rgb.g} << 8) |
                     std::uint32_t{rgb.r};
    }
    for (std::size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = colours[page.pixels[i] & 15];
    velorinPresent(rgba_.data(), kPageWidth_px, kPageHeight_px);
}

std::string WebHost::pollKey() { return keyTextOf(velorinPopKey()); }

void WebHost::waitForInput(int timeout_ms) { velorinWaitForInput(timeout_ms); }

LocalTime WebHost::readClock() { return fixedClock_ ? *fixedClock_ : systemLocalTime(); }

}  // namespace velorin

// For the page's keyboard: the code page 437 code of a typed character, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int velorinCp437(int codepoint) {
    // Codes below 0x80 bypass the table because it holds graphic symbols at 1 to 31: Enter, 13,
    // would come back as -1.
    return codepoint < 0x80 ? codepoint : velorin::unicodeToCp437(static_cast<char32_t>(codepoint));
}

/*
 * Writes a looping GIF through giflib, one changed rectangle at a time. The constructor opens the
 * file and writes the header, addFrame builds the index picture in next_, compares it with last_
 * and passes the differing area to writeFrame, and finish writes the end and closes. giflib's
 * output passes through writeBytes into sink_, which keeps the first write error for the messages.
 * A null gif_ marks a finished or failed recorder, on which addFrame and finish do nothing.
 */
#include "pictures/GifRecorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace velorin {

namespace {

constexpr int kFourByThreeGifHeight_px = 480;

// The header's pixel aspect: (byte + 15) / 64 = width / height of a pixel; 32 gives 0.734, the
// nearest to 35/48 = 0.729.
constexpr GifByteType kPagePixelAspectByte = 32;

}  // namespace

// giflib's output function; a short count makes the giflib call fail.
int GifRecorder::writeBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* sink = static_cast<Sink*>(gif->UserData);
    const std::size_t written =
        std::fwrite(bytes, 1, static_cast<std::size_t>(length), sink->stream);
    // The first error is kept, as later ones may just follow from it. EIO stands in when errno
    // tells nothing.
    if (written != static_cast<std::size_t>(length) && sink->error == 0)
        sink->error = errno != 0 ? errno : EIO;
    return static_cast<int>(written);
}

namespace {

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// giflib wants a power of two as the colour count, which 16 is. The result is null when the map
// cannot be made, so callers test it.
std::unique_ptr<ColorMapObject, MapDeleter> colourMap(const Palette& palette) {
    std::array<GifColorType, 16> colours{};
    for (std::size_t a = 0; a < colours.size(); ++a) {
        const Rgb rgb = egaColourToRgb(palette[a]);
        colours[a] = GifColorType{rgb.r, rgb.g, rgb.b};
    }
    return std::unique_ptr<ColorMapObject, MapDeleter>(
        GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
}

// Frame k's delay in 1/100 s, so that the frames keep the rate on average when 100 / fps is not
// a whole number.
int frameDelay_cs(int frame, int fps) {
    // The time at which a number of frames has passed, rounded to the nearest 1/100 s. At 30 fps
    // the first three frames end at 3, 7 and 10, so the delays are 3, 4 and 3 and the rounding
    // errors do not add up. The long long keeps frames * 200 from overflowing in a long recording.
    auto until = [fps](long long frames) { return (frames * 200 + fps) / (2LL * fps); };
    return static_cast<int>(until(frame + 1) - until(frame));
}

}  // namespace

GifRecorder::GifRecorder(const std::filesystem::path& file, int fps, PictureShape shape)
    : file_(file),
      fps_(fps),
      shape_(shape),
      width_px_(kPageWidth_px),
      height_px_(shape == PictureShape::Pixels ? kPageHeight_px : kFourByThreeGifHeight_px) {
    const std::string name = file_.string();
    std::error_code error;
    const auto status = std::filesystem::status(file_, error);
    // Tested before fopen, whose "wb" would already open a device or FIFO. A missing file passes,
    // and when the status cannot be read fopen reports the reason.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw OutputFileError(name + ": not a regular file");
    }
    sink_.stream = std::fopen(name.c_str(), "wb");
    if (sink_.stream == nullptr) throw OutputFileError(name + ": " + std::strerror(errno));
    int gifError = 0;
    // giflib hands &sink_ back as UserData in writeBytes, so sink_ must stay at this address while
    // gif_ is open.
    gif_ = EGifOpen(&sink_, writeBytes, &gifError);
    if (gif_ == nullptr) fail(gifFailure(gifError));
    // The version and the aspect byte are written with the screen descriptor, so both are set
    // before it. The extensions below need the newer GIF version.
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = shape == PictureShape::Pixels ? kPagePixelAspectByte : 0;
    // The header's colour table is just a default, since writeFrame gives each image its own.
    const auto globalMap = colourMap(kDefaultPalette);
    if (!globalMap ||
        EGifPutScreenDesc(gif_, width_px_, height_px_, 4, 0, globalMap.get()) == GIF_ERROR) {
        fail(gifFailure(gif_->Error));
    }
    // Loop forever: the application extension NETSCAPE2.0 with a repeat count of 0.
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        fail(gifFailure(gif_->Error));
    }
    // A device that takes nothing (a full disk) shows it here, before the run.
    if (std::fflush(sink_.stream) != 0) fail(std::strerror(errno));
}

GifRecorder::~GifRecorder() {
    // An exception leaving a destructor would end the program.
    try {
        finish();
    } catch (const OutputFileError&) {
    }
}

std::string GifRecorder::gifFailure(int gifError) const {
    // The system's reason, such as a full disk, says more than giflib's general write error.
    // GifErrorString returns null for a code it has no text for.
    if (sink_.error != 0) return std::strerror(sink_.error);
    const char* text = GifErrorString(gifError);
    return text != nullptr ? text : "cannot write the GIF file";
}

void GifRecorder::fail(const std::string& reason) {
    // Closing the GIF may still write its end through writeBytes, so the stream is closed after
    // it. Both pointers become null so that the destructor's finish() does nothing. A constructor
    // that throws gets no destructor call, so the cleanup has to happen here.
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    if (sink_.stream != nullptr) std::fclose(sink_.stream);
    sink_.stream = nullptr;
    throw OutputFileError(file_.string() + ": " + reason);
}

void GifRecorder::addFrame(const Page& page, const Palette& palette) {
    if (gif_ == nullptr) return;
    // In the 4:3 shape rows 1 and 2 both show page row 1, as 3 * 350 / 960 and 5 * 350 / 960 both
    // round down to 1. The last row, 479, gives 349, the page's last.
    next_.resize(static_cast<std::size_t>(width_px_) * height_px_);
    for (int y = 0; y < height_px_; ++y) {
        // FourByThree: the page row whose span holds this row's centre.
        const int row = shape_ == PictureShape::Pixels
                            ? y
                            : (2 * y + 1) * kPageHeight_px / (2 * kFourByThreeGifHeight_px);
        const auto from = page.pixels.begin() + static_cast<std::ptrdiff_t>(row) * kPageWidth_px;
        std::transform(from, from + kPageWidth_px,
                       next_.begin() + static_cast<std::ptrdiff_t>(y) * width_px_,
                       [](Attribute a) { return static_cast<std::uint8_t>(a & 15); });
    }
    int left = 0;
    int top = 0;
    int right = width_px_;
    int bottom = height_px_;
    // Only the changed rectangle, unless the palette changed: the frames before were shown in
    // their own colours, which stay on the canvas.
    if (frames_ > 0 && palette == lastPalette_) {
        auto rowChanged = [this](int y) {
            const auto offset = static_cast<std::ptrdiff_t>(y) * width_px_;
            return !std::equal(next_.begin() + offset, next_.begin() + offset + width_px_,
                               last_.begin() + offset);
        };
        while (top < bottom && !rowChanged(top)) ++top;
        // frames_ stays as it was, so a dropped picture adds no time to the animation. Past this
        // point row top is known to differ, which is what stops the search upward from the bottom.
        if (top == bottom) return;  // the same picture
        while (!rowChanged(bottom - 1)) --bottom;
        // Starts as an empty span that each row can only widen, so a row is compared just outside
        // the span found so far. Right and bottom are exclusive: changes at (10, 5) and (20, 8)
        // give left 10, top 5, width 11 and height 4.
        left = width_px_;
        right = 0;
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* now = &next_[static_cast<std::size_t>(y) * width_px_];
            const std::uint8_t* before = &last_[static_cast<std::size_t>(y) * width_px_];
            int x = 0;
            while (x < left && now[x] == before[x]) ++x;
            left = std::min(left, x);
            int end = width_px_;
            while (end > right && now[end - 1] == before[end - 1]) --end;
            right = std::max(right, end);
        }
    }
    writeFrame(palette, left, top, right - left, bottom - top);
    // Comes after writeFrame, which reads next_. The swap keeps both buffers for reuse without
    // copying.
    last_.swap(next_);
    lastPalette_ = palette;
    ++frames_;
}

void GifRecorder::writeFrame(const Palette& palette, int left, int top, int width, int height) {
    GraphicsControlBlock control{};
    // The earlier picture must stay on the canvas, since a later frame may cover just part of it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // frames_ is not yet increased here, so it is this frame's index from 0.
    control.DelayTime = frameDelay_cs(frames_, fps_);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows it, so it goes before the image
    // descriptor.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
        GIF_ERROR) {
        fail(gifFailure(gif_->Error));
    }
    const auto map = colourMap(palette);
    if (!map || EGifPutImageDesc(gif_, left, top, width, height, false, map.get()) == GIF_ERROR)
        fail(gifFailure(gif_->Error));
    // giflib expects exactly width * height pixels for the described image, so each row starts at
    // left and stops after width.
    for (int y = top; y < top + height; ++y) {
        GifPixelType* line = &next_[static_cast<std::size_t>(y) * width_px_ + left];
        if (EGifPutLine(gif_, line, width) == GIF_ERROR) fail(gifFailure(gif_->Error));
    }
}

void GifRecorder::finish() {
    if (gif_ == nullptr) return;
    int gifError = 0;
    const int closed = EGifCloseFile(gif_, &gifError);
    // Cleared before the result is tested, so that fail does not close the GIF a second time.
    gif_ = nullptr;
    if (closed == GIF_ERROR) fail(gifFailure(gifError));
    // Written bytes may still sit in the stream's buffer, and a full disk may show up only when
    // they are flushed.
    if (std::fflush(sink_.stream) != 0) fail(std::strerror(errno));
    if (sink_.error != 0 || std::ferror(sink_.stream) != 0)
        fail(std::strerror(sink_.error != 0 ? sink_.error : EIO));
    const bool closedStream = std::fclose(sink_.stream) == 0;
    // fclose gives up the stream even when it fails, so the pointer is cleared and fail, which
    // would close it again, is not used.
    const int error = errno;
    sink_.stream = nullptr;
    if (!closedStream) throw OutputFileError(file_.string() + ": " + std::strerror(error));
}

void GifRecordingHost::present(const Page& page, const Palette& palette, DisplayMode mode) {
    // The picture is shown first, so a recording error is thrown after the user has seen it.
    host_.present(page, palette, mode);
    recorder_.addFrame(page, palette);
}

}  // namespace velorin

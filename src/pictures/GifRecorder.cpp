#include "pictures/GifRecorder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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
    if (written != static_cast<std::size_t>(length) && sink->error == 0)
        sink->error = errno != 0 ? errno : EIO;
    return static_cast<int>(written);
}

namespace {

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The 16 colours; with `transparent`, 16 unused entries after them, the first of which is the
// transparent index (a table's size is a power of two).
std::unique_ptr<ColorMapObject, MapDeleter> colourMap(const Palette& palette, bool transparent) {
    std::array<GifColorType, 32> colours{};
    for (std::size_t a = 0; a < palette.size(); ++a) {
        const Rgb rgb = egaColourToRgb(palette[a]);
        colours[a] = GifColorType{rgb.r, rgb.g, rgb.b};
    }
    return std::unique_ptr<ColorMapObject, MapDeleter>(
        GifMakeMapObject(transparent ? 32 : 16, colours.data()));
}

// Frame k's delay in 1/100 s, so that the frames keep the rate on average when 100 / fps is not
// a whole number.
int frameDelay_cs(int frame, int fps) {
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
    // The file is written through a stream of its own on a copy of the pending file's descriptor.
    output_.emplace(openOutputFile(file_));
    const int fd = ::dup(output_->fd());
    sink_.stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (sink_.stream == nullptr) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        output_.reset();
        throw OutputFileError(file_.string() + ": " + std::strerror(error));
    }
    int gifError = 0;
    gif_ = EGifOpen(&sink_, writeBytes, &gifError);
    if (gif_ == nullptr) fail(gifFailure(gifError));
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = shape == PictureShape::Pixels ? kPagePixelAspectByte : 0;
    const auto globalMap = colourMap(kDefaultPalette, false);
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
    try {
        coder_ = std::thread([this] { code(); });
    } catch (const std::system_error&) {
        // No thread to be had (a limit on processes, a build without threads): the frames are
        // then coded as they come.
    }
}

GifRecorder::~GifRecorder() {
    try {
        finish();
    } catch (const OutputFileError&) {
    }
    stopCoding();
}

namespace {

// Frames queued for the coding thread at most; the program waits while there are more.
constexpr std::size_t kMostQueued = 8;

}  // namespace

void GifRecorder::code() {
    for (;;) {
        std::unique_lock lock(mutex_);
        queueChanged_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        const bool failed = !failure_.empty();
        lock.unlock();
        queueChanged_.notify_all();
        std::string failure = failed ? std::string() : writeFrame(job);
        lock.lock();
        if (!failure.empty()) failure_ = std::move(failure);
        spare_.push_back(std::move(job.pixels));
    }
}

void GifRecorder::stopCoding() {
    if (!coder_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    queueChanged_.notify_all();
    coder_.join();
}

void GifRecorder::throwIfFailed() {
    std::string failure;
    {
        const std::lock_guard lock(mutex_);
        failure = failure_;
    }
    if (failure.empty()) return;
    stopCoding();
    fail(failure);
}

std::string GifRecorder::gifFailure(int gifError) const {
    if (sink_.error != 0) return std::strerror(sink_.error);
    const char* text = GifErrorString(gifError);
    return text != nullptr ? text : "cannot write the GIF file";
}

void GifRecorder::fail(const std::string& reason) {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    if (sink_.stream != nullptr) std::fclose(sink_.stream);
    sink_.stream = nullptr;
    output_.reset();  // the old file stays
    throw OutputFileError(file_.string() + ": " + reason);
}

int GifRecorder::pageRowOf(int y) const {
    // FourByThree: the page row whose span holds this row's centre.
    return shape_ == PictureShape::Pixels
               ? y
               : (2 * y + 1) * kPageHeight_px / (2 * kFourByThreeGifHeight_px);
}

void GifRecorder::addFrame(const Frame& frame) {
    if (gif_ == nullptr) return;
    throwIfFailed();
    const FrameChanges& changes = frame.changes();
    // A first frame, or new colours: the frames before were shown in their own colours, which
    // stay on the canvas, so the whole picture is given anew.
    const bool whole = frames_ == 0 || frame.palette() != lastPalette_;
    if (!whole && !changes.any()) return;  // the same picture
    picture_.resize(static_cast<std::size_t>(width_px_) * height_px_);
    auto columnsOf = [&](int y) {
        return whole ? ColumnSpan{0, kPageWidth_px} : changes.columns(pageRowOf(y));
    };
    int left = width_px_;
    int right = 0;
    int top = height_px_;
    int bottom = 0;
    for (int y = 0; y < height_px_; ++y) {
        const ColumnSpan columns = columnsOf(y);
        if (columns.empty()) continue;
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, columns.first_px);
        right = std::max(right, columns.end_px);
    }
    // The rectangle of the changes; inside it, the pixels that stay as they were are left
    // transparent, which costs the coding next to nothing when they are most of it.
    const int width = right - left;
    const int height = bottom - top;
    Job job{{left, top, width, height}, !whole, frame.palette(), frameDelay_cs(frames_, fps_), {}};
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            job.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    job.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      kTransparentIndex);
    std::size_t changed = 0;
    for (int y = top; y < bottom; ++y) {
        const ColumnSpan columns = columnsOf(y);
        if (columns.empty()) continue;
        const Attribute* from =
            frame.page().pixels.data() + static_cast<std::ptrdiff_t>(pageRowOf(y)) * kPageWidth_px;
        std::uint8_t* kept = picture_.data() + static_cast<std::ptrdiff_t>(y) * width_px_;
        std::uint8_t* out = job.pixels.data() + static_cast<std::ptrdiff_t>(y - top) * width - left;
        for (int x = columns.first_px; x < columns.end_px; ++x) {
            const auto now = static_cast<std::uint8_t>(from[x] & 15);
            if (!whole && now == kept[x]) continue;
            kept[x] = now;
            out[x] = now;
            ++changed;
        }
    }
    // Where much of the rectangle changed (a new screen), transparent pixels amid the picture's
    // own break up what the coding would find repeated: the rectangle is then given as it is.
    if (!whole && changed * 8 > job.pixels.size()) {
        job.transparent = false;
        for (int y = top; y < bottom; ++y) {
            std::copy_n(picture_.begin() + static_cast<std::ptrdiff_t>(y) * width_px_ + left, width,
                        job.pixels.begin() + static_cast<std::ptrdiff_t>(y - top) * width);
        }
    }
    if (!coder_.joinable()) {
        const std::string failure = writeFrame(job);
        if (!failure.empty()) fail(failure);
        spare_.push_back(std::move(job.pixels));
    } else {
        {
            std::unique_lock lock(mutex_);
            queueChanged_.wait(lock, [this] { return queue_.size() < kMostQueued; });
            queue_.push_back(std::move(job));
        }
        queueChanged_.notify_all();
    }
    lastPalette_ = frame.palette();
    ++frames_;
}

std::string GifRecorder::writeFrame(const Job& job) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = job.delay_cs;
    control.TransparentColor = job.transparent ? kTransparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
        GIF_ERROR) {
        return gifFailure(gif_->Error);
    }
    const auto map = colourMap(job.palette, job.transparent);
    if (!map || EGifPutImageDesc(gif_, job.rect.left, job.rect.top, job.rect.width, job.rect.height,
                                 false, map.get()) == GIF_ERROR) {
        return gifFailure(gif_->Error);
    }
    // giflib has written the code size; the coded pixels follow as raw sub-blocks.
    const std::vector<std::uint8_t>& blocks =
        lzw_.encode(job.pixels.data(), job.pixels.size(), map->BitsPerPixel,
                    job.transparent ? kTransparentIndex : -1);
    for (std::size_t at = 0; at < blocks.size(); at += std::size_t{blocks[at]} + 1) {
        if (EGifPutCodeNext(gif_, &blocks[at]) == GIF_ERROR) return gifFailure(gif_->Error);
    }
    if (EGifPutCodeNext(gif_, nullptr) == GIF_ERROR) return gifFailure(gif_->Error);
    return {};
}

void GifRecorder::finish() {
    if (gif_ == nullptr) return;
    stopCoding();
    throwIfFailed();
    int gifError = 0;
    const int closed = EGifCloseFile(gif_, &gifError);
    gif_ = nullptr;
    if (closed == GIF_ERROR) fail(gifFailure(gifError));
    if (std::fflush(sink_.stream) != 0) fail(std::strerror(errno));
    if (sink_.error != 0 || std::ferror(sink_.stream) != 0)
        fail(std::strerror(sink_.error != 0 ? sink_.error : EIO));
    const int closed_stream = std::fclose(sink_.stream);
    sink_.stream = nullptr;
    if (closed_stream != 0) fail(std::strerror(errno));
    try {
        commitOutputFile(*output_, file_);
    } catch (const OutputFileError&) {
        output_.reset();
        throw;
    }
    output_.reset();
}

void GifRecordingHost::present(const Frame& frame) {
    host_.present(frame);
    recorder_.addFrame(frame);
}

}  // namespace velorin

#pragma once
// Recording what the program shows as an animated GIF (giflib). Every picture handed over becomes
// one frame of 1/fps seconds, with the page's 16 colours as its colour table, and the animation
// loops forever. Frames are written as they come, so memory stays bounded however long the run:
// after the first, a frame holds only the rectangle that changed since the one before, laid over
// it; a picture that looks the same as the last frame is no frame at all.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ega/Host.h"
#include "pictures/PngWriter.h"

struct GifFileType;

namespace velorin {

inline constexpr int kDefaultRecordFps = 10;
inline constexpr int kMaxRecordFps = 100;  // a GIF frame lasts a whole number of 1/100 s

class GifRecorder {
public:
    // Creates `file` and writes the GIF header. `fps` is 1..kMaxRecordFps. Pixels: frames of
    // 640 x 350 whose pixel aspect the header records (few viewers honour it); FourByThree:
    // 640 x 480, each page row repeated as often as 4:3 needs (nearest row, so the 16 colours
    // stay). Throws OutputFileError naming the file when it cannot be written, and for an existing
    // file that is not a regular file.
    GifRecorder(const std::filesystem::path& file, int fps, PictureShape shape);
    // Finishes the file when finish() was not called; an error is then lost.
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // The next frame, unless it would look the same as the last. Throws OutputFileError; after
    // that, and after finish(), it does nothing.
    void addFrame(const Page& page, const Palette& palette);
    // Ends and closes the file. Throws OutputFileError, at most once for a recorder.
    void finish();

    int frameCount() const { return frames_; }

private:
    // The file the GIF goes to, and the first write error met (errno).
    struct Sink {
        std::FILE* stream = nullptr;
        int error = 0;
    };

    // Closes everything after a failure and throws OutputFileError with the reason; the
    // recorder then takes no more frames.
    [[noreturn]] void fail(const std::string& reason);
    // Why a giflib call failed: the write error when there was one.
    std::string gifFailure(int gifError) const;
    static int writeBytes(GifFileType* gif, const unsigned char* bytes, int length);
    void writeFrame(const Palette& palette, int left, int top, int width, int height);

    std::filesystem::path file_;
    int fps_;
    PictureShape shape_;
    int width_px_;
    int height_px_;
    Sink sink_;
    GifFileType* gif_ = nullptr;  // null once finished or failed
    int frames_ = 0;
    Palette lastPalette_{};
    std::vector<std::uint8_t> last_;  // the last frame's attributes, row-major
    std::vector<std::uint8_t> next_;
};

// A host whose pictures are also recorded: every call goes to the wrapped host, and each present
// also adds a frame.
class GifRecordingHost : public Host {
public:
    GifRecordingHost(Host& host, GifRecorder& recorder) : host_(host), recorder_(recorder) {}

    // Throws OutputFileError when the frame cannot be written.
    void present(const Page& page, const Palette& palette, DisplayMode mode) override;
    std::string pollKey() override { return host_.pollKey(); }
    void waitForInput(int timeout_ms) override { host_.waitForInput(timeout_ms); }
    LocalTime readClock() override { return host_.readClock(); }
    void textEntry(bool on) override { host_.textEntry(on); }

private:
    Host& host_;
    GifRecorder& recorder_;
};

}  // namespace velorin

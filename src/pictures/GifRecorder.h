#pragma once
// Recording what the program shows as an animated GIF (giflib). Every picture handed over becomes
// one frame of 1/fps seconds, with the page's 16 colours as its colour table, and the animation
// loops forever. Frames are written as they come, so memory stays bounded however long the run:
// after the first, a frame holds only the rectangle that changed since the one before, laid over
// it, with the pixels in it that did not change transparent; a picture that looks the same as the
// last frame is no frame at all. Frames are coded and written on a thread of the recorder's own,
// a few behind the program, which waits only when that thread falls further behind.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ega/Host.h"
#include "files/RegularFile.h"
#include "pictures/GifLzw.h"
#include "pictures/PngWriter.h"

struct GifFileType;

namespace velorin {

inline constexpr int kDefaultRecordFps = 10;
inline constexpr int kMaxRecordFps = 100;  // a GIF frame lasts a whole number of 1/100 s

class GifRecorder {
public:
    // Starts `file` and writes the GIF header; the file takes the name only at finish() (a
    // PendingFile, RegularFile.h), so until then an older file of that name stays as it was. `fps`
    // is 1..kMaxRecordFps. Pixels: frames of 640 x 350 whose pixel aspect the header records (few
    // viewers honour it); FourByThree: 640 x 480, each page row repeated as often as 4:3 needs
    // (nearest row, so the 16 colours stay). Throws OutputFileError naming the file when it cannot
    // be written, and for an existing file that is not a regular file or is a symbolic link.
    GifRecorder(const std::filesystem::path& file, int fps, PictureShape shape);
    // Finishes the file when finish() was not called; an error is then lost.
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // The next frame, unless it would look the same as the last: its changes() tell which
    // pixels differ from the frame before. Throws OutputFileError; after that, and after
    // finish(), it does nothing.
    void addFrame(const Frame& frame);
    // Ends the file and puts it in place. Throws OutputFileError, at most once for a recorder;
    // the old file then stays.
    void finish();

    int frameCount() const { return frames_; }

private:
    // The file the GIF goes to, and the first write error met (errno).
    struct Sink {
        std::FILE* stream = nullptr;
        int error = 0;
    };

    struct Rect {
        int left, top, width, height;
    };
    // One frame for the coding thread.
    struct Job {
        Rect rect{};
        bool transparent = false;
        Palette palette{};
        int delay_cs = 0;
        std::vector<std::uint8_t> pixels;  // the rectangle's, row-major
    };

    // Closes everything after a failure and throws OutputFileError with the reason; the
    // recorder then takes no more frames. Only with the coding thread stopped.
    [[noreturn]] void fail(const std::string& reason);
    void code();           // the coding thread
    void stopCoding();     // lets the thread write what is queued, and waits for it to end
    void throwIfFailed();  // the first failure of the coding thread, if any
    // Why a giflib call failed: the write error when there was one.
    std::string gifFailure(int gifError) const;
    static int writeBytes(GifFileType* gif, const unsigned char* bytes, int length);
    static constexpr std::uint8_t kTransparentIndex = 16;
    // Writes the job's frame; `transparent`: its kTransparentIndex pixels show the frame before.
    // The reason when it cannot be written, else empty.
    std::string writeFrame(const Job& job);
    int pageRowOf(int y) const;  // the page row shown in row `y` of the GIF

    std::filesystem::path file_;
    int fps_;
    PictureShape shape_;
    int width_px_;
    int height_px_;
    std::optional<PendingFile> output_;
    Sink sink_;
    GifFileType* gif_ = nullptr;  // null once finished or failed
    int frames_ = 0;
    Palette lastPalette_{};
    std::vector<std::uint8_t> picture_;  // the last frame's attributes, row-major
    GifLzwEncoder lzw_;                  // the coding thread's

    std::mutex mutex_;  // guards what follows
    std::condition_variable queueChanged_;
    std::deque<Job> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;  // pixel buffers to use again
    bool ending_ = false;
    std::string failure_;  // the coding thread's first failure
    std::thread coder_;
};

// A host whose pictures are also recorded: every call goes to the wrapped host, and each present
// also adds a frame.
class GifRecordingHost : public Host {
public:
    GifRecordingHost(Host& host, GifRecorder& recorder) : host_(host), recorder_(recorder) {}

    // Throws OutputFileError when the frame cannot be written.
    void present(const Frame& frame) override;
    std::string pollKey() override { return host_.pollKey(); }
    void waitForInput(int timeout_ms) override { host_.waitForInput(timeout_ms); }
    LocalTime readClock() override { return host_.readClock(); }
    void textEntry(bool on) override { host_.textEntry(on); }

private:
    Host& host_;
    GifRecorder& recorder_;
};

}  // namespace velorin

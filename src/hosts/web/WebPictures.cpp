#include "hosts/web/WebPictures.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "files/RegularFile.h"
#include "hosts/web/WebHost.h"
#include "pictures/GifRecorder.h"
#include "pictures/PngWriter.h"

EM_JS(void, velorinRecordingFailed, (const char* reason),
      { velorinHost.recordingFailed(UTF8ToString(reason)); });

namespace velorin {

namespace {

// The recording's frames last 1/10 s, as --record's do by default.
constexpr int kRecordingFps = kDefaultRecordFps;

// Where the page takes them from (page.js).
constexpr const char* kPicturePath = "/tmp/velorin-picture.png";
constexpr const char* kRecordingPath = "/tmp/velorin-recording.gif";

std::unique_ptr<GifRecorder> recorder;

// The results of the exported functions, for the page.
constexpr int kDone = 0;
constexpr int kNothingShown = 1;
constexpr int kNotWritten = 2;

PictureShape shapeOf(int fourByThree) {
    return fourByThree != 0 ? PictureShape::FourByThree : PictureShape::Pixels;
}

}  // namespace

void recordPresented(const Frame& frame) {
    if (!recorder) return;
    try {
        recorder->addFrame(frame);
    } catch (const OutputFileError& error) {
        recorder.reset();
        velorinRecordingFailed(error.what());
    }
}

}  // namespace velorin

using velorin::WebHost;

// The shown screen as a PNG file, as --screenshot writes it (4:3 in 1280 x 960 as with --aspect
// when `fourByThree`).
extern "C" EMSCRIPTEN_KEEPALIVE int velorinSavePicture(int fourByThree) {
    const WebHost* host = WebHost::running();
    if (host == nullptr || !host->haveFrame()) return velorin::kNothingShown;
    try {
        velorin::writePagePng(velorin::kPicturePath, host->shownPicture(), host->shownPalette(),
                              velorin::shapeOf(fourByThree));
    } catch (const velorin::OutputFileError&) {
        return velorin::kNotWritten;
    }
    return velorin::kDone;
}

// Starts a GIF recording with the shown screen as its first frame, as --record does (640 x 480
// as with --aspect when `fourByThree`); a running one is dropped.
extern "C" EMSCRIPTEN_KEEPALIVE int velorinStartRecording(int fourByThree) {
    velorin::recorder.reset();
    const WebHost* host = WebHost::running();
    if (host == nullptr || !host->haveFrame()) return velorin::kNothingShown;
    try {
        velorin::recorder = std::make_unique<velorin::GifRecorder>(
            velorin::kRecordingPath, velorin::kRecordingFps, velorin::shapeOf(fourByThree));
        const velorin::Page shown = host->shownPicture();
        velorin::recorder->addFrame(
            velorin::Frame(shown, host->shownPalette(), velorin::DisplayMode::Graphics));
    } catch (const velorin::OutputFileError&) {
        velorin::recorder.reset();
        return velorin::kNotWritten;
    }
    return velorin::kDone;
}

// Ends the recording: its number of frames, or -1 when there was none or it could not be
// finished.
extern "C" EMSCRIPTEN_KEEPALIVE int velorinStopRecording() {
    if (!velorin::recorder) return -1;
    std::unique_ptr<velorin::GifRecorder> finished = std::move(velorin::recorder);
    try {
        finished->finish();
    } catch (const velorin::OutputFileError&) {
        return -1;
    }
    return finished->frameCount();
}

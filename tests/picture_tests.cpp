// Pictures of the screen: the pixel shape a PNG records, 4:3 pictures, numbered captures that
// never replace a file, and the animated GIF of a run (read back with giflib and played frame by
// frame).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/Captures.h"
#include "pictures/GifRecorder.h"
#include "pictures/PngWriter.h"
#include "support/GifFrames.h"
#include "support/ReadPng.h"
#include "support/Session.h"

namespace velorin {
namespace {

using test::TempDir;

// The pHYs chunk of a PNG file: pixels per unit along x and y, and the unit; all 0 without one.
struct Density {
    std::uint32_t x = 0, y = 0;
    int unit = -1;
};

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

// Walks the chunks; a pHYs after the first IDAT would not count, so none is taken from there.
Density pngDensity(const std::filesystem::path& file) {
    const std::string bytes = TempDir::readFile(file);
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT") break;
        if (type == "pHYs" && length == 9) {
            return {bigEndian32(bytes, at + 8), bigEndian32(bytes, at + 12),
                    static_cast<std::uint8_t>(bytes[at + 16])};
        }
        at += 12 + length;
    }
    return {};
}

Palette programPalette() {
    Palette palette = kDefaultPalette;
    palette[4] = 20;
    return palette;
}

// Left half white, right half attribute 4, bottom half of the left half black.
Page quarters() {
    Page page;
    for (int y = 0; y < kPageHeight_px; ++y)
        for (int x = 0; x < kPageWidth_px; ++x) page.set(x, y, x >= 320 ? 4 : y < 175 ? 15 : 0);
    return page;
}

TEST(PngPictures, RecordThePixelShapeAndKeepEveryPixel) {
    TempDir dir;
    const Page page = quarters();
    const Palette palette = programPalette();
    writePagePng(dir.path() / "page.png", page, palette);
    const Density page_density = pngDensity(dir.path() / "page.png");
    // 48 pixels across span what 35 do upwards: 640 x 350 fills a 4:3 picture.
    EXPECT_EQ(page_density.x, 48u);
    EXPECT_EQ(page_density.y, 35u);
    EXPECT_EQ(page_density.unit, 0);  // unit unknown: a shape, not a size
    const RgbImage image = readPng(dir.path() / "page.png");
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    EXPECT_EQ(image.pixels, pageToRgb(page, palette).pixels);

    writePagePng(dir.path() / "wide.png", page, palette, PictureShape::FourByThree);
    const Density square = pngDensity(dir.path() / "wide.png");
    EXPECT_EQ(square.x, square.y);
    EXPECT_NE(square.x, 0u);
    const RgbImage wide = readPng(dir.path() / "wide.png");
    ASSERT_EQ(wide.width, 1280);
    ASSERT_EQ(wide.height, 960);
    const Rgb white{0xFF, 0xFF, 0xFF};
    const Rgb brown{0xAA, 0x55, 0x00};
    const Rgb black{0, 0, 0};
    // Across, each pixel becomes exactly two; upwards, the edge at half height blurs over less
    // than one enlarged pixel and the rest stays exact.
    for (const int y : {0, 470, 489, 959}) {
        EXPECT_EQ(wide.at(639, y), wide.at(0, y)) << y;
        EXPECT_EQ(wide.at(640, y), brown) << y;
        EXPECT_EQ(wide.at(1279, y), brown) << y;
    }
    EXPECT_EQ(wide.at(0, 0), white);
    EXPECT_EQ(wide.at(0, 470), white);
    EXPECT_EQ(wide.at(0, 489), black);
    EXPECT_EQ(wide.at(0, 959), black);
}

TEST(Captures, NextNumberAboveTheHighestNeverReplacingAFile) {
    struct Case {
        std::vector<std::string> present;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "velorin-0001.png"},
        {{"velorin-0001.png"}, "velorin-0002.png"},
        {{"velorin-0007.png", "velorin-0003.png"}, "velorin-0008.png"},  // gaps stay gaps
        {{"velorin-12.png", "velorin-0005.png.bak", "velorin-x001.png", "other-0009.png"},
         "velorin-0001.png"},
        {{"velorin-9999.png"}, "velorin-10000.png"},
        {{"velorin-999999999999.png"}, "velorin-0001.png"},  // far too high to be ours
    };
    const Page page = quarters();
    for (const Case& c : cases) {
        TempDir dir;
        const std::filesystem::path folder = dir.path() / "captures";
        std::filesystem::create_directory(folder);
        for (const std::string& name : c.present) dir.write("captures/" + name, "old");
        const std::filesystem::path file = saveCapture(folder, page, programPalette());
        EXPECT_EQ(file.filename(), c.expected) << c.expected;
        EXPECT_EQ(readPng(file).pixels, pageToRgb(page, programPalette()).pixels);
        for (const std::string& name : c.present)
            EXPECT_EQ(dir.read("captures/" + name), "old") << name;
    }
}

TEST(Captures, FolderIsMadeWhenMissingAndItsFaultsReported) {
    TempDir dir;
    const Page page = quarters();
    const auto first = saveCapture(dir.path() / "a" / "captures", page, kDefaultPalette);
    const auto second = saveCapture(dir.path() / "a" / "captures", page, kDefaultPalette,
                                    PictureShape::FourByThree);
    EXPECT_EQ(first.filename(), "velorin-0001.png");
    EXPECT_EQ(second.filename(), "velorin-0002.png");
    EXPECT_EQ(readPng(second).width, 1280);
    dir.write("file", "not a folder");
    EXPECT_THROW(saveCapture(dir.path() / "file", page, kDefaultPalette), OutputFileError);
    // A captures folder that another user may have linked elsewhere, from a folder such as /tmp.
    std::filesystem::create_directories(dir.path() / "shared");
    std::filesystem::permissions(dir.path() / "shared", std::filesystem::perms(01777));
    std::filesystem::create_directory(dir.path() / "victim");
    std::filesystem::create_directory_symlink(dir.path() / "victim",
                                              dir.path() / "shared/captures");
    EXPECT_THROW(saveCapture(dir.path() / "shared/captures", page, kDefaultPalette),
                 OutputFileError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "victim"));
    if (geteuid() != 0) {  // root writes anywhere
        std::filesystem::create_directory(dir.path() / "locked");
        chmod((dir.path() / "locked").c_str(), 0500);
        EXPECT_THROW(saveCapture(dir.path() / "locked", page, kDefaultPalette), OutputFileError);
    }
}

// --- recordings ---

TEST(GifRecorder, EveryChangedPictureIsOneFrameAsShown) {
    TempDir dir;
    const Palette palette = programPalette();
    Page a = quarters();
    Page b = a;
    b.set(100, 200, 9);
    b.set(500, 20, 9);
    Palette bright = palette;
    bright[15] = 62;  // white shown as yellow: every white pixel changes colour
    std::vector<std::pair<Page, Palette>> shown = {{a, palette}, {a, palette}, {b, palette},
                                                   {b, palette}, {b, bright},  {a, bright}};
    {
        GifRecorder recorder(dir.path() / "r.gif", 10, PictureShape::Pixels);
        for (const auto& [page, colours] : shown) recorder.addFrame(page, colours);
        EXPECT_EQ(recorder.frameCount(), 4);
        recorder.finish();
    }
    const test::GifAnimation gif = test::readGif(dir.path() / "r.gif");
    EXPECT_EQ(gif.width, 640);
    EXPECT_EQ(gif.height, 350);
    EXPECT_TRUE(gif.loopsForever);
    EXPECT_EQ(gif.aspectByte, 32);  // (32 + 15) / 64 = 0.734, the nearest to 35/48
    const std::vector<std::pair<Page, Palette>> expected = {
        {a, palette}, {b, palette}, {b, bright}, {a, bright}};
    ASSERT_EQ(gif.frames.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const test::GifFrame& frame = gif.frames[k];
        EXPECT_EQ(frame.picture.pixels, pageToRgb(expected[k].first, expected[k].second).pixels)
            << "frame " << k;
        EXPECT_EQ(frame.delay_cs, 10) << k;
        EXPECT_TRUE(frame.hasOwnColours) << k;
        EXPECT_EQ(frame.colourCount, 16) << k;
    }
    // Only the rectangle of the two changed pixels, and the whole picture for new colours.
    EXPECT_EQ(gif.frames[1].left, 100);
    EXPECT_EQ(gif.frames[1].top, 20);
    EXPECT_EQ(gif.frames[1].width, 401);
    EXPECT_EQ(gif.frames[1].height, 181);
    EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, 640 * 350);
}

TEST(GifRecorder, DelaysKeepTheRateOnAverage) {
    struct Case {
        int fps;
        std::vector<int> delays_cs;
    };
    const Case cases[] = {
        {1, {100, 100, 100}},
        {10, {10, 10, 10}},
        {30, {3, 4, 3, 3, 4, 3}},  // 20 frames per 2/3 s
        {100, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            GifRecorder recorder(dir.path() / "r.gif", c.fps, PictureShape::Pixels);
            Page page;
            for (std::size_t k = 0; k < c.delays_cs.size(); ++k) {
                page.set(static_cast<int>(k), 0, 15);
                recorder.addFrame(page, kDefaultPalette);
            }
        }  // finished by the destructor
        std::vector<int> delays;
        for (const test::GifFrame& frame : test::readGif(dir.path() / "r.gif").frames)
            delays.push_back(frame.delay_cs);
        EXPECT_EQ(delays, c.delays_cs) << c.fps << " fps";
    }
}

TEST(GifRecorder, FourByThreeRepeatsRowsAndLosesNone) {
    TempDir dir;
    Page page;
    for (int y = 0; y < kPageHeight_px; ++y)
        for (int x = 0; x < 16; ++x) page.set(x, y, static_cast<Attribute>((y + x) % 16));
    {
        GifRecorder recorder(dir.path() / "r.gif", 10, PictureShape::FourByThree);
        recorder.addFrame(page, kDefaultPalette);
    }
    const test::GifAnimation gif = test::readGif(dir.path() / "r.gif");
    ASSERT_EQ(gif.width, 640);
    ASSERT_EQ(gif.height, 480);
    EXPECT_EQ(gif.aspectByte, 0);
    ASSERT_EQ(gif.frames.size(), 1u);
    // The page row each picture row shows, told by the 16 pixels of the row.
    const RgbImage page_rgb = pageToRgb(page, kDefaultPalette);
    auto rowOf = [&](int y) {
        for (int row = 0; row < kPageHeight_px; ++row) {
            bool same = true;
            for (int x = 0; x < 16 && same; ++x)
                same = gif.frames[0].picture.at(x, y) == page_rgb.at(x, row);
            if (same) return row % 16;
        }
        return -1;
    };
    int previous = rowOf(0);
    EXPECT_EQ(previous, 0);
    int steps = 0;
    for (int y = 1; y < 480; ++y) {
        const int row = rowOf(y);
        ASSERT_NE(row, -1) << y;
        if (row != previous) {
            EXPECT_EQ(row, (previous + 1) % 16) << "row " << y << " skips a page row";
            ++steps;
        }
        previous = row;
    }
    EXPECT_EQ(steps, 349);  // every page row shown, in order, the last one at the bottom
}

TEST(GifRecorder, UnwritableFilesAreRefusedNamingThem) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.gif");
    mkfifo((dir.path() / "pipe.gif").c_str(), 0600);
    for (const char* name : {"missing/r.gif", "folder.gif", "pipe.gif"}) {
        try {
            GifRecorder recorder(dir.path() / name, 10, PictureShape::Pixels);
            ADD_FAILURE() << name << ": no error";
        } catch (const OutputFileError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    try {
        GifRecorder recorder("/dev/full", 10, PictureShape::Pixels);
        ADD_FAILURE() << "/dev/full: no error";
    } catch (const OutputFileError& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos);
    }
}

TEST(GifRecorder, HeadlessRunRecordsWhatWasShownEndingOnTheFinalScreen) {
    test::Session session;
    const LocalTime clock{1994, 7, 16, 20, 0, 0.0};
    auto finalScreen = [&](std::string keys) {
        HeadlessOptions options = session.options(std::move(keys), clock);
        options.screenshot = "final.png";
        EXPECT_EQ(session.run(options).exitStatus, 0);
        return readPng(session.dir().path() / "final.png").pixels;
    };
    HeadlessOptions options = session.options("\\ra10\\r{idle 3}", clock);
    options.record = "run.gif";
    ASSERT_EQ(session.run(options).exitStatus, 0) << session.result().error;
    const test::GifAnimation gif = test::readGif(session.dir().path() / "run.gif");
    // The title, the view, the step prompt and its echoes, then three frames of animation.
    ASSERT_GE(gif.frames.size(), 7u);
    EXPECT_EQ(gif.frames.front().picture.pixels, finalScreen(""));
    const std::size_t last = gif.frames.size() - 1;
    EXPECT_EQ(gif.frames[last - 2].picture.pixels, finalScreen("\\ra10\\r{idle 1}"));
    EXPECT_EQ(gif.frames[last - 1].picture.pixels, finalScreen("\\ra10\\r{idle 2}"));
    EXPECT_EQ(gif.frames[last].picture.pixels, finalScreen("\\ra10\\r{idle 3}"));
}

}  // namespace
}  // namespace velorin

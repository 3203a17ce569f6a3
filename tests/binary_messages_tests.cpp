// What the real binary says on standard error when it cannot go on: the system's line of a fatal
// error and its English report (absolute folder, escaped file bytes, the launcher's advice), and
// a refusal with status 1 where no window could be seen.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/Session.h"

namespace velorin {
namespace {

using test::TempDir;

// Runs the binary with `args` in `directory` after the shell text `before` (such as "env -u
// DISPLAY"); stdout and stderr go to files there. The exit status, or -1.
int run(const TempDir& directory, const std::string& before, const std::string& args) {
    const std::string command = "cd '" + directory.path().string() + "' && " + before + " " +
                                VELORIN_BINARY + " " + args +
                                " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BinaryMessages, FatalErrorIsReportedInEnglishWithTheFolder) {
    test::Session session(test::kZeroOffsetSettings,
                          "h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\n\x1b[2J,F\r\n");
    const TempDir& dir = session.dir();
    EXPECT_EQ(run(dir, "", "--headless --keys '\\r'"), 1);
    const std::string folder = dir.path().string();
    EXPECT_EQ(dir.read("stderr.txt"),
              "Keine gültige Zahl: VELORIN5.DAT, Zeile 12 (Anzahl der Merkmale: \"\\x1b[2J\")\n"
              "velorin: line 12 of VELORIN5.DAT in " +
                  folder +
                  ": the number of features, \"\\x1b[2J\", is not a number (Keine gültige Zahl); "
                  "write a number there; a comma inside a text item makes two items of it and "
                  "shifts every item after it\n");

    std::filesystem::remove(dir.path() / "VELORIN5.DAT");
    const std::string launcher =
        "env VELORIN_LAUNCHER=./run VELORIN_SHIPPED_DATA='" VELORIN_SOURCE_DIR "/data'";
    EXPECT_EQ(run(dir, launcher, "--headless --keys '\\r'"), 1);
    EXPECT_EQ(dir.read("stderr.txt"),
              "Datei nicht gefunden: VELORIN5.DAT\nvelorin: VELORIN5.DAT not found in " + folder +
                  " (Datei nicht gefunden); ./run copies the shipped one "
                  "there\n");
}

TEST(BinaryMessages, SettingsThatCannotBeWrittenAreReportedAndKept) {
    // A label beyond the file size limit of 1 KiB, which the report stays below. With SIGXFSZ
    // ignored, a write beyond the limit fails with EFBIG.
    const std::string settings = std::string(2000, 'L') + "\r\n 0 \r\n";
    test::Session session(settings);
    const TempDir& dir = session.dir();
    EXPECT_EQ(run(dir, "trap '' XFSZ; ulimit -f 1;", "--headless --keys '5\\r'"), 1);
    EXPECT_EQ(dir.read("stderr.txt"),
              "Diskette/Festplatte voll: velorin5.cfg (File too large)\nvelorin: velorin5.cfg in " +
                  dir.path().string() +
                  ": it cannot be written: File too large (Diskette/Festplatte voll); raise the "
                  "limit on file sizes (ulimit -f); the old file is kept as it was\n");
    EXPECT_EQ(dir.read("velorin5.cfg"), settings);
}

TEST(BinaryMessages, NoDisplayIsRefusedWithStatusOne) {
    TempDir dir;
    const struct {
        const char* environment;
        const char* reason;
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"env SDL_VIDEODRIVER=dummy",
         "SDL's video driver \"dummy\" (SDL_VIDEODRIVER) shows no window"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(dir, c.environment, ""), 1) << c.environment;
        const std::string error = dir.read("stderr.txt");
        EXPECT_NE(error.find(std::string("velorin: no display to show the window on: ") + c.reason),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("--headless"), std::string::npos) << error;
        EXPECT_EQ(dir.read("stdout.txt"), "");
    }
}

}  // namespace
}  // namespace velorin

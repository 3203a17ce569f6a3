/*
 * Checks TextFiles in a real temporary directory: written text reaches the file only at close(),
 * and a failed read throws a FatalError that carries the message, the file and the line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/TextFiles.h"
#include "support/TempDir.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

TEST(Files, WrittenFileReplacesTheOldOneWithCrLfLines) {
    test::TempDir dir;
    dir.write("velorin5.cfg", "old\r\n 1 \r\n");
    TextFiles files(dir.path());
    files.openForWriting("velorin5.cfg");
    files.writeText("label");
    // A number is written with a blank after it, so -6 becomes "-6 " before the CR LF.
    files.writeNumber(-6);
    EXPECT_EQ(dir.read("velorin5.cfg"), "old\r\n 1 \r\n");  // untouched until closed
    files.close();
    EXPECT_EQ(dir.read("velorin5.cfg"), "label\r\n-6 \r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(Files, ReadErrorsNameTheFileAndLine) {
    test::TempDir dir;
    dir.write("A.DAT", "one\r\n2\r\n");
    TextFiles files(dir.path());
    try {
        files.openForReading("MISSING.DAT");
        // Reached only when the call above did not throw.
        ADD_FAILURE();
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message(), "Datei nicht gefunden");
        EXPECT_NE(std::string(e.what()).find("MISSING.DAT"), std::string::npos);
    }
    files.openForReading("A.DAT");
    EXPECT_EQ(files.readItem(ItemKind::Text).text, "one");
    EXPECT_EQ(files.readItem(ItemKind::Number).text, "2");
    try {
        files.readItem(ItemKind::Text);
        ADD_FAILURE();
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message(), "Eingabe nach Dateiende");
        EXPECT_EQ(e.file(), "A.DAT");
        EXPECT_EQ(e.line(), 3);
    }
}

}  // namespace
}  // namespace velorin

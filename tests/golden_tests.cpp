// The golden screens: each case of tests/golden/cases.tsv run headless from the shipped files,
// its final screen compared pixel for pixel with tests/golden/NAME.png and its text dump with
// NAME.txt (how they were made and are reviewed: tests/golden/README.md). A mismatch leaves the
// screen as NAME-ACTUAL.png and NAME-ACTUAL.txt beside them; VELORIN_UPDATE_GOLDEN=1 rewrites
// the files that differ instead. The browser tests compare the web version with the same files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/ClockOption.h"
#include "observing/SiteText.h"
#include "support/ReadPng.h"
#include "support/Session.h"

namespace velorin {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFolder = fs::path(VELORIN_SOURCE_DIR) / "tests" / "golden";

struct GoldenCase {
    std::string name;
    std::string keys;
    std::string site;  // LAT,LON, or empty
};

struct GoldenTable {
    std::string offset;  // the settings' hours, as the file writes them
    std::string clock;   // a --clock value
    std::vector<GoldenCase> cases;
    std::string error;  // why the table could not be read; empty when it was
};

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

GoldenTable readTable() {
    const std::string path = (kGoldenFolder / "cases.tsv").string();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    GoldenTable table;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = tabFields(line);
        if (fields.size() == 2 && fields[0] == "offset") {
            table.offset = fields[1];
        } else if (fields.size() == 2 && fields[0] == "clock") {
            table.clock = fields[1];
        } else if (fields.size() == 3 && !fields[0].empty()) {
            table.cases.push_back({fields[0], fields[1], fields[2]});
        } else {
            throw std::runtime_error(path + ", line " + std::to_string(number) +
                                     ": expected NAME, KEYS and SITE separated by tabs");
        }
    }
    if (table.offset.empty() || table.clock.empty() || table.cases.empty())
        throw std::runtime_error(path + " lacks its offset, its clock or its cases");
    return table;
}

// Read once, when the cases are registered; a table that cannot be read fails GoldenScreens.
const GoldenTable& table() {
    static const GoldenTable loaded = [] {
        try {
            return readTable();
        } catch (const std::runtime_error& error) {
            GoldenTable none;
            none.error = error.what();
            return none;
        }
    }();
    return loaded;
}

bool updating() {
    const char* value = std::getenv("VELORIN_UPDATE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

void copyOver(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Nothing when the pictures are equal; else how they differ.
std::optional<std::string> pictureDifference(const RgbImage& want, const RgbImage& got) {
    if (want.width != got.width || want.height != got.height) {
        return "golden " + std::to_string(want.width) + " x " + std::to_string(want.height) +
               ", shown " + std::to_string(got.width) + " x " + std::to_string(got.height);
    }
    long differing = 0;
    std::string first;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) {
        if (want.pixels[i] == got.pixels[i]) continue;
        if (differing++ == 0) {
            const auto x = static_cast<int>(i % static_cast<std::size_t>(want.width));
            const auto y = static_cast<int>(i / static_cast<std::size_t>(want.width));
            first = ", the first at x " + std::to_string(x) + ", y " + std::to_string(y);
        }
    }
    if (differing == 0) return std::nullopt;
    return std::to_string(differing) + " pixels differ" + first;
}

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenScreen : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenScreen, MatchesItsCommittedPictureAndText) {
    const GoldenCase& c = GetParam();
    const GoldenTable& golden = table();
    test::Session session("Hours to add to local time to get UT\r\n" + golden.offset + " \r\n",
                          test::shippedFile("VELORIN5.DAT"));
    session.dir().write("tracks.csv", test::shippedFile("tracks.csv"));
    HeadlessOptions options = session.options(c.keys, parseClockOption(golden.clock));
    ASSERT_TRUE(options.clock) << "clock " << golden.clock;
    if (!c.site.empty()) {
        options.site = parseSite(c.site).site;
        ASSERT_TRUE(options.site) << "site " << c.site;
    }
    options.screenshot = "screen.png";
    const HeadlessResult& result = session.run(options);
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    const fs::path shown = session.dir().path() / "screen.png";

    const fs::path picture = kGoldenFolder / (c.name + ".png");
    const fs::path text = kGoldenFolder / (c.name + ".txt");
    const fs::path actualPicture = kGoldenFolder / (c.name + "-ACTUAL.png");
    const fs::path actualText = kGoldenFolder / (c.name + "-ACTUAL.txt");
    fs::remove(actualPicture);
    fs::remove(actualText);

    std::optional<std::string> pictureDiffers = "there is no " + picture.filename().string();
    if (fs::exists(picture)) pictureDiffers = pictureDifference(readPng(picture), readPng(shown));
    const std::string wantText = test::TempDir::readFile(text);
    const bool textDiffers = !fs::exists(text) || wantText != result.textDump;

    if (updating()) {
        // Only what differs, so that a PNG encoder of other bytes leaves the files alone.
        if (pictureDiffers) {
            copyOver(shown, picture);
            std::cout << "golden: rewrote " << picture.string() << '\n';
        }
        if (textDiffers) {
            writeText(text, result.textDump);
            std::cout << "golden: rewrote " << text.string() << '\n';
        }
        return;
    }
    if (pictureDiffers) copyOver(shown, actualPicture);
    if (textDiffers) writeText(actualText, result.textDump);
    EXPECT_FALSE(pictureDiffers) << *pictureDiffers << "; the screen shown is "
                                 << actualPicture.string()
                                 << " (VELORIN_UPDATE_GOLDEN=1 rewrites the golden files)";
    EXPECT_EQ(result.textDump, wantText) << "the text shown is " << actualText.string()
                                         << " (VELORIN_UPDATE_GOLDEN=1 rewrites the golden files)";
}

std::string caseName(const testing::TestParamInfo<GoldenCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenScreen, testing::ValuesIn(table().cases), caseName);

// The table reads, and every file in the folder belongs to a case, so a renamed or removed case
// leaves none behind.
TEST(GoldenScreens, TheTableReadsAndEveryFileHereBelongsToACase) {
    ASSERT_EQ(table().error, "");
    std::vector<std::string> expected = {"README.md", "cases.tsv"};
    for (const GoldenCase& c : table().cases) {
        expected.push_back(c.name + ".png");
        expected.push_back(c.name + ".txt");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(kGoldenFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("-ACTUAL.") != std::string::npos) continue;
        EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end())
            << name << " in tests/golden belongs to no case of cases.tsv";
    }
}

}  // namespace
}  // namespace velorin

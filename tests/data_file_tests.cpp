// The observation data file: the items in their fixed order whatever the lines look like, the
// tables they fill, the fatal errors, and the shipped July 1994 file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/DataFile.h"
#include "ega/ScreenServices.h"
#include "program/Program.h"
#include "support/FakeHost.h"
#include "support/Session.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

using test::FakeHost;
using test::shippedFile;
using test::TempDir;

// Feeds readDataFile small made-up files and the shipped one, and checks what lands in the program
// state. header supplies the opening lines that come before the first count, and Loaded writes the
// bytes to a temporary directory and reads them at once. Layout variants are compared through
// tables, which turns both tables into one string, while the fatal errors go through a whole
// Session so that exit status and message can be seen.
std::string header(int lines = 11) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Header line " + std::to_string(i) + "\r\n";
    return text;
}

// Two features and two impacts, one record to a line.
const std::string kTwoOfEach = header() +
                               "2,Features\r\n"
                               "GRS,-22,40,48,06/94\r\n"
                               "BA,-33,280.5,9,05/94\r\n"
                               "Impact sites\r\n"
                               "2,Impacts\r\n"
                               "A,16,20,11,-44,113,12,07/94\r\n"
                               "C,17,7,12,-44.5,152,8,07/94\r\n";

// The members are built in declaration order before the constructor body runs: screen needs host
// and the directory, and program needs screen. Moving them would hand out references to objects
// not yet built. The file has to be written before readDataFile looks for it.
struct Loaded {
    explicit Loaded(const std::string& bytes, const char* name = "VELORIN5.DAT") {
        dir.write(name, bytes);
        readDataFile(program);
    }
    TempDir dir;
    FakeHost host;
    ScreenServices screen{host, dir.path()};
    Program program{{}, screen};
};

// Every stored value of both tables, rows 0 to 20, as text.
std::string tables(const ProgramState& s) {
    std::string text = std::to_string(s.featureCount) + " " + std::to_string(s.impactCount) + "\n";
    const FeatureTable& f = s.featureTable;
    const ImpactTable& m = s.impactTable;
    // Runs past the counts and includes row 0, so a value written to a row that should stay
    // untouched shows up as a difference.
    for (int row = 0; row <= kTableRows; ++row) {
        text += f.name[row] + "|" + std::to_string(f.latitude[row]) + "|" +
                std::to_string(f.longitude[row]) + "|" + std::to_string(f.size[row]) + "|" +
                f.updated[row] + "|" + m.fragment[row] + "|" + std::to_string(m.day[row]) + "|" +
                std::to_string(m.hour[row]) + "|" + std::to_string(m.minute[row]) + "|" +
                std::to_string(m.latitude[row]) + "|" + std::to_string(m.longitude[row]) + "|" +
                std::to_string(m.size[row]) + "|" + m.updated[row] + "\n";
    }
    return text;
}

// Records are stored from row 1. Row 0 and the first row after the count keep their initial
// values, which the last three checks confirm.
TEST(DataFile, FillsBothTablesInFileOrder) {
    const Loaded loaded(kTwoOfEach);
    const ProgramState& s = loaded.program.state;
    EXPECT_EQ(s.featureCount, 2);
    EXPECT_EQ(s.impactCount, 2);
    EXPECT_EQ(s.featureTable.name[1], "GRS");
    EXPECT_EQ(s.featureTable.latitude[1], -22);
    EXPECT_EQ(s.featureTable.longitude[2], 280.5);
    EXPECT_EQ(s.featureTable.size[2], 9);
    EXPECT_EQ(s.featureTable.updated[2], "05/94");
    EXPECT_EQ(s.impactTable.fragment[2], "C");
    EXPECT_EQ(s.impactTable.day[2], 17);
    EXPECT_EQ(s.impactTable.hour[2], 7);
    EXPECT_EQ(s.impactTable.minute[2], 12);
    EXPECT_EQ(s.impactTable.latitude[2], -44.5);
    EXPECT_EQ(s.impactTable.longitude[1], 113);
    EXPECT_EQ(s.impactTable.size[1], 12);
    EXPECT_EQ(s.impactTable.updated[1], "07/94");
    EXPECT_EQ(s.featureTable.name[0], "");
    EXPECT_EQ(s.featureTable.name[3], "");
    EXPECT_EQ(s.impactTable.day[3], 0);
}

TEST(DataFile, OnlyTheOrderOfTheItemsCounts) {
    // The temporary Loaded lives until the end of the full expression, long enough for tables to
    // copy its state into a string.
    const std::string reference = tables(Loaded(kTwoOfEach).program.state);
    const struct {
        const char* name;
        std::string bytes;
    } layouts[] = {
        {"records over several lines", header() + "2,Features\r\nGRS\r\n-22\r\n40,48\r\n06/94\r\n"
                                                  "BA,-33\r\n280.5,9,05/94\r\nImpact sites\r\n2\r\n"
                                                  "Impacts\r\nA,16,20\r\n11,-44,113,12,07/94\r\n"
                                                  "C,17,7,12,-44.5,152\r\n8\r\n07/94\r\n"},
        {"several records on one line",
         header() + "2,Features\r\nGRS,-22,40,48,06/94,BA,-33,280.5,9,05/94\r\nImpact sites\r\n"
                    "2,Impacts,A,16,20,11,-44,113,12,07/94,C,17,7,12,-44.5,152,8,07/94\r\n"},
        {"line feeds alone",
         [] {
             // Works on a copy because std::erase changes the string in place and the shared
             // constant serves other cases.
             std::string lf = kTwoOfEach;
             std::erase(lf, '\r');
             return lf;
         }()},
        {"spaces around items and numbers ended by spaces",
         header() + "  2 ,Features\r\n GRS, -22 , 40,48 ,06/94\r\nBA,-33,280.5,9,05/94\r\n"
                    "Impact sites\r\n2,Impacts\r\nA,16,20,11,-44,113,12,07/94\r\n"
                    "C,17,7,12,-44.5,152,8,07/94\r\n"},
        {"last item without a line end", kTwoOfEach.substr(0, kTwoOfEach.size() - 2)},
        {"whatever follows is never read", kTwoOfEach + "notes, 1, 2\r\n\"unclosed"},
        {"end-of-file mark", kTwoOfEach + "\x1A"
                                          "garbage,,,"},
    };
    for (const auto& layout : layouts) {
        EXPECT_EQ(tables(Loaded(layout.bytes).program.state), reference) << layout.name;
    }
}

// Quotes keep a comma inside an item, so "Oval, BA" stays one name. Without quotes, leading spaces
// are dropped but trailing ones are kept: the fragment written with spaces on both sides is stored
// as "Q1 " with its final space.
TEST(DataFile, TextItems) {
    const Loaded loaded(header(10) + "\r\n" +  // an empty line is one of the 11
                        "1,Features\r\n\"Oval, BA\",-33,280,9,\"May, 1994\"\r\nImpacts\r\n"
                        "1,Impacts\r\n  Q1 ,20,19,44,-44,47,5,  07/94 \r\n");
    const ProgramState& s = loaded.program.state;
    EXPECT_EQ(s.featureTable.name[1], "Oval, BA");
    EXPECT_EQ(s.featureTable.updated[1], "May, 1994");
    EXPECT_EQ(s.impactTable.fragment[1], "Q1 ");
    EXPECT_EQ(s.impactTable.updated[1], "07/94 ");
    EXPECT_EQ(s.impactTable.minute[1], 44);
}

// Covers both ends of the accepted range. The row number is also written into the longitude of
// each feature and the minute of each impact, so a record stored in the wrong row gives a wrong
// number as well as a wrong name.
TEST(DataFile, CountsOfNoneAndTwenty) {
    std::string full = header() + "20,Features\r\n";
    for (int i = 1; i <= 20; ++i)
        full.append(1, 'F')
            .append(std::to_string(i))
            .append(",-30,")
            .append(std::to_string(i))
            .append(",5,x\r\n");
    // The line between the tables takes up one text item whatever its wording; other tests here
    // write "Impact sites" in its place.
    full += "Impacts\r\n20,Impacts\r\n";
    for (int i = 1; i <= 20; ++i)
        full.append(1, 'I')
            .append(std::to_string(i))
            .append(",16,20,")
            .append(std::to_string(i))
            .append(",-44,1,5,x\r\n");
    const Loaded twenty(full);
    EXPECT_EQ(twenty.program.state.featureCount, 20);
    EXPECT_EQ(twenty.program.state.featureTable.name[20], "F20");
    EXPECT_EQ(twenty.program.state.featureTable.longitude[20], 20);
    EXPECT_EQ(twenty.program.state.impactTable.fragment[20], "I20");
    EXPECT_EQ(twenty.program.state.impactTable.minute[20], 20);

    // With a count of 0 the reader goes straight on to the caption between the tables, so that
    // line is still needed.
    const Loaded none(header() + "0,Features\r\nImpacts\r\n0,Impacts\r\n");
    EXPECT_EQ(none.program.state.featureCount, 0);
    EXPECT_EQ(none.program.state.impactCount, 0);
    EXPECT_EQ(none.program.state.featureTable.name[1], "");
    EXPECT_EQ(none.program.state.impactTable.day[1], 0);
}

// The file is stored in lower case, while the error messages below name it in capitals.
TEST(DataFile, OtherSpellingOfTheNameIsFound) {
    const Loaded loaded(kTwoOfEach, "velorin5.dat");
    EXPECT_EQ(loaded.program.state.featureTable.name[1], "GRS");
}

std::string twentyOneFeatures() {
    std::string text = header() + "21,Features\r\n";
    for (int i = 1; i <= 21; ++i)
        text.append(1, 'F').append(std::to_string(i)).append(",-30,10,5,x\r\n");
    return text + "Impacts\r\n0,Impacts\r\n";
}

TEST(DataFile, FatalErrorsEndTheProgramWithStatusOne) {
    const struct {
        const char* name;
        std::optional<std::string> bytes;
        const char* error;
    } cases[] = {
        {"missing", std::nullopt, "Datei nicht gefunden: VELORIN5.DAT"},
        {"empty", "", "Eingabe nach Dateiende: VELORIN5.DAT, Zeile 1"},
        {"ends in a record", header() + "2,Features\r\nGRS,-22,40,48,06/94\r\nBA,-33\r\n",
         "Eingabe nach Dateiende: VELORIN5.DAT, Zeile 15"},
        {"ends before the impacts", header() + "0,Features\r\nImpacts\r\n",
         "Eingabe nach Dateiende: VELORIN5.DAT, Zeile 14"},
        {"a 21st record", twentyOneFeatures(),
         "Index außerhalb des Bereichs: VELORIN5.DAT, Zeile 33 (Merkmal 21, höchstens 20)"},
        {"21 records announced, 20 there",
         header() + "21,Features\r\n" +
             [] {
                 std::string rows;
                 for (int i = 1; i <= 20; ++i) rows += "F,-30,10,5,x\r\n";
                 return rows;
             }() +
             "Impacts\r\n0,Impacts\r\n",
         "Index außerhalb des Bereichs: VELORIN5.DAT, Zeile 33"},
        {"a comma in a header line shifts every item",
         header(2) + "Source: ALPO, BAA\r\n" + header(8) + "0,Features\r\nImpacts\r\n0,Impacts\r\n",
         "Keine gültige Zahl: VELORIN5.DAT, Zeile 11 (Anzahl der Merkmale: \"Header\")"},
        {"count without its caption", header() + "1\r\nGRS,-22,40,48,06/94\r\nImpacts\r\n0,I\r\n",
         "Keine gültige Zahl: VELORIN5.DAT, Zeile 13 (Merkmal 1, Größe: \"06/94\")"},
        {"not a number", header() + "1,Features\r\nGRS,-22,4O,48,06/94\r\nImpacts\r\n0,I\r\n",
         "Keine gültige Zahl: VELORIN5.DAT, Zeile 13 (Merkmal 1, Länge: \"4O\")"},
        {"empty number", header() + "0,Features\r\nImpacts\r\n1,I\r\nA,16,,11,-44,113,12,x\r\n",
         "Keine gültige Zahl: VELORIN5.DAT, Zeile 15 (Einschlag 1, Stunde: \"\")"},
        {"out of range number", header() + "1,Features\r\nGRS,-22,1e999,48,06/94\r\nI\r\n0,I\r\n",
         "Keine gültige Zahl: VELORIN5.DAT, Zeile 13 (Merkmal 1, Länge: \"1e999\")"},
        {"negative feature size", header() + "1,Features\r\nGRS,-22,40,-48,06/94\r\nI\r\n0,I\r\n",
         "Negative Größe: VELORIN5.DAT, Zeile 13 (Merkmal 1, Größe: \"-48\")"},
        {"negative impact size",
         header() + "0,Features\r\nImpacts\r\n1,I\r\nA,16,20,11,-44,113,-1,x\r\n",
         "Negative Größe: VELORIN5.DAT, Zeile 15 (Einschlag 1, Größe: \"-1\")"},
    };
    for (const auto& c : cases) {
        test::Session session(test::kZeroOffsetSettings, c.bytes);
        const HeadlessResult& result = session.run("\r");
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        // Looks for the expected text anywhere in the error, so what surrounds it may vary.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
    }
}

TEST(ShippedData, HoldsTheJuly1994Situation) {
    const std::string bytes = shippedFile("VELORIN5.DAT");
    // An empty result stops the test here, before the reader could report it as a data error.
    ASSERT_FALSE(bytes.empty());
    const Loaded loaded(bytes);
    const ProgramState& s = loaded.program.state;
    ASSERT_EQ(s.featureCount, 1);
    EXPECT_EQ(s.featureTable.name[1], "GRS");
    EXPECT_EQ(s.featureTable.latitude[1], -22);
    EXPECT_EQ(s.featureTable.longitude[1], 40);
    EXPECT_EQ(s.featureTable.size[1], 48);
    EXPECT_EQ(s.featureTable.updated[1], "06/94");

    const struct {
        const char* fragment;
        double day, hour, minute, longitude, size;
    } impacts[] = {
        {"A", 16, 20, 11, 113, 12}, {"C", 17, 7, 12, 152, 8},  {"E", 17, 15, 11, 82, 10},
        {"G", 18, 7, 33, 311, 18},  {"H", 18, 19, 32, 29, 12}, {"K", 19, 10, 21, 202, 16},
        {"L", 19, 22, 17, 277, 18},
    };
    // Stops on a wrong count, since the loop below would otherwise compare rows that were never
    // filled.
    ASSERT_EQ(s.impactCount, 7);
    for (int row = 1; row <= 7; ++row) {
        // The expected list starts at index 0 and the table at row 1, hence the shift by one.
        const auto& want = impacts[row - 1];
        EXPECT_EQ(s.impactTable.fragment[row], want.fragment);
        EXPECT_EQ(s.impactTable.day[row], want.day) << want.fragment;
        EXPECT_EQ(s.impactTable.hour[row], want.hour) << want.fragment;
        EXPECT_EQ(s.impactTable.minute[row], want.minute) << want.fragment;
        EXPECT_EQ(s.impactTable.latitude[row], -44) << want.fragment;
        EXPECT_EQ(s.impactTable.longitude[row], want.longitude) << want.fragment;
        EXPECT_EQ(s.impactTable.size[row], want.size) << want.fragment;
        EXPECT_EQ(s.impactTable.updated[row], "07/94") << want.fragment;
    }
    // The format's own line ends, and the header texts hold no comma that would shift items.
    for (std::size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1)) {
        // The test for i > 0 comes first so that a line feed at the very start is reported without
        // indexing before the string.
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line feed alone at byte " << i;
    }
    std::size_t lineStart = 0;
    for (int line = 1; line <= 11; ++line) {
        const std::size_t end = bytes.find("\r\n", lineStart);
        const std::string text = bytes.substr(lineStart, end - lineStart);
        // A comma would split the line into two items and push the feature count out of place, as
        // the shifted-header case above shows.
        EXPECT_EQ(text.find(','), std::string::npos) << "header line " << line;
        // A leading quote would open a quoted item, in which commas no longer separate.
        EXPECT_NE(text.front(), '"') << "header line " << line;
        // Steps over both bytes of the line end to the next line's first character.
        lineStart = end + 2;
    }
}

// Compares byte for byte, including the spaces on either side of the 0 and the final line end.
TEST(ShippedData, DefaultSettingsFile) {
    EXPECT_EQ(shippedFile("velorin5.cfg"), "Hours to add to local time to get UT\r\n 0 \r\n");
}

}  // namespace
}  // namespace velorin

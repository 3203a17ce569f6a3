// The observation data file: a plain sequence of items, read in a fixed order whatever the lines
// look like. Eleven header items are skipped, then come a feature count and its caption, the
// feature records, a caption, an impact count and its caption, and the impact records; whatever
// follows is never read. Skipped items pass through keyText. Every numeric item must be a number
// and no size may be negative; other values are stored as read. A count is taken once, before
// the first record, and a 21st record is fatal: the tables hold 20 rows.

#include "shell/DataFile.h"

#include <string>
#include <utility>

#include "platform/FatalError.h"
#include "shell/InputFiles.h"

namespace velorin {

namespace {

constexpr int kHeaderItems = 11;

// Reads the items of record `row` of one table, naming the record in fatal messages.
class RecordReader {
public:
    RecordReader(ScreenServices& screen, const char* kind, int row)
        : screen_(screen), row_(row), where_(std::string(kind) + " " + std::to_string(row)) {}

    // The record's first item; a row beyond the tables is fatal once that item is read.
    std::string firstText() {
        Item item = screen_.readItem(ItemKind::Text);
        if (row_ > kTableRows) {
            throw FatalError(fatal::kIndexOutOfRange, screen_.fileName(), item.line,
                             where_ + ", höchstens " + std::to_string(kTableRows));
        }
        return std::move(item.text);
    }
    std::string text() { return screen_.readItem(ItemKind::Text).text; }
    double number(const char* field) { return readNumberItem(screen_, where_ + ", " + field); }
    double size() {
        const Item item = screen_.readItem(ItemKind::Number);
        const std::string what = where_ + ", Größe";
        const double value = numberOf(item, screen_.fileName(), what);
        if (value < 0) {
            throw FatalError(fatal::kNegativeSize, screen_.fileName(), item.line,
                             what + ": " + quotedItem(item.text));
        }
        return value;
    }

private:
    ScreenServices& screen_;
    int row_;
    std::string where_;
};

void skipTextItem(Program& program) {
    program.state.keyText = program.screen.readItem(ItemKind::Text).text;
}

void readFeatures(Program& program) {
    ProgramState& s = program.state;
    FeatureTable& table = s.featureTable;
    const double count = s.featureCount;
    for (int row = 1; row <= count; ++row) {
        RecordReader record(program.screen, "Merkmal", row);
        std::string name = record.firstText();
        table.name[row] = std::move(name);
        table.latitude[row] = record.number("Breite");
        table.longitude[row] = record.number("Länge");
        table.size[row] = record.size();
        table.updated[row] = record.text();
    }
}

void readImpacts(Program& program) {
    ProgramState& s = program.state;
    ImpactTable& table = s.impactTable;
    const double count = s.impactCount;
    for (int row = 1; row <= count; ++row) {
        RecordReader record(program.screen, "Einschlag", row);
        std::string fragment = record.firstText();
        table.fragment[row] = std::move(fragment);
        table.day[row] = record.number("Tag");
        table.hour[row] = record.number("Stunde");
        table.minute[row] = record.number("Minute");
        table.latitude[row] = record.number("Breite");
        table.longitude[row] = record.number("Länge");
        table.size[row] = record.size();
        table.updated[row] = record.text();
    }
}

}  // namespace

void readDataFile(Program& program) {
    ProgramState& s = program.state;
    ScreenServices& screen = program.screen;

    screen.openForReading(findInputFile(screen.directory(), kDataFile), LineEnds::CrLfOrLf);
    for (int i = 0; i < kHeaderItems; ++i) skipTextItem(program);
    s.featureCount = readNumberItem(screen, "Anzahl der Merkmale");
    skipTextItem(program);
    readFeatures(program);
    skipTextItem(program);
    s.impactCount = readNumberItem(screen, "Anzahl der Einschläge");
    skipTextItem(program);
    readImpacts(program);
    screen.close();
}

}  // namespace velorin

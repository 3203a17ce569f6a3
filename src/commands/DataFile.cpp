// The observation data file: a plain sequence of items, read in a fixed order whatever the lines
// look like. Eleven header items are skipped, then come a feature count and its caption, the
// feature records, a caption, an impact count and its caption, and the impact records; whatever
// follows is never read. Skipped items pass through keyText. Every numeric item must be a number
// and no size may be negative; other values are stored as read. A count is taken once, before
// the first record, and a 21st record is fatal: the tables hold 20 rows.

#include "commands/DataFile.h"

#include <string>
#include <utility>

#include "commands/InputFiles.h"
#include "text/FatalError.h"

namespace velorin {

namespace {

constexpr int kHeaderItems = 11;

// Reads the items of record `row` of one table, naming the record in fatal messages.
class RecordReader {
public:
    // `kind` names the record on the screen ("Merkmal"), `kindEnglish` in the report ("feature").
    RecordReader(ScreenServices& screen, const char* kind, const char* kindEnglish, int row)
        : screen_(screen),
          row_(row),
          where_(std::string(kind) + " " + std::to_string(row)),
          whereEnglish_(std::string(kindEnglish) + " " + std::to_string(row)) {}

    // The record's first item; a row beyond the tables is fatal once that item is read.
    std::string firstText() {
        Item item = screen_.readItem(ItemKind::Text);
        if (row_ > kTableRows) {
            throw FatalError(fatal::kIndexOutOfRange, screen_.fileName(), item.line,
                             where_ + ", höchstens " + std::to_string(kTableRows))
                .explained(whereEnglish_ + " is one record more than the " +
                           std::to_string(kTableRows) + " the table holds");
        }
        return std::move(item.text);
    }
    std::string text() { return screen_.readItem(ItemKind::Text).text; }
    double number(const char* field, const char* fieldEnglish) {
        return readNumberItem(screen_, name(field, fieldEnglish));
    }
    double size() {
        const Item item = screen_.readItem(ItemKind::Number);
        const ItemName what = name("Größe", "size");
        const double value = numberOf(item, screen_.fileName(), what);
        if (value < 0) {
            const std::string quoted = quotedItem(item.text);
            throw FatalError(fatal::kNegativeSize, screen_.fileName(), item.line,
                             what.german + ": " + quoted)
                .explained(what.english + ", " + quoted + ", is negative");
        }
        return value;
    }

private:
    ItemName name(const char* field, const char* fieldEnglish) const {
        return {where_ + ", " + field, "the " + std::string(fieldEnglish) + " of " + whereEnglish_};
    }

    ScreenServices& screen_;
    int row_;
    std::string where_;
    std::string whereEnglish_;
};

void skipTextItem(Program& program) {
    program.state.keyText = program.screen.readItem(ItemKind::Text).text;
}

void readFeatures(Program& program) {
    ProgramState& s = program.state;
    FeatureTable& table = s.featureTable;
    const double count = s.featureCount;
    for (int row = 1; row <= count; ++row) {
        RecordReader record(program.screen, "Merkmal", "feature", row);
        std::string name = record.firstText();
        table.name[row] = std::move(name);
        table.latitude[row] = record.number("Breite", "latitude");
        table.longitude[row] = record.number("Länge", "longitude");
        table.size[row] = record.size();
        table.updated[row] = record.text();
    }
}

void readImpacts(Program& program) {
    ProgramState& s = program.state;
    ImpactTable& table = s.impactTable;
    const double count = s.impactCount;
    for (int row = 1; row <= count; ++row) {
        RecordReader record(program.screen, "Einschlag", "impact", row);
        std::string fragment = record.firstText();
        table.fragment[row] = std::move(fragment);
        table.day[row] = record.number("Tag", "day");
        table.hour[row] = record.number("Stunde", "hour");
        table.minute[row] = record.number("Minute", "minute");
        table.latitude[row] = record.number("Breite", "latitude");
        table.longitude[row] = record.number("Länge", "longitude");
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
    s.featureCount = readNumberItem(screen, {"Anzahl der Merkmale", "the number of features"});
    skipTextItem(program);
    readFeatures(program);
    skipTextItem(program);
    s.impactCount = readNumberItem(screen, {"Anzahl der Einschläge", "the number of impacts"});
    skipTextItem(program);
    readImpacts(program);
    screen.close();
}

}  // namespace velorin

#pragma once
// The services every screen is made with: two 640 x 350 pages of attributes with a drawing page
// and a shown page, the palette, a text grid with cursor and text colour over them, the drawing
// primitives, key polling and line entry, the clock as text, and one sequential text file at a
// time. Rows and columns count from 1. Every drawing call goes to the drawing page; the host sees
// the shown page when the services next look for a key.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ega/Draw.h"
#include "ega/Host.h"
#include "ega/Page.h"
#include "ega/Palette.h"
#include "files/ItemReader.h"
#include "text/NumberFormat.h"

namespace velorin {

enum class NewLine { No, Yes };

// The refusal of an entry that is not accepted, printed on the row below it.
inline constexpr const char* kCorrectTheEntry = "Korrigieren Sie die Eingabe";

struct ClockTexts {
    std::string date;  // "MM-DD-YYYY"
    std::string time;  // "HH:MM:SS", seconds rounded to the nearest second (24:00:00 can occur)
};

// The texts of one clock reading.
ClockTexts clockTextsFor(const LocalTime& time);

// Milliseconds, at least 1, from `time` until its texts next change: the time text moves on at
// each half second, as its seconds are rounded, and the date at midnight.
int clockChangeDelay_ms(const LocalTime& time);

class ScreenServices {
public:
    // Files are opened by name inside `directory`.
    explicit ScreenServices(Host& host, std::filesystem::path directory = ".");

    // Screen set-up.
    void setGraphicsMode(int drawPage, int shownPage);
    void setTextMode();          // plain 80 x 25 text display, cleared, cursor at row 1, column 1
    void setTextRows(int rows);  // 43 or 25; a change clears the drawing page, cursor home
    void clearScreen();          // drawing page to attribute 0, cursor home
    void setPalette(int attribute, int egaColour);
    void setTextColour(int attribute);

    // Text output. A character printed in column 80 leaves the cursor pending at the row's end;
    // a line end moves down one row; moving below the last row scrolls the text area up.
    void moveCursor(int row, int column);  // out of the grid: fatal "Unzulässiger Funktionsaufruf"
    void printText(std::string_view text, NewLine newline = NewLine::Yes);
    void printTab(int column);
    void printNumber(double value, NewLine newline = NewLine::Yes);
    void printFormatted(std::string_view mask, const std::vector<FieldItem>& items,
                        NewLine newline = NewLine::Yes);

    // Drawing, on the drawing page. Values are taken as single precision, then rounded.
    void drawLine(double x1, double y1, double x2, double y2, int colour,
                  LineMode mode = LineMode::Plain);
    void drawCircle(double cx, double cy, double radius, int colour,
                    std::optional<Arc> arc = std::nullopt, double aspect = kDefaultAspect);
    void floodFill(double x, double y, int paint, int border);

    // Copies text rows `firstRow` (1 .. rows + 1) to the end of the grid from `layer` onto the
    // drawing page: their pixels down to the page's bottom and the characters recorded in them.
    // Only when those rows of the drawing page were left blank since it was last cleared (the
    // copy is then what drawing the layer's contents there would have made) and `layer` records
    // the current grid; otherwise nothing changes and the result is false. The cursor stays.
    bool copyTextRows(const Layer& layer, int firstRow);

    // Keyboard. pollKey returns at once ("" when no key waits). idle waits for input and is
    // meant to follow a poll that found nothing; idleFollowingClock waits at most until the
    // clock's texts next change, for a loop that shows the clock.
    std::string pollKey();
    void idle();
    void idleFollowingClock();
    std::string waitKey();  // polls, idling in between, until a key comes
    // Line entry at the cursor: the prompt exactly as given, echo, Backspace, Enter; then the
    // cursor goes to the start of the next row. readNumber refuses text that is not a number with
    // "Korrigieren Sie die Eingabe" on a new row and asks again on the row after; empty gives 0.
    std::string readText(std::string_view prompt);
    double readNumber(std::string_view prompt);

    // Clock.
    ClockTexts clockTexts();  // date and time from one reading
    std::string clockDateText();
    std::string clockTimeText();

    // Text files, one open at a time. Errors are fatal and name the file (and line). Only regular
    // files are read or replaced: a FIFO or a device is fatal "Gerät-E/A-Fehler".
    void openForReading(std::string_view name, LineEnds lineEnds = LineEnds::CrLf);
    void openForWriting(std::string_view name);  // written beside, renamed over it at close()
    void close();
    Item readItem(ItemKind kind);  // at end of file: fatal "Eingabe nach Dateiende"
    void writeText(std::string_view text);
    void writeNumber(double value);
    const std::string& fileName() const { return fileName_; }
    const std::filesystem::path& directory() const { return directory_; }

    // Inspection, for hosts and tests.
    const Page& page(int n) const { return pages_[n]; }
    int drawPage() const { return drawPage_; }
    int shownPage() const { return shownPage_; }
    const Palette& palette() const { return palette_; }
    DisplayMode displayMode() const { return mode_; }
    int textRows() const { return grid_->rows; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }  // 81 while pending at a row's end
    int textColour() const { return textColour_; }
    Host& host() { return host_; }

private:
    Page& drawing() { return pages_[drawPage_]; }
    void touchDrawing();  // the drawing page changed
    // The drawing page was written from pixel row `y` on (kPageHeight_px: wherever).
    void wroteFrom(int y);
    void presentIfChanged();
    void putCharacter(std::uint8_t code);
    // Characters at the cursor that fit on its row.
    void putCharacters(std::string_view run);
    void lineEnd();
    void scrollUp();

    Host& host_;
    std::filesystem::path directory_;
    std::array<Page, kPageCount> pages_{};
    // Per page, the pixel row from which it is known to be blank since it was last cleared.
    std::array<int, kPageCount> blankFrom_px_{};
    int drawPage_ = 0;
    int shownPage_ = 0;
    bool shownChanged_ = true;
    DisplayMode mode_ = DisplayMode::Graphics;
    Palette palette_ = kDefaultPalette;
    const TextGrid* grid_ = &kGrid25Rows;
    int row_ = 1;
    int column_ = 1;
    int textColour_ = 15;

    std::string fileName_;
    std::optional<ItemReader> reader_;
    std::optional<std::string> writeBuffer_;
};

}  // namespace velorin

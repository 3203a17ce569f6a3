/*
 * Text and drawing calls change the drawing page at once, but the host gets a picture only through
 * present(), which polling and idling run when shownChanged_ is set. Whatever writes pixels must
 * also report it three ways: to blankFrom_px_, so that copyTextRows() knows what is still blank,
 * to frames_, and through touchDrawing(). Printing meets in putCharacters() and lineEnd(), which
 * share row_ and column_; line entry is built on them and on waitKey(). Arguments are checked
 * before anything is changed.
 */
#include "ega/ScreenServices.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ega/Font.h"
#include "text/FatalError.h"

namespace velorin {

namespace {

// readText() ignores further characters, without echo, once the entry has this length.
constexpr std::size_t kMaxEntryLength = 255;

[[noreturn]] void illegalCall() { throw FatalError(fatal::kIllegalFunctionCall); }

void checkAttribute(int attribute) {
    if (attribute < 0 || attribute > 15) illegalCall();
}

void checkPage(int page) {
    if (page < 0 || page >= kPageCount) illegalCall();
}

}  // namespace

// Rounds by hundredths and carries upwards: 59.75 s is 5975 hundredths, whose rest of 75 raises
// the second to 60, which becomes 0 with one minute more.
ClockTexts clockTextsFor(const LocalTime& time) {
    const long hundredths = static_cast<long>(std::floor(time.second * 100));
    int second = static_cast<int>(hundredths / 100);
    int minute = time.minute;
    int hour = time.hour;
    if (hundredths % 100 >= 50) ++second;
    if (second >= 60) {
        second -= 60;
        ++minute;
    }
    // The hour is not wrapped and the date is not moved on, so 23:59:59.75 gives 24:00:00 with the
    // old day's date.
    if (minute >= 60) {
        minute -= 60;
        ++hour;
    }
    char date[32];
    char clock[32];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", time.month, time.day, time.year);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", hour, minute, second);
    return {date, clock};
}

int clockChangeDelay_ms(const LocalTime& time) {
    // The next half second strictly after the present one: 12.25 gives 12.5, and 12.5 itself gives
    // 13.5, since the text has already changed at that instant.
    double due_s = std::floor(time.second + 0.5) + 0.5;
    // At 23:59:59.75 the next half second would be 60.5; the cap at 60 makes the delay 250 ms.
    if (time.hour == 23 && time.minute == 59) due_s = std::min(due_s, 60.0);  // a new date
    // Rounding up keeps the wait from ending just before the change, when the texts would still be
    // the old ones.
    return std::max(1, static_cast<int>(std::ceil((due_s - time.second) * 1000)));
}

ScreenServices::ScreenServices(Host& host) : host_(&host) {}

// Without a host, pages can still be drawn and read through shownFrame(), but present() delivers
// nothing and pollKey() throws EndOfInput.
ScreenServices::ScreenServices() : host_(nullptr) {}

// --- screen set-up ---

void ScreenServices::setGraphicsMode(int drawPage, int shownPage) {
    checkPage(drawPage);
    checkPage(shownPage);
    // Only coming from text mode clears the pages. Within graphics mode the call merely selects
    // pages and both pictures stay, so a screen can be prepared on one page and then shown.
    if (mode_ == DisplayMode::Text) {
        for (Page& page : pages_) page.clear(grid_->rows);
        blankFrom_px_.fill(0);
        for (int page = 0; page < kPageCount; ++page) frames_.wroteAll(page);
        mode_ = DisplayMode::Graphics;
        shownChanged_ = true;
    }
    if (shownPage != shownPage_) shownChanged_ = true;
    drawPage_ = drawPage;
    shownPage_ = shownPage;
}

// The page and the grid are set before clearScreen(), which works on both. Palette and text colour
// are kept.
void ScreenServices::setTextMode() {
    mode_ = DisplayMode::Text;
    drawPage_ = 0;
    shownPage_ = 0;
    grid_ = &kGrid25Rows;
    clearScreen();
    shownChanged_ = true;
}

void ScreenServices::setTextRows(int rows) {
    if (rows != kGrid43Rows.rows && rows != kGrid25Rows.rows) illegalCall();
    // Asking for the grid already in use leaves the page and the cursor alone.
    if (rows == grid_->rows) return;
    grid_ = &textGridFor(rows);
    clearScreen();
}

void ScreenServices::clearScreen() {
    drawing().clear(grid_->rows);
    blankFrom_px_[static_cast<std::size_t>(drawPage_)] = 0;
    frames_.wroteAll(drawPage_);
    row_ = 1;
    column_ = 1;
    touchDrawing();
}

void ScreenServices::setPalette(int attribute, int egaColour) {
    checkAttribute(attribute);
    if (egaColour < 0 || egaColour > 63) illegalCall();
    palette_[static_cast<std::size_t>(attribute)] = static_cast<std::uint8_t>(egaColour);
    // Pixels hold attributes, and palette_ is applied when a frame is made, so a new colour needs
    // a new frame but no redrawing.
    shownChanged_ = true;
}

void ScreenServices::setTextColour(int attribute) {
    checkAttribute(attribute);
    textColour_ = attribute;
}

// --- text output ---

void ScreenServices::moveCursor(int row, int column) {
    if (row < 1 || row > grid_->rows || column < 1 || column > grid_->columns) illegalCall();
    row_ = row;
    column_ = column;
}

// Splits the text into runs that fit the row. With 80 columns and the cursor in column 78 there is
// room for 3: "ABCDE" puts "ABC", leaves the cursor at 81, and the next round ends the line before
// putting "DE". A text that just fills the row therefore causes one line end with NewLine::Yes,
// not two.
void ScreenServices::printText(std::string_view text, NewLine newline) {
    while (!text.empty()) {
        if (column_ > grid_->columns) lineEnd();
        const auto room = static_cast<std::size_t>(grid_->columns - column_ + 1);
        const std::string_view run = text.substr(0, room);
        putCharacters(run);
        text.remove_prefix(run.size());
    }
    if (newline == NewLine::Yes) lineEnd();
}

// Moves by printing spaces, so what stood between is erased. A column already passed is reached on
// the next row; the present column needs nothing.
void ScreenServices::printTab(int column) {
    if (column < 1 || column > grid_->columns) illegalCall();
    if (column_ > column) lineEnd();
    while (column_ < column) putCharacter(' ');
}

void ScreenServices::printNumber(double value, NewLine newline) {
    printText(formatPlainNumber(value), newline);
}

void ScreenServices::printFormatted(std::string_view mask, const std::vector<FieldItem>& items,
                                    NewLine newline) {
    printText(formatWithMask(mask, items), newline);
}

void ScreenServices::putCharacter(std::uint8_t code) {
    if (column_ > grid_->columns) lineEnd();
    const auto c = static_cast<char>(code);
    putCharacters(std::string_view(&c, 1));
}

// The caller must have ended a pending row first and cut the run to the room left, as neither is
// checked here.
void ScreenServices::putCharacters(std::string_view run) {
    Page& page = drawing();
    // Cells recorded under another row count do not match positions in this grid, so they are all
    // reset before the first character is recorded.
    if (page.text_rows != grid_->rows) {
        std::fill(page.cells.begin(), page.cells.end(), ' ');
        page.text_rows = grid_->rows;
    }
    const Font& font = fontForCellHeight(grid_->cell_height_px);
    drawGlyphs(page, font, *grid_, row_, column_, run, static_cast<Attribute>(textColour_));
    // Cells lie row by row from 0 while the cursor counts from 1: with 80 columns, row 2, column 5
    // is cell 80 + 4 = 84.
    std::copy(run.begin(), run.end(),
              page.cells.begin() + (row_ - 1) * grid_->columns + (column_ - 1));
    // After a full row this is one past the last column, the pending state that printText() and
    // putCharacter() resolve before they write again.
    column_ += static_cast<int>(run.size());
    wroteFrom(row_ * grid_->cell_height_px);
    wroteRows((row_ - 1) * grid_->cell_height_px, row_ * grid_->cell_height_px);
    touchDrawing();
}

void ScreenServices::lineEnd() {
    column_ = 1;
    if (row_ < grid_->rows) {
        ++row_;
    } else {
        scrollUp();
    }
}

void ScreenServices::scrollUp() {
    Page& page = drawing();
    const int rowHeight = grid_->cell_height_px;
    const int areaHeight = grid_->rows * rowHeight;
    auto pixelRow = [&page](int y) { return page.pixels.begin() + y * kPageWidth_px; };
    // Source and destination overlap; copying forwards is right because the destination lies above
    // the source. Pixel rows below the text area do not move.
    std::copy(pixelRow(rowHeight), pixelRow(areaHeight), pixelRow(0));
    std::fill(pixelRow(areaHeight - rowHeight), pixelRow(areaHeight), Attribute{0});
    // Characters recorded under another grid cannot be moved by this grid's rows; putCharacters()
    // resets them when it next writes.
    if (page.text_rows == grid_->rows) {
        const auto columns = static_cast<std::ptrdiff_t>(grid_->columns);
        const auto end = page.cells.begin() + columns * grid_->rows;
        std::copy(page.cells.begin() + columns, end, page.cells.begin());
        std::fill(end - columns, end, ' ');
    }
    wroteFrom(kPageHeight_px);
    wroteRows(0, areaHeight);
    touchDrawing();
}

// --- drawing ---

void ScreenServices::drawLine(double x1, double y1, double x2, double y2, int colour,
                              LineMode mode) {
    checkAttribute(colour);
    velorin::drawLine(drawing(), static_cast<float>(x1), static_cast<float>(y1),
                      static_cast<float>(x2), static_cast<float>(y2),
                      static_cast<Attribute>(colour), mode);
    // Gives up the claim that any part of the page is blank, so copyTextRows() declines until the
    // next clear, except for a copy that starts at the page's bottom.
    wroteFrom(kPageHeight_px);
    // A line keeps to the rows of its end points, each rounded to the nearest row.
    const double top = std::floor(std::min(y1, y2)) - 1;
    // The bottom is exclusive, with a row to spare on either side: y from 10.4 to 20.6 gives top 9
    // and bottom 23, that is rows 9 to 22.
    const double bottom = std::ceil(std::max(y1, y2)) + 2;
    // The range is converted to int only when it lies on or just around the page, since converting
    // a huge double would be undefined. A line wholly above or below the page reports no rows; one
    // that reaches far out, such as y from 10 to 1000, reports the whole page.
    if (top >= -1 && bottom <= kPageHeight_px + 2) {
        wroteRows(static_cast<int>(top), static_cast<int>(bottom));
    } else if (!(top > kPageHeight_px || bottom < 0)) {
        frames_.wroteAll(drawPage_);  // also NaN
    }
    touchDrawing();
}

void ScreenServices::drawCircle(double cx, double cy, double radius, int colour,
                                std::optional<Arc> arc, double aspect) {
    checkAttribute(colour);
    velorin::drawCircle(drawing(), scratch_, static_cast<float>(cx), static_cast<float>(cy),
                        static_cast<float>(radius), static_cast<Attribute>(colour), arc,
                        static_cast<float>(aspect));
    wroteFrom(kPageHeight_px);
    frames_.wroteAll(drawPage_);
    touchDrawing();
}

void ScreenServices::floodFill(double x, double y, int paint, int border) {
    checkAttribute(paint);
    checkAttribute(border);
    velorin::floodFill(drawing(), scratch_, static_cast<float>(x), static_cast<float>(y),
                       static_cast<Attribute>(paint), static_cast<Attribute>(border));
    wroteFrom(kPageHeight_px);
    frames_.wroteAll(drawPage_);
    touchDrawing();
}

bool ScreenServices::copyTextRows(const Layer& layer, int firstRow) {
    // Row rows + 1 is allowed: no characters are copied then, only the pixel rows under the text
    // area, if there are any.
    if (firstRow < 1 || firstRow > grid_->rows + 1) illegalCall();
    Page& page = drawing();
    const int top_px = (firstRow - 1) * grid_->cell_height_px;
    int& blankFrom = blankFrom_px_[static_cast<std::size_t>(drawPage_)];
    // Equality passes: printing on rows 1 and 2 raises blankFrom to the top of row 3, and a copy
    // from row 3 is still possible.
    if (blankFrom > top_px || page.text_rows != grid_->rows ||
        layer.page.text_rows != grid_->rows) {
        return false;
    }
    // The rows are blank, so only the layer's inked part of each needs copying.
    for (int y = top_px; y < kPageHeight_px; ++y) {
        const Layer::Span span = layer.inked[static_cast<std::size_t>(y)];
        const auto row = static_cast<std::ptrdiff_t>(y) * kPageWidth_px;
        std::copy(layer.page.pixels.begin() + row + span.first_px,
                  layer.page.pixels.begin() + row + span.last_px,
                  page.pixels.begin() + row + span.first_px);
    }
    const auto cellsFrom = static_cast<std::ptrdiff_t>(firstRow - 1) * grid_->columns;
    const auto cellsTo = static_cast<std::ptrdiff_t>(grid_->rows) * grid_->columns;
    std::copy(layer.page.cells.begin() + cellsFrom, layer.page.cells.begin() + cellsTo,
              page.cells.begin() + cellsFrom);
    // blankFrom refers to the page's own entry, so this records that the copied rows are no longer
    // blank.
    blankFrom = kPageHeight_px;
    wroteRows(top_px, kPageHeight_px);
    touchDrawing();
    return true;
}

void ScreenServices::wroteFrom(int y) {
    int& blankFrom = blankFrom_px_[static_cast<std::size_t>(drawPage_)];
    // The boundary only moves down until a clear sets it back to 0; writing higher up must not
    // make rows below count as blank again.
    blankFrom = std::max(blankFrom, y);
}

void ScreenServices::wroteRows(int top_px, int bottom_px) {
    frames_.wrote(drawPage_, top_px, bottom_px);
}

void ScreenServices::touchDrawing() {
    // Work on a hidden page causes no new frame; setGraphicsMode() sets the flag when that page
    // comes to be shown.
    if (drawPage_ == shownPage_) shownChanged_ = true;
}

void ScreenServices::presentIfChanged() {
    if (shownChanged_) present();
}

Frame ScreenServices::shownFrame() {
    return frames_.frame(shownPage_, pages_[static_cast<std::size_t>(shownPage_)], palette_, mode_);
}

void ScreenServices::present() {
    shownChanged_ = false;
    if (host_ == nullptr) return;
    host_->present(shownFrame());
}

// --- keyboard and entry ---

std::string ScreenServices::pollKey() {
    // Presenting before looking for a key makes output visible before an answer to it is expected.
    presentIfChanged();
    if (host_ == nullptr) throw EndOfInput();
    return host_->pollKey();
}

void ScreenServices::idle() {
    presentIfChanged();
    if (host_ != nullptr) host_->waitForInput(kNoTimeout);
}

void ScreenServices::idleFollowingClock() {
    presentIfChanged();
    // The clock is read after presenting, so the time spent on that is not added to the wait.
    if (host_ != nullptr) host_->waitForInput(clockChangeDelay_ms(host_->readClock()));
}

std::string ScreenServices::waitKey() {
    // Waiting may end without a key, hence the new poll each time. Without a host the loop ends
    // through the exception from pollKey().
    for (;;) {
        std::string key = pollKey();
        if (!key.empty()) return key;
        idle();
    }
}

std::string ScreenServices::readText(std::string_view prompt) {
    printText(prompt, NewLine::No);
    // Ends the host's text entry on every way out, including an exception from waitKey().
    struct Entry {
        Host* host;
        explicit Entry(Host* h) : host(h) {
            if (host != nullptr) host->textEntry(true);
        }
        ~Entry() {
            if (host != nullptr) host->textEntry(false);
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
    } typing(host_);
    std::string entry;
    for (;;) {
        const std::string key = waitKey();
        // waitKey() does not return an empty key, so the first byte exists.
        const auto code = static_cast<std::uint8_t>(key[0]);
        if (code == 13) break;
        if (code == 8) {
            // An empty entry stops Backspace here, which protects the prompt from being erased.
            if (entry.empty()) continue;
            entry.pop_back();
            // Steps back over a row's end too: from row 5, column 1 to row 4 in the last column.
            // From the pending position it goes to the last column of the same row.
            if (column_ > 1) {
                --column_;
            } else if (row_ > 1) {
                --row_;
                column_ = grid_->columns;
            }
            // putCharacter() moves the cursor on, so the position is saved and put back for the
            // next character to replace the blank.
            const int row = row_;
            const int column = column_;
            putCharacter(' ');
            row_ = row;
            column_ = column;
            continue;
        }
        // Keys of several bytes and control codes are dropped; the code is unsigned, so bytes from
        // 128 up are accepted.
        if (key.size() != 1 || code < 32 || entry.size() >= kMaxEntryLength) continue;
        entry += key;
        putCharacter(code);
    }
    lineEnd();
    return entry;
}

double ScreenServices::readNumber(std::string_view prompt) {
    for (;;) {
        const std::string entry = readText(prompt);
        // Decided before parsing, so an entry of nothing but spaces counts as empty and is not
        // refused.
        if (entry.find_first_not_of(' ') == std::string::npos) return 0;
        if (const std::optional<double> value = parseNumber(entry)) return *value;
        printText(kCorrectTheEntry, NewLine::Yes);
    }
}

// --- clock ---

ClockTexts ScreenServices::clockTexts() {
    return clockTextsFor(host_ != nullptr ? host_->readClock() : LocalTime{});
}
// This and clockTimeText() each take their own reading; a caller that shows both should use
// clockTexts(), or the two may fall on different sides of midnight.
std::string ScreenServices::clockDateText() { return clockTexts().date; }
std::string ScreenServices::clockTimeText() { return clockTexts().time; }

}  // namespace velorin

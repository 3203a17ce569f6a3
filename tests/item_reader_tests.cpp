/*
 * Pins down how the item reader splits raw bytes into text and number items, and which line it
 * reports for each. A table of small inputs goes through expectReads, which replays a list of
 * reads on one reader, so each read starts where the one before it stopped. Two further tests
 * cover a very long line and pseudo-random bytes, where the number of items is checked instead of
 * their content.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "files/ItemReader.h"

namespace velorin {
namespace {

constexpr ItemKind T = ItemKind::Text;
constexpr ItemKind N = ItemKind::Number;

// One read and what it must give; no text means the file ended before an item.
struct Read {
    ItemKind kind;
    std::optional<std::string> text;
    int line;  // Item::line, or ItemReader::line() after an end of file
};

// The reads need not reach the end of the bytes: a list without a closing kEnd entry leaves
// whatever follows its last item unchecked.
struct ReaderCase {
    const char* name;
    std::string bytes;
    LineEnds lineEnds;
    std::vector<Read> reads;
};

void expectReads(const ReaderCase& c) {
    ItemReader reader(c.bytes, c.lineEnds);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        const Read& want = c.reads[i];
        const std::optional<Item> item = reader.next(want.kind);
        // The trace counts reads from 1. It is set inside the loop, so it names just the read that
        // failed.
        SCOPED_TRACE(testing::Message() << c.name << ", read " << i + 1);
        if (!want.text) {
            // The message is built only when the expectation fails, that is when an item exists,
            // so the dereference never meets an empty optional.
            EXPECT_FALSE(item.has_value()) << "got \"" << item->text << "\"";
            EXPECT_EQ(reader.line(), want.line);
            continue;
        }
        // A failure here leaves expectReads but not the calling test, which goes on to its next
        // case.
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->text, *want.text);
        // An item carries the line it starts on: quoted text that runs over a CR LF still reports
        // 1, and the item after it reports 2.
        EXPECT_EQ(item->line, want.line);
    }
}

const auto kEnd = std::nullopt;
const LineEnds kCrLf = LineEnds::CrLf;
const LineEnds kLf = LineEnds::CrLfOrLf;

TEST(ItemReader, ItemRules) {
    // Strings holding a NUL are given an explicit length, since a plain literal would stop there;
    // the 0x1A case is joined from two literals because a following "c" would be read as part of
    // the hex escape. In CR LF mode a lone LF vanishes even inside a number: "1\n2" reads as 12
    // and the line count stays put.
    const ReaderCase cases[] = {
        {"quoted field with comma",
         "\"a, b\",next\r\n",
         kCrLf,
         {{T, "a, b", 1}, {T, "next", 1}, {T, kEnd, 2}}},
        {"empty line is an empty item",
         "first\r\n\r\nthird\r\n",
         kCrLf,
         {{T, "first", 1}, {T, "", 2}, {T, "third", 3}, {T, kEnd, 4}}},
        {"empty field between commas", "a,,b\r\n", kCrLf, {{T, "a", 1}, {T, "", 1}, {T, "b", 1}}},
        {"empty numeric item", ",5\r\n\r\n", kCrLf, {{N, "", 1}, {N, "5", 1}, {N, "", 2}}},
        {"number ends at a space",
         "12 34\r\n12  ,56 x,\r\n",
         kCrLf,
         {{N, "12", 1}, {N, "34", 1}, {N, "12", 2}, {N, "56", 2}, {T, "x", 2}}},
        {"several items on a line",
         "GRS,-22,183 , 12,July 94\r\n",
         kCrLf,
         {{T, "GRS", 1}, {N, "-22", 1}, {N, "183", 1}, {N, "12", 1}, {T, "July 94", 1}}},
        {"record over several lines",
         "GRS\r\n-22\r\n  183\r\n",
         kCrLf,
         {{T, "GRS", 1}, {N, "-22", 2}, {N, "183", 3}, {N, kEnd, 4}}},
        {"missing final line end", "a,5", kCrLf, {{T, "a", 1}, {N, "5", 1}, {T, kEnd, 1}}},
        {"end of file before an item",
         "a\r\n   ",
         kCrLf,
         {{T, "a", 1}, {T, kEnd, 2}, {N, kEnd, 2}}},
        {"empty file", "", kCrLf, {{N, kEnd, 1}}},
        {"leading spaces skipped, trailing kept",
         "   lead and trail   ,x",
         kCrLf,
         {{T, "lead and trail   ", 1}, {T, "x", 1}}},
        {"lone CR ends a line", "a\rb\r", kCrLf, {{T, "a", 1}, {T, "b", 2}, {T, kEnd, 3}}},
        {"lone LF ignored in CR LF mode",
         "ab\ncd\r\n\nef\n,1\n2\r\n",
         kCrLf,
         {{T, "abcd", 1}, {T, "ef", 2}, {N, "12", 2}, {N, kEnd, 3}}},
        {"lone LF ends a line in LF mode",
         "ab\ncd\r\n\nef\n1 \n2",
         kLf,
         {{T, "ab", 1}, {T, "cd", 2}, {T, "", 3}, {T, "ef", 4}, {N, "1", 5}, {N, "2", 6}}},
        {"quoted text runs across line ends",
         "\"a\r\nb\nc\",d\r\n",
         kCrLf,
         {{T, "a\r\nbc", 1}, {T, "d", 2}, {T, kEnd, 3}}},
        {"quoted text keeps a lone LF in LF mode",
         "\"a\nb\"\nc",
         kLf,
         {{T, "a\nb", 1}, {T, "c", 3}}},
        {"text after a closing quote starts the next item",
         "\"ab\"cd,\"x\"   \r\ny",
         kCrLf,
         {{T, "ab", 1}, {T, "cd", 1}, {T, "x", 1}, {T, "y", 2}}},
        {"unterminated quote ends at end of file",
         "\"abc\r\n",
         kCrLf,
         {{T, "abc\r\n", 1}, {T, kEnd, 2}}},
        {"quote inside unquoted text and in a number",
         "ab\"c,\"5\r\n",
         kCrLf,
         {{T, "ab\"c", 1}, {N, "\"5", 1}}},
        {"0x1A ends the file",
         std::string("a\r\nb\x1A", 5) + "c,d\r\n",
         kCrLf,
         {{T, "a", 1}, {T, "b", 2}, {T, kEnd, 2}}},
        {"any bytes are text",
         std::string("\0\xFF\t,x", 5),
         kCrLf,
         {{T, std::string("\0\xFF\t", 3), 1}, {T, "x", 1}}},
    };
    for (const ReaderCase& c : cases) expectReads(c);
}

// A text item of 1,048,576 characters must come back whole, and the line end after it must still
// count once.
TEST(ItemReader, OverlongLine) {
    const std::string longText(1 << 20, 'x');
    ItemReader reader(longText + "\r\n7");
    EXPECT_EQ(reader.next(T)->text, longText);
    const std::optional<Item> number = reader.next(N);
    EXPECT_EQ(number->text, "7");
    EXPECT_EQ(number->line, 2);
}

// Every item consumes at least one byte, so a reader never loops on any input; under the
// sanitizers this also shows that no byte outside the input is touched.
TEST(ItemReader, ArbitraryBytesEndWithinTheirLength) {
    // A braced list adds no terminator, so sizeof gives exactly the nine listed bytes and the NUL
    // is one of the choices.
    const char alphabet[] = {',', '"', ' ', '\r', '\n', 'a', '5', '\x1A', '\0'};
    std::uint32_t seed = 12345;
    // The fixed seed repeats the same inputs on every run. The shift drops the low bits, which in
    // a generator with a power-of-two modulus repeat after short periods.
    const auto nextRandom = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int round = 0; round < 300; ++round) {
        std::string bytes(nextRandom() % 40, ' ');
        for (char& b : bytes) b = alphabet[nextRandom() % sizeof alphabet];
        for (const LineEnds lineEnds : {kCrLf, kLf}) {
            ItemReader reader(bytes, lineEnds);
            std::size_t items = 0;
            // The kind is drawn from the same sequence as the bytes, so a change in how many items
            // are read also changes the inputs of later rounds.
            while (reader.next(nextRandom() % 2 ? T : N)) {
                // Counting before comparing bounds the loop: an empty input fails at its first
                // item, and a reader that stops advancing fails after at most 40 items.
                ASSERT_LE(++items, bytes.size()) << testing::PrintToString(bytes);
            }
        }
    }
}

}  // namespace
}  // namespace velorin

// The shared text helpers of the command-line and file readers.

#include <gtest/gtest.h>

#include <string>

#include "text/Words.h"

namespace velorin {
namespace {

TEST(Words, TrimAndCaselessCompare) {
    EXPECT_EQ(trimmed("  GRS  "), "GRS");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmed("\t GRS\t", " \t"), "GRS");
    EXPECT_EQ(trimmed("\tGRS"), "\tGRS");  // only the blanks asked for
    EXPECT_TRUE(equalsCaseless("Grs", "gRS"));
    EXPECT_FALSE(equalsCaseless("GRS", "GRS "));
    EXPECT_FALSE(equalsCaseless("\xC3\x84", "\xC3\xA4"));  // ASCII letters only
    EXPECT_TRUE(endsWithCaseless("rec.GIF", ".gif"));
    EXPECT_FALSE(endsWithCaseless("gif", ".gif"));
}

TEST(Words, QuotedWordIsOneTerminalSafeLineOfBoundedLength) {
    EXPECT_EQ(quotedWord("GRS"), "'GRS'");
    EXPECT_EQ(quotedWord("G\x1b]0;x\aR\nS"), "'G\\x1b]0;x\\x07R\\nS'");
    EXPECT_EQ(quotedWord("\xff"), "'\\xff'");
    // 79 ASCII bytes and a two-byte character across the cut: the cut comes before it.
    const std::string longWord = std::string(79, 'a') + "\xC3\xA4" + std::string(20, 'b');
    EXPECT_EQ(quotedWord(longWord), "'" + std::string(79, 'a') + "...'");
    EXPECT_EQ(quotedWord(std::string(80, 'a')), "'" + std::string(80, 'a') + "'");
}

}  // namespace
}  // namespace velorin

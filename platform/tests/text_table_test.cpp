/*
 * Tests TextTable, which maps numbers to texts parsed from "number=text" lines with backslash
 * escapes. The first text for a number wins, and malformed lines are counted rather than fatal.
 * load tells a missing file apart from one that cannot be read.
 */
#include "platform/text_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_home.h"

using platform::TextTable;

TEST(TextTable, ParsesNumbersTextsAndEscapes)
{
    TextTable table;
    // "not a line", "abc=def" and "=x" are the 3 malformed lines. Blank lines, blank-only lines
    // and '#' comments are not counted, nor is the duplicate 101. The CR before the LF after
    // "Vantor Interface" is dropped.
    table.parse("# comment\n101=Vantor Interface\r\n9117=Countdown to start:  \n9003=Line one\\nLine two\\tTab\\\\\n"
                "\n  \nnot a line\nabc=def\n=x\n101=second copy\n808=Capture|Calibration\n7=\\q kept");
    ASSERT_NE(table.find(101), nullptr);
    EXPECT_EQ(*table.find(101), "Vantor Interface") << "the first text of a number counts";
    EXPECT_EQ(*table.find(9117), "Countdown to start:  ") << "blanks at the end are part of a text";
    EXPECT_EQ(*table.find(9003), "Line one\nLine two\tTab\\");
    EXPECT_EQ(*table.find(808), "Capture|Calibration");
    EXPECT_EQ(*table.find(7), "\\q kept") << "an unknown escape keeps its backslash; no final line break needed";
    EXPECT_EQ(table.find(102), nullptr);
    EXPECT_EQ(table.malformedLines(), 3u);
}

TEST(TextTable, MissingAndUnreadableFiles)
{
    testkit::ScopedTestHome home;
    TextTable table;
    std::string detail;
    EXPECT_EQ(table.load(home.root() / "none.RES", &detail), TextTable::LoadError::Missing);
    EXPECT_FALSE(detail.empty());
    EXPECT_FALSE(table.isLoaded());
    // A directory exists but cannot be read as a table, so it gives Unreadable rather than
    // Missing.
    EXPECT_EQ(table.load(home.root(), &detail), TextTable::LoadError::Unreadable) << "a directory is not a table";
    std::ofstream(home.root() / "t.RES") << "102=Tarsel\n";
    // The detail pointer can be left out.
    EXPECT_EQ(table.load(home.root() / "t.RES"), TextTable::LoadError::None);
    EXPECT_TRUE(table.isLoaded());
    EXPECT_EQ(*table.find(102), "Tarsel");
}

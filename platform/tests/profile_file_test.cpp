/*
 * Tests ProfileFile, an INI reader and writer that edits files in place. A change touches only the
 * lines it must and keeps comments, blank lines, spacing around '=' and CRLF line ends. The
 * parameterised cases start from one hand-edited file, apply a single write or removal, and
 * compare the whole file byte for byte. Other tests cover case-insensitive lookup, value trimming
 * and quote stripping, first-duplicate-wins, refusal of names and values that would break the line
 * structure, and the leadingNumber parser behind readInt.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_home.h"

using namespace platform;

namespace {

// Reads in binary so the CR bytes and the exact trailing newlines take part in the comparison.
std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The starting content for every edit case. It has a leading comment, blanks around '=' and a
// comment just above [Capture], and the cases that change nothing expect it back unchanged.
const char* const kHandEdited =
    "; Vantor settings, edited by hand\n"
    "\n"
    "[Application]\n"
    "; the serial port\n"
    "Port = 3\n"
    "\n"
    "BaudIndex=4\n"
    "\n"
    "; capture entries follow\n"
    "[Capture]\n"
    "HDG=C:\\data\\hdg.txt\n"
    "\n"
    "; end of file\n";

// The operation is chosen by which pointers are null: no key removes the section, no value removes
// the key, otherwise the value is written.
struct EditCase {
    const char* name;
    const char* section;
    const char* key;    // nullptr: remove the section
    const char* value;  // nullptr: remove the key
    const char* expected;
};

// gtest calls this to print a parameter in failure messages, so a failure shows the case name
// instead of the raw struct bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// gtest builds a fixture for each parameter, so each case writes into its own fresh home.
class ProfileEdit : public ::testing::TestWithParam<EditCase> {
protected:
    testkit::ScopedTestHome home;
};

}  // namespace

TEST_P(ProfileEdit, ChangesOnlyTheLinesItMust)
{
    const EditCase& c = GetParam();
    const auto path = home.root() / "Vantor32.INI";
    // Binary mode writes the '\n' bytes exactly as given.
    std::ofstream(path, std::ios::binary) << kHandEdited;
    ProfileFile ini(path);
    Status st;
    // A null key is tested first, so a case with no key removes the section whatever its value is.
    if (!c.key)
        st = ini.removeSection(c.section);
    else if (!c.value)
        st = ini.removeKey(c.section, c.key);
    else
        st = ini.writeString(c.section, c.key, c.value);
    ASSERT_TRUE(st) << st.message();
    EXPECT_EQ(slurp(path), c.expected);
}

// The cases show the placement rules. A new key goes right after the section's last key, before
// the blank line and the comment that lead into [Capture]. A new section is appended after one
// blank line. Removing a section keeps the comment above the next header, but removing the last
// section also takes the trailing "; end of file" comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEdit,
    ::testing::Values(
        EditCase{"ReplaceKeepsSpacing", "Application", "Port", "5",
                 "; Vantor settings, edited by hand\n\n[Application]\n; the serial port\nPort = 5\n\nBaudIndex=4\n\n"
                 "; capture entries follow\n[Capture]\nHDG=C:\\data\\hdg.txt\n\n; end of file\n"},
        EditCase{"ReplaceIsCaseInsensitive", "APPLICATION", "baudindex", "2",
                 "; Vantor settings, edited by hand\n\n[Application]\n; the serial port\nPort = 3\n\nBaudIndex=2\n\n"
                 "; capture entries follow\n[Capture]\nHDG=C:\\data\\hdg.txt\n\n; end of file\n"},
        EditCase{"NewKeyGoesAfterTheSectionsLastKey", "Application", "Retries", "2",
                 "; Vantor settings, edited by hand\n\n[Application]\n; the serial port\nPort = 3\n\nBaudIndex=4\n"
                 "Retries=2\n\n; capture entries follow\n[Capture]\nHDG=C:\\data\\hdg.txt\n\n; end of file\n"},
        EditCase{"NewSectionGoesAtTheEnd", "Extended Categories", "1", "16,Magnetics",
                 "; Vantor settings, edited by hand\n\n[Application]\n; the serial port\nPort = 3\n\nBaudIndex=4\n\n"
                 "; capture entries follow\n[Capture]\nHDG=C:\\data\\hdg.txt\n\n; end of file\n\n"
                 "[Extended Categories]\n1=16,Magnetics\n"},
        EditCase{"RemoveKey", "application", "PORT", nullptr,
                 "; Vantor settings, edited by hand\n\n[Application]\n; the serial port\n\nBaudIndex=4\n\n"
                 "; capture entries follow\n[Capture]\nHDG=C:\\data\\hdg.txt\n\n; end of file\n"},
        EditCase{"RemoveMissingKeyChangesNothing", "Application", "Nothing", nullptr, kHandEdited},
        EditCase{"RemoveSectionKeepsTheNextSectionsComment", "Application", nullptr, nullptr,
                 "; Vantor settings, edited by hand\n\n\n; capture entries follow\n[Capture]\nHDG=C:\\data\\hdg.txt\n\n"
                 "; end of file\n"},
        EditCase{"RemoveLastSection", "capture", nullptr, nullptr,
                 "; Vantor settings, edited by hand\n\n[Application]\n; the serial port\nPort = 3\n\nBaudIndex=4\n\n"
                 "; capture entries follow\n"},
        EditCase{"RemoveMissingSectionChangesNothing", "Nowhere", nullptr, nullptr, kHandEdited}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(ProfileFile, ReadsWithDefaultsTrimmingQuotesAndFirstDuplicate)
{
    testkit::ScopedTestHome home;
    const auto path = home.root() / "a.ini";
    // Blanks around the key and value are trimmed first and the enclosing quotes removed after
    // that, so "  spaced " keeps its inner blanks.
    std::ofstream(path) << "[App]\n  Name  =  \"  spaced \"  \nNum=12abc\nNeg=-7\nText=abc\nDup=first\ndup=second\n"
                           "Empty=\n[Other]\nName=other\n";
    ProfileFile ini(path);
    struct ReadCase {
        const char* section;
        const char* key;
        std::string expected;
    };
    const ReadCase reads[] = {
        {"App", "Name", "  spaced "}, {"app", "NAME", "  spaced "}, {"App", "Dup", "first"},
        {"App", "Empty", ""},         {"App", "Missing", "dflt"},   {"Missing", "Name", "dflt"},
        {"Other", "Name", "other"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(ini.readString(r.section, r.key, "dflt"), r.expected) << r.section << "/" << r.key;
    // readInt takes the leading number: "12abc" gives 12 and "abc" gives 0. The default 5 is used
    // only when the key is missing.
    EXPECT_EQ(ini.readInt("App", "Num", 5), 12);
    EXPECT_EQ(ini.readInt("App", "Neg", 5), -7);
    EXPECT_EQ(ini.readInt("App", "Text", 5), 0) << "text that is not a number reads as 0";
    EXPECT_EQ(ini.readInt("App", "Missing", 5), 5);
    EXPECT_FALSE(ini.read("App", "Missing").has_value());
    EXPECT_TRUE(ini.read("App", "Empty").has_value()) << "an empty value is not a missing key";
}

TEST(ProfileFile, WritesAreSeenByTheNextReadAndByOtherReaders)
{
    testkit::ScopedTestHome home;
    const auto path = home.root() / "sub" / "b.ini";
    std::filesystem::create_directories(path.parent_path());
    // Two objects share one path. The reader sees each change the writer makes, so reads reflect
    // the file rather than a copy taken earlier.
    ProfileFile writer(path), reader(path);
    EXPECT_FALSE(writer.exists());
    EXPECT_EQ(reader.readString("S", "K", "none"), "none");
    // The first write creates the file, because its directory already exists.
    ASSERT_TRUE(writer.writeString("S", "K", "v1"));
    EXPECT_TRUE(writer.exists());
    EXPECT_EQ(reader.readString("S", "K"), "v1");
    ASSERT_TRUE(writer.writeString("S", "K", "value two"));
    EXPECT_EQ(reader.readString("s", "k"), "value two");
    ASSERT_TRUE(writer.writeString("S", "L", "x"));
    // entries lists keys in file order, so K, written first, comes before L.
    const auto entries = reader.entries("S");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "K");
    EXPECT_EQ(entries[1].first, "L");
    EXPECT_EQ(reader.sections(), std::vector<std::string>{"S"});
}

TEST(ProfileFile, KeepsCrLfLineEnds)
{
    testkit::ScopedTestHome home;
    const auto path = home.root() / "dos.ini";
    std::ofstream(path, std::ios::binary) << "[A]\r\nX=1\r\n";
    ProfileFile ini(path);
    // The new line takes the file's existing CRLF ending instead of a bare '\n'.
    ASSERT_TRUE(ini.writeString("A", "Y", "2"));
    EXPECT_EQ(slurp(path), "[A]\r\nX=1\r\nY=2\r\n");
    EXPECT_EQ(ini.readString("A", "Y"), "2");
}

TEST(ProfileFile, RefusesWhatWouldBreakTheFile)
{
    testkit::ScopedTestHome home;
    const auto path = home.root() / "c.ini";
    std::ofstream(path) << "[A]\nX=1\n";
    ProfileFile ini(path);
    // A newline in a value, '=' in a key, ']' in a section name or an empty section name would
    // change how the file parses. Each is refused with InvalidArgument before anything is written.
    EXPECT_EQ(ini.writeString("A", "X", "two\nlines").code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(ini.writeString("A", "K=V", "1").code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(ini.writeString("A]", "K", "1").code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(ini.writeString("", "K", "1").code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(slurp(path), "[A]\nX=1\n") << "nothing written";
}

TEST(ProfileFile, WriteIntoAMissingDirectoryFailsClearly)
{
    testkit::ScopedTestHome home;
    ProfileFile missing(home.root() / "gone" / "e.ini");
    const Status st = missing.writeString("A", "X", "2");
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("e.ini"), std::string::npos) << st.message();
}

TEST(LeadingNumber, ParsesLikeTheProgramsExpect)
{
    struct Case {
        const char* text;
        long value;
    };
    // Leading blanks are skipped, an optional sign is read, and digits are read up to the first
    // other character. With no digits the result is 0, and "9600,N,8,1" gives 9600.
    const Case cases[] = {{"42", 42}, {"  42  ", 42}, {"-3x", -3}, {"+8", 8}, {"x9", 0}, {"", 0}, {"9600,N,8,1", 9600}};
    for (const auto& c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

/*
 * Tests Registry, a hierarchy of hives, keys and typed values stored as text in registry.ini under
 * the user's config directory. Section headers name the hive and key path, and dwords are written
 * as "dword:" plus hex. Paths and names are case-insensitive, '/' and a trailing separator are
 * accepted, and results tell a missing key from a missing value and from a value of the other
 * type. Other tests check that hand-written files and comments survive, that malformed numbers
 * read as missing, and that lines with NUL bytes are reported, skipped and turned into comments by
 * the next write.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_home.h"

using namespace platform;

namespace {
// The key path most tests read and write.
constexpr const char* kControl = "Software\\Tarsel\\Control";

class RegistryTest : public ::testing::Test {
protected:
    testkit::ScopedTestHome home;
    // Declared after home, so it is constructed once the test home exists and resolves its file
    // inside it.
    Registry reg;  // the user's registry, inside the test home
};
}  // namespace

TEST_F(RegistryTest, LivesInTheUsersConfigDirectory)
{
    EXPECT_EQ(reg.file(), home.configDir() / "registry.ini");
}

TEST_F(RegistryTest, FirstWriteCreatesTheSettingsDirectory)
{
    // With the whole directory gone, keyExists must report false rather than fail, and the write
    // must recreate the directory.
    std::filesystem::remove_all(home.configDir());
    EXPECT_FALSE(reg.keyExists(Hive::LocalMachine, kControl));
    ASSERT_EQ(reg.writeDword(Hive::LocalMachine, kControl, "CalMaxNoise", 100), RegResult::Ok);
    std::uint32_t n = 0;
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "CalMaxNoise", n), RegResult::Ok);
    EXPECT_EQ(n, 100u);
}

TEST_F(RegistryTest, MissingKeyIsNotMissingValue)
{
    std::uint32_t n = 0;
    // Before the key exists the read says KeyMissing. After createKey the same read says
    // ValueMissing, so callers can tell the two apart.
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "CalMaxNoise", n), RegResult::KeyMissing);
    ASSERT_EQ(reg.createKey(Hive::LocalMachine, kControl), RegResult::Ok);
    EXPECT_TRUE(reg.keyExists(Hive::LocalMachine, kControl));
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "CalMaxNoise", n), RegResult::ValueMissing);
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, kControl)) << "hives are separate";
}

TEST_F(RegistryTest, ValuesKeepTheirType)
{
    struct Case {
        const char* name;
        RegValue value;
    };
    // Big covers the full 32-bit range. Tricky holds characters with meaning in the file syntax.
    // Lines holds a newline, Empty is a present but empty string, and the empty name is the key's
    // default value.
    const Case cases[] = {
        {"MagCalVectors", {RegValue::Type::Dword, "", 800}},
        {"Big", {RegValue::Type::Dword, "", 0xFFFFFFFFu}},
        {"MatrixFile", {RegValue::Type::String, "/home/ann/cal/matrix.txt", 0}},
        {"Tricky", {RegValue::Type::String, "quote \" back\\slash = ; # [x]", 0}},
        {"Lines", {RegValue::Type::String, "two\nlines", 0}},
        {"Empty", {RegValue::Type::String, "", 0}},
        {"", {RegValue::Type::String, "default value", 0}},
    };
    for (const auto& c : cases) {
        const RegResult w = c.value.type == RegValue::Type::Dword
                                ? reg.writeDword(Hive::LocalMachine, kControl, c.name, c.value.number)
                                : reg.writeString(Hive::LocalMachine, kControl, c.name, c.value.text);
        ASSERT_EQ(w, RegResult::Ok) << c.name;
    }
    // A second object reads the file fresh, so each value has to survive a round trip through the
    // text on disk.
    Registry other;  // another reader of the same file, as another process would be
    for (const auto& c : cases) {
        RegValue v;
        ASSERT_EQ(other.read(Hive::LocalMachine, kControl, c.name, v), RegResult::Ok) << c.name;
        EXPECT_EQ(v.type, c.value.type) << c.name;
        if (v.type == RegValue::Type::Dword)
            EXPECT_EQ(v.number, c.value.number) << c.name;
        else
            EXPECT_EQ(v.text, c.value.text) << c.name;
    }
    std::string text;
    std::uint32_t n = 0;
    // A value of the other type is not converted; the read reports WrongType.
    EXPECT_EQ(reg.readString(Hive::LocalMachine, kControl, "MagCalVectors", text), RegResult::WrongType);
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "MatrixFile", n), RegResult::WrongType);
}

TEST_F(RegistryTest, NamesAndPathsAreCaseInsensitive)
{
    ASSERT_EQ(reg.writeDword(Hive::LocalMachine, "SOFTWARE\\Tarsel\\Control", "CalSampleNum", 50), RegResult::Ok);
    std::uint32_t n = 0;
    // Slashes, a trailing separator and different letter case all reach the key written with
    // backslashes.
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, "software/tarsel/control/", "calsamplenum", n), RegResult::Ok);
    EXPECT_EQ(n, 50u);
    ASSERT_EQ(reg.writeDword(Hive::LocalMachine, kControl, "CALSAMPLENUM", 60), RegResult::Ok);
    // Writing a name that differs only in case replaces the existing value, leaving one name in
    // the key.
    EXPECT_EQ(reg.valueNames(Hive::LocalMachine, kControl).size(), 1u) << "rewritten, not added";
}

TEST_F(RegistryTest, DeleteValueAndKeyWithSubkeys)
{
    const char* clsid = "CLSID\\{11111111-2222-3333-4444-555555555555}";
    ASSERT_EQ(reg.writeString(Hive::ClassesRoot, "Tarsel.TarselCtrl.1\\CLSID", "", "{11111111-2222-3333-4444-555555555555}"),
              RegResult::Ok);
    ASSERT_EQ(reg.writeString(Hive::ClassesRoot, std::string(clsid) + "\\Version", "", "2.5"), RegResult::Ok);
    ASSERT_EQ(reg.writeString(Hive::ClassesRoot, std::string(clsid) + "\\InprocServer32", "", "/opt/libTarsel.so"),
              RegResult::Ok);
    ASSERT_EQ(reg.createKey(Hive::ClassesRoot, std::string(clsid) + "\\Control"), RegResult::Ok);

    // subKeys returns only the names of direct children, in no guaranteed order, so the list is
    // sorted before comparing.
    auto subs = reg.subKeys(Hive::ClassesRoot, clsid);
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, (std::vector<std::string>{"Control", "InprocServer32", "Version"}));

    EXPECT_EQ(reg.deleteValue(Hive::ClassesRoot, std::string(clsid) + "\\Version", ""), RegResult::Ok);
    // Deleting a value twice gives ValueMissing the second time, and the now empty key remains.
    EXPECT_EQ(reg.deleteValue(Hive::ClassesRoot, std::string(clsid) + "\\Version", ""), RegResult::ValueMissing);
    EXPECT_TRUE(reg.keyExists(Hive::ClassesRoot, std::string(clsid) + "\\Version")) << "the key outlives its values";

    // deleteKey removes the key and all its subkeys but not keys beside it. A second delete
    // reports KeyMissing.
    EXPECT_EQ(reg.deleteKey(Hive::ClassesRoot, clsid), RegResult::Ok);
    EXPECT_FALSE(reg.keyExists(Hive::ClassesRoot, clsid));
    EXPECT_FALSE(reg.keyExists(Hive::ClassesRoot, std::string(clsid) + "\\InprocServer32"));
    EXPECT_TRUE(reg.keyExists(Hive::ClassesRoot, "Tarsel.TarselCtrl.1\\CLSID")) << "siblings stay";
    EXPECT_EQ(reg.deleteKey(Hive::ClassesRoot, clsid), RegResult::KeyMissing);
}

TEST_F(RegistryTest, HandEditedFileIsReadAndItsCommentsKept)
{
    // The file is written in the format a person would write by hand: the hex digits after
    // "dword:" are the number, so 00000002 is 2, and a string may be unquoted.
    std::ofstream(reg.file()) << "; calibration settings for the lab bench\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Tarsel\\Control]\n"
                                 "CalRotateTime=dword:00000002\n"
                                 "MatrixFile=/tmp/m.txt\n";
    std::uint32_t n = 0;
    ASSERT_EQ(reg.readDword(Hive::LocalMachine, kControl, "CalRotateTime", n), RegResult::Ok);
    EXPECT_EQ(n, 2u);
    std::string path;
    ASSERT_EQ(reg.readString(Hive::LocalMachine, kControl, "MatrixFile", path), RegResult::Ok);
    EXPECT_EQ(path, "/tmp/m.txt") << "unquoted text is text";
    ASSERT_EQ(reg.writeDword(Hive::LocalMachine, kControl, "CalRotateTime", 4), RegResult::Ok);
    std::ifstream in(reg.file());
    std::string first;
    std::getline(in, first);
    // Rewriting a value keeps the hand-written comment as the first line.
    EXPECT_EQ(first, "; calibration settings for the lab bench");
}

TEST_F(RegistryTest, MalformedNumberReadsAsMissingValue)
{
    // "zz" is not hex, so the value reads as missing rather than as 0 or an error.
    std::ofstream(reg.file()) << "[HKEY_LOCAL_MACHINE\\Software\\Tarsel\\Control]\nCalMaxNoise=dword:zz\n";
    RegValue v;
    EXPECT_EQ(reg.read(Hive::LocalMachine, kControl, "CalMaxNoise", v), RegResult::ValueMissing);
}

// One NUL byte (a crash, a bad copy) used to hide every key after it, and a
// write then changed lines that reading could not see. Now the damaged line
// is reported and skipped, the keys after it stay readable, and the next
// write turns what reading skips into comments.
TEST_F(RegistryTest, ADamagedLineIsReportedAndSkippedAndTheNextWriteRepairsIt)
{
    using namespace std::string_literals;
    std::filesystem::create_directories(home.configDir());
    // The s suffix applies to the whole joined literal and keeps the NUL bytes. As a plain char
    // pointer the text would stop at the first NUL.
    const std::string text =
        "[HKEY_LOCAL_MACHINE\\Software\\Tarsel\\Control]\n"
        "CalMaxNoise=dword:00000064\n"
        "Junk=\"ab\0cd\"\n"s
        "MatrixFile=\"/tmp/m.txt\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tar\0sel\\Lost]\n"s
        "Orphan=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "Name=\"after\"\n";
    // Binary mode writes the NULs and line ends exactly.
    std::ofstream(reg.file(), std::ios::binary) << text;

    std::string s;
    std::uint32_t n = 0;
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "CalMaxNoise", n), RegResult::Ok);
    EXPECT_EQ(reg.readString(Hive::LocalMachine, kControl, "MatrixFile", s), RegResult::Ok);
    EXPECT_EQ(s, "/tmp/m.txt");
    EXPECT_EQ(reg.readString(Hive::CurrentUser, "Software\\Other", "Name", s), RegResult::Ok);
    EXPECT_EQ(s, "after");
    // The line with a NUL is skipped, so Junk is missing while MatrixFile on the next line still
    // reads.
    EXPECT_EQ(reg.readString(Hive::LocalMachine, kControl, "Junk", s), RegResult::ValueMissing);
    // The orphan's section is unknown: it must not land in the section above.
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "Orphan", n), RegResult::ValueMissing);
    // Each entry is "line N:" with N counted from 1, then the line's text with each NUL shown as
    // '?'. Orphan is listed because its section header was damaged.
    const std::vector<std::string> damaged = reg.damagedLines();
    ASSERT_EQ(damaged.size(), 3u);
    EXPECT_EQ(damaged[0], "line 3: Junk=\"ab?cd\"");
    EXPECT_EQ(damaged[1], "line 5: [HKEY_LOCAL_MACHINE\\Software\\Tar?sel\\Lost]");
    EXPECT_EQ(damaged[2], "line 6: Orphan=dword:00000001");

    // Any write rewrites the file. Afterwards no NULs are left, the skipped lines are kept as ";
    // damaged, ignored: " comments, and damagedLines is empty.
    ASSERT_EQ(reg.writeString(Hive::CurrentUser, "Software\\Other", "Name", "new"), RegResult::Ok);
    EXPECT_TRUE(reg.damagedLines().empty());
    EXPECT_EQ(reg.readString(Hive::CurrentUser, "Software\\Other", "Name", s), RegResult::Ok);
    EXPECT_EQ(s, "new");
    EXPECT_EQ(reg.readDword(Hive::LocalMachine, kControl, "CalMaxNoise", n), RegResult::Ok);
    std::ifstream in(reg.file(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after.find('\0'), std::string::npos);
    EXPECT_NE(after.find("; damaged, ignored: Orphan=dword:00000001"), std::string::npos) << after;
}

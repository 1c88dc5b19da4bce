// The capture entries: their defaults, the [Capture] lines and series names.

#include <gtest/gtest.h>

#include "core/capture/capture_specs.h"
#include "core/config/config_file.h"
#include "core/testing/test_files.h"
#include "test_home.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

class ConfigTest : public ::testing::Test {
protected:
    // Each call rewrites the file and builds a fresh ConfigFile from it.
    ConfigFile& config(const std::string& text)
    {
        writeFile(m_dir / "Vantor32.INI", text);
        m_config = std::make_unique<ConfigFile>(m_dir / "Vantor32.INI");
        return *m_config;
    }
    testkit::ScopedTestHome m_home;
    fs::path m_dir = m_home.root() / "prog";
    std::unique_ptr<ConfigFile> m_config;
};

TEST_F(ConfigTest, CaptureEntries)
{
    // The entries come in this order, so index 1 is HDG and index 6 is Ascii.
    const std::array<std::string, 7> names{"CCD", "HDG", "HDT", "HPR", "RCD", "XDR", "Ascii"};
    CaptureSpecs capture;
    const fs::path dir = m_home.dataDir() / "CapturedData";
    capture.setDefaults(dir, names);
    EXPECT_EQ(capture.entries()[1].baseFile, dir / "HDG.txt");
    // Before any read, the current file is the base name with series number 1.
    EXPECT_EQ(capture.entries()[1].currentFile, dir / "HDG-1.txt");
    EXPECT_EQ(capture.entries()[6].bit, kBitAscii);
    EXPECT_EQ(capture.entries()[4].bit, kBitRCD);

    // HDG's path keeps its comma because it takes everything after the fifth field. HDT's path
    // keeps its spaces in the file but loses them when read. HPR has only three fields, and XDR's
    // enabled value of 2 does not count as enabled.
    capture.read(config("[Capture]\n"
                      "HDG=1,0,0,3,2,/data/my,file.txt\n"
                      "HDT=1,10,1,5,1, /data/hdt.log \n"
                      "HPR=0,5,0\n"
                      "XDR=2,0,0,0,9\n"));
    const CaptureSpec& hdg = capture.entries()[1];
    EXPECT_EQ(hdg.seriesLength, 3);
    EXPECT_EQ(hdg.seriesIndex, 2);
    EXPECT_EQ(hdg.baseFile, "/data/my,file.txt");
    EXPECT_EQ(hdg.currentFile, "/data/my,file-2.txt");
    const CaptureSpec& hdt = capture.entries()[2];
    EXPECT_TRUE(hdt.append);
    EXPECT_EQ(hdt.countLimit, 10);
    EXPECT_EQ(hdt.currentFile, "/data/hdt.log") << "an appending entry writes its base file";
    EXPECT_EQ(capture.entries()[3].baseFile, dir / "HPR.txt") << "fewer than four fields keep the defaults";
    const CaptureSpec& xdr = capture.entries()[5];
    EXPECT_EQ(xdr.seriesLength, 1) << "a series length below 1 is one file";
    EXPECT_EQ(xdr.seriesIndex, 1);
    EXPECT_EQ(capture.enabledTypes, kBitHDG | kBitHDT);
    EXPECT_EQ(capture.activeTypes, capture.enabledTypes);
    EXPECT_FALSE(capture.captureOn);
    // Writes back the fields as read, the comma in the path included.
    EXPECT_EQ(capture.entryLine(1), "1,0,0,3,2,/data/my,file.txt");
}

TEST(SeriesName, InsertsTheNumberBeforeTheExtension)
{
    EXPECT_EQ(seriesName("/d/HDG.txt", 3), "/d/HDG-3.txt");
    // The number goes before the last dot of the file name only; a dot in a directory name is not
    // an extension.
    EXPECT_EQ(seriesName("/d.x/HDG", 3), "/d.x/HDG-3");
    // Only the last extension is split off, and numbers above 9 are written in full.
    EXPECT_EQ(seriesName("/d/a.b.txt", 12), "/d/a.b-12.txt");
}

}  // namespace
}  // namespace vantor

// Whole calibrations in Vantor32 against the real control, created by its
// ProgID, and the compass simulator on a virtual port, with hard and soft
// iron the test puts in. The window is opened from the main window and
// driven through its buttons, as a user drives it.
//
// Tolerance on the offsets: 3 counts, the one the engine's own evidence
// tests justify (control_module/calibration/tests/sim_evidence_test.cpp):
// several standard deviations of the fitted centre at 2 counts of noise per
// axis, a tenth of a degree of heading at this field.
//
// Each test is one real-time run; CMake runs them as separate tests so they
// can run side by side. Runs are short: the compass's full rate, 150
// vectors in 3D, 10 readings a sample.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "core/config/text_util.h"
#include "core/testing/program_fixture.h"
#include "platform/registry.h"
#include "tarsel/loader.h"
#include "tarsel_sim/compass_simulator.h"
#include "tuning/windows/calibration/calibration_window.h"

using namespace vantor;
namespace sim = tarsel_sim;

namespace {

constexpr double kPi = std::numbers::pi;

// A program on the real control, and a simulator on `port`.
struct SimRig : test::ProgramFixture {
    sim::CompassSimulator sim;

    SimRig(int port, sim::SimulatorOptions options = {})
        : ProgramFixture("[Application]\nPort=" + std::to_string(port) + "\nBaudIndex=4\n"), sim(options)
    {
        const tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY);
        if (!status)
            qFatal("registering the control failed: %s", status.message.c_str());
        controls = loaderControlFactory();
        m_port = port;
    }
    // Starts the compass and the program, and opens the calibration window.
    CalibrationWindow* open()
    {
        if (!sim.start(m_port).isOk())
            return nullptr;
        Program& p = make();
        if (p.start() != Program::StartResult::Running)
            return nullptr;
        // The events of the connection (the power-on reset among them) arrive first.
        QTest::qWait(300);
        return qobject_cast<CalibrationWindow*>(p.children().open(ChildKind::Calibration));
    }
    void setting(const char* name, std::uint32_t value)
    {
        platform::Registry().writeDword(platform::Hive::LocalMachine, kCalibrationKey, name, value);
    }
    // The compass's sensor heading minus the truth [deg] at each heading, level.
    std::vector<double> headingErrors(const std::vector<double>& headings)
    {
        const int rate = sim.parameter(sim::ID_cHDGrateIndex);
        sim.setParameter(sim::ID_cHDGrateIndex, 14);
        std::vector<double> errors;
        for (double h : headings) {
            sim.setAttitude({h, 0, 0});
            const auto sent = sim.sentCount(sim::SentenceType::HDG);
            if (!testkit::waitUntil([&] { return sim.sentCount(sim::SentenceType::HDG) >= sent + 2; }))
                qFatal("the compass sends no HDG");
            errors.push_back(std::remainder(sim.lastReading().sensorHeading - h, 360.0));
        }
        sim.setParameter(sim::ID_cHDGrateIndex, rate);
        return errors;
    }
    static double worst(const std::vector<double>& errors)
    {
        double w = 0;
        for (double e : errors)
            w = std::max(w, std::fabs(e));
        return w;
    }
    // Waits until the compass has sent `n` more CCD sentences (the readings
    // of the new attitude, not of the old one).
    void settle(int n = 3)
    {
        const auto sent = sim.sentCount(sim::SentenceType::CCD);
        QTRY_VERIFY_WITH_TIMEOUT(sim.sentCount(sim::SentenceType::CCD) >= sent + n, 3000);
    }
    // `tarselctl calibrate offline FILE`: its compData, or nothing.
    std::vector<long> offline(const QString& file)
    {
        QProcess p;
        p.start(TARSELCTL, {"calibrate", "offline", file});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            qWarning("tarselctl: %s", p.readAllStandardError().constData());
            return {};
        }
        std::istringstream out(p.readAllStandardOutput().toStdString());
        for (std::string line; std::getline(out, line);) {
            const auto fields = splitFields(line, '\t');
            if (fields.size() > 28 && fields[0] == "comp_data") {
                std::vector<long> comp;
                for (std::size_t i = 1; i < fields.size(); ++i)
                    comp.push_back(std::stol(fields[i]));
                return comp;
            }
        }
        return {};
    }
    int m_port = 0;
};

std::vector<std::string> readLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// A matrix-file line without its serial number and date.
std::string afterPrefix(const std::string& line)
{
    const auto first = line.find('\t');
    const auto second = line.find('\t', first + 1);
    return second == std::string::npos ? line : line.substr(second + 1);
}

// Soft iron stretching the horizontal field by a along `deg` and b across it.
sim::Mat3 softIron(double deg, double a, double b)
{
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    sim::Mat3 m;
    m.m[0] = {a * c * c + b * s * s, (a - b) * c * s, 0};
    m.m[1] = {(a - b) * c * s, a * s * s + b * c * c, 0};
    m.m[2] = {0, 0, 1};
    return m;
}

int offsetIn(CalibrationWindow* w, int axis)
{
    return w->newOffset(axis)->text().toInt();
}

}  // namespace

class CalibrationSimTest : public QObject {
    Q_OBJECT
private slots:
    void threeDContinuousFindsTheHardIron();
    void multiStepWithASampleRemoved();
};

void CalibrationSimTest::threeDContinuousFindsTheHardIron()
{
    // The compass goes silent for 0.7 s in the middle of the run (a reset):
    // the engine starts its collection again and the window lists why.
    sim::SimulatorOptions options;
    options.device.restartSilenceMs = 700;
    SimRig rig(31, options);
    const sim::Vec3 hard{900, 500, -400};
    rig.sim.setHardIron(hard);
    rig.setting("MagCalVectors", 150);
    const auto matrixFile = rig.home.dataDir() / "matrix.txt";
    platform::Registry().writeString(platform::Hive::LocalMachine, kCalibrationKey, "CalMatrixFile",
                                     matrixFile.string());
    CalibrationWindow* w = rig.open();
    QVERIFY(w);
    const std::vector<double> headings{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
    const std::vector<double> before = rig.headingErrors(headings);
    QVERIFY(w->method3D()->isChecked());
    QCOMPARE(w->oldOffset(0)->text(), QString("0"));

    rig.sim.setMotion(sim::MotionScript::tumble(90));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QCOMPARE(w->okButton()->text(), QString("&Cancel"));
    QTRY_VERIFY_WITH_TIMEOUT(w->readingsCounter()->text().toInt() >= 25, 10000);
    QCOMPARE(w->okButton()->text(), QString("&Finish"));
    rig.sim.restart();
    QTRY_VERIFY_WITH_TIMEOUT(w->causesList()->count() == 1, 5000);
    QVERIFY(w->causesList()->item(0)->text().endsWith("Reset due to too much time."));
    QVERIFY(w->causesList()->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(w->workflow().phase() == CalPhase::Results, 40000);
    test::shoot(w, "sim-3d-results");
    QCOMPARE(w->readingsCounter()->text(), QString("150"));
    const int x = offsetIn(w, 0), y = offsetIn(w, 1), z = offsetIn(w, 2);
    qInfo("3D: new offsets %d, %d, %d (hard iron %g, %g, %g)", x, y, z, hard.x, hard.y, hard.z);
    QVERIFY(std::abs(x - hard.x) <= 3);
    QVERIFY(std::abs(y - hard.y) <= 3);
    QVERIFY(std::abs(z - hard.z) <= 3);
    QVERIFY(w->applyButton()->isEnabled());
    QVERIFY(w->workflow().display().headingErrors);
    const HeadingErrorCurve predicted = *w->workflow().display().headingErrors;

    // The readings, saved and processed offline, give the same sphere.
    const QString file = QString::fromStdString((rig.home.dataDir() / "readings-3d.txt").string());
    w->setFileChooser([&] { return file; });
    QTest::mouseClick(w->saveReadingsButton(), Qt::LeftButton);
    QCOMPARE(readLines(file.toStdString()).size(), std::size_t(150));
    QVERIFY(!rig.offline(file).empty());
    const auto matrix = readLines(matrixFile);
    QCOMPARE(matrix.size(), std::size_t(3));  // the run's sphere; offline's sphere and ellipse
    QCOMPARE(afterPrefix(matrix[1]), afterPrefix(matrix[0]));
    const auto sphere = splitFields(afterPrefix(matrix[1]), '\t');
    QCOMPARE(std::stoi(sphere[0]), x);  // the compass's offsets were 0: the centre is the offset
    QCOMPARE(std::stoi(sphere[1]), y);

    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(w->workflow().phase(), CalPhase::Idle);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagXoffset), x);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagYoffset), y);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagZoffset), z);
    QCOMPARE(w->oldOffset(0)->text(), QString::number(x));
    rig.sim.setMotion(sim::MotionScript::still({0, 0, 0}));
    const std::vector<double> after = rig.headingErrors(headings);
    qInfo("3D: largest heading error over a turn %.2f deg before (predicted %.2f), %.2f deg after",
          SimRig::worst(before), HeadingErrorCurve::worst(predicted.oldOffsets), SimRig::worst(after));
    QVERIFY(SimRig::worst(before) > 3);
    QVERIFY(SimRig::worst(after) < 0.5);
    // What the window predicted of the old offsets, heading by heading.
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::size_t step = static_cast<std::size_t>(headings[i] / 10);
        QVERIFY2(std::fabs(predicted.oldOffsets[step] - before[i]) < 0.5,
                 qPrintable(QString("at %1: predicted %2, measured %3")
                                .arg(headings[i]).arg(predicted.oldOffsets[step]).arg(before[i])));
    }
}

void CalibrationSimTest::multiStepWithASampleRemoved()
{
    SimRig rig(32);
    const sim::Vec3 hard{-800, 650, 0};
    rig.sim.setHardIron(hard);
    rig.sim.setSoftIron(softIron(-20, 0.9, 1.1));
    rig.setting("CalSampleNum", 10);
    CalibrationWindow* w = rig.open();
    QVERIFY(w);
    const std::vector<double> headings{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
    const std::vector<double> before = rig.headingErrors(headings);

    QTest::mouseClick(w->methodMultiStep(), Qt::LeftButton);
    QVERIFY(w->methodMultiStep()->isChecked());
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->sampleButton()->isEnabled(), 3000);
    int samples = 0;
    for (double h : {10.0, 55.0, 100.0, 145.0, 190.0, 235.0, 280.0, 325.0}) {
        rig.sim.setAttitude({h, 0, 0});
        rig.settle();
        QTRY_VERIFY_WITH_TIMEOUT(w->sampleButton()->isEnabled(), 3000);
        QTest::mouseClick(w->sampleButton(), Qt::LeftButton);
        ++samples;
        QTRY_VERIFY_WITH_TIMEOUT(w->secondCounter()->text().toInt() == samples && w->sampleButton()->isEnabled(), 5000);
    }
    QCOMPARE(w->okButton()->text(), QString("&Finish"));
    QTest::mouseClick(w->removeButton(), Qt::LeftButton);
    QCOMPARE(w->secondCounter()->text(), QString("7"));
    QCOMPARE(w->okButton()->text(), QString("&Finish"));
    QTRY_VERIFY_WITH_TIMEOUT(w->okButton()->isEnabled(), 3000);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->workflow().phase() == CalPhase::Results, 5000);
    test::shoot(w, "sim-multistep-results");
    const int x = offsetIn(w, 0), y = offsetIn(w, 1);
    qInfo("Multi-Step: new offsets %d, %d (hard iron %g, %g)", x, y, hard.x, hard.y);
    QVERIFY(std::abs(x - hard.x) <= 3);
    QVERIFY(std::abs(y - hard.y) <= 3);
    QVERIFY(!w->workflow().display().ellipticity.empty());
    QCOMPARE(w->workflow().readings().size(), std::size_t(7 * 5));
    QVERIFY(w->workflow().display().headingErrors);
    const HeadingErrorCurve predicted = *w->workflow().display().headingErrors;
    QVERIFY(predicted.hasMatrix);

    // Saved and processed offline: the same offsets.
    const QString file = QString::fromStdString((rig.home.dataDir() / "readings-multi.txt").string());
    w->setFileChooser([&] { return file; });
    QTest::mouseClick(w->saveReadingsButton(), Qt::LeftButton);
    const std::vector<long> offline = rig.offline(file);
    QVERIFY(offline.size() >= 28);
    QCOMPARE(offline[15], long(x));
    QCOMPARE(offline[16], long(y));

    // A compass that refuses the X offset keeps every offset as it was.
    sim::ProtectedRows rows;
    rows.set(sim::ID_iMagXoffset);
    rig.sim.setProtectedRows(rows);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(w->workflow().phase(), CalPhase::Results);
    QCOMPARE(rig.boxes.last().text, std::string("Error writing X offset\nError:  Write Protection Error"));
    QCOMPARE(rig.sim.parameter(sim::ID_iMagXoffset), 0);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagYoffset), 0);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagZoffset), 0);
    QVERIFY(test::readFile(rig.program->tuneLog()->path()).find("FAILED") != std::string::npos);

    rig.sim.setProtectedRows({});
    QVERIFY(w->applyButton()->isEnabled());
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(w->workflow().phase(), CalPhase::Idle);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagXoffset), x);
    QCOMPARE(rig.sim.parameter(sim::ID_iMagYoffset), y);

    // The window predicted the heading errors: before, and with the new
    // offsets in, where what is left is the soft iron.
    const std::vector<double> after = rig.headingErrors(headings);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::size_t step = static_cast<std::size_t>(headings[i] / 10);
        QVERIFY2(std::fabs(predicted.oldOffsets[step] - before[i]) < 0.5,
                 qPrintable(QString("old offsets at %1: predicted %2, measured %3")
                                .arg(headings[i]).arg(predicted.oldOffsets[step]).arg(before[i])));
        QVERIFY2(std::fabs(predicted.newOffsets[step] - after[i]) < 0.3,
                 qPrintable(QString("new offsets at %1: predicted %2, measured %3")
                                .arg(headings[i]).arg(predicted.newOffsets[step]).arg(after[i])));
    }
    qInfo("Multi-Step: largest heading error %.2f deg before, %.2f deg after (predicted %.2f, %.2f with the matrix)",
          SimRig::worst(before), SimRig::worst(after), HeadingErrorCurve::worst(predicted.newOffsets),
          HeadingErrorCurve::worst(predicted.withMatrix));
    QVERIFY(SimRig::worst(after) < SimRig::worst(before) / 2);
}

QTEST_MAIN(CalibrationSimTest)
#include "calibration_sim_test.moc"

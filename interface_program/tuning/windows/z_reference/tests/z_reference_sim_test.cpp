// The Z-reference capture in Vantor32 against the real control and the
// compass simulator with a known vertical field, driven through the window.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "core/testing/program_fixture.h"
#include "tarsel/loader.h"
#include "tarsel_sim/compass_simulator.h"
#include "tuning/windows/z_reference/z_reference_window.h"

using namespace vantor;
namespace sim = tarsel_sim;

class ZReferenceSimTest : public QObject {
    Q_OBJECT
private slots:
    void measuresTheVerticalField();
};

void ZReferenceSimTest::measuresTheVerticalField()
{
    // 20 readings a capture, the tilt limit 5 degrees.
    test::ProgramFixture f("[Application]\nPort=33\nBaudIndex=4\n[CalMag]\nVRefReadings=20\nMaxTilt=5\n");
    const tarsel::LoadStatus status = tarsel::registerServer(TARSEL_LIBRARY);
    QVERIFY2(status, status.message.c_str());
    f.controls = loaderControlFactory();
    sim::CompassSimulator compass;
    // Field 10000 counts at 60 degrees down: 8660 vertical. The Z offset (120)
    // lowers what the compass reports; the user Z offset (35) is the part of
    // it the last capture set, which the levelled vertical adds back.
    compass.setEarthField({10000, 60});
    compass.setParameter(sim::ID_iMagZoffset, 120);
    compass.setParameter(sim::ID_iUserZoffset, 35);
    compass.setAttitude({40, -10, 0});  // held 10 degrees nose down at first
    QVERIFY(compass.start(33).isOk());
    Program& p = f.make();
    QCOMPARE(p.start(), Program::StartResult::Running);
    QTest::qWait(300);  // the connection's own events first
    auto* w = qobject_cast<ZReferenceWindow*>(p.children().open(ChildKind::ZReference));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Capture/Clear Z Reference"));
    QCOMPARE(w->nowCell()->text(), QString("- - - "));
    QCOMPARE(w->readingsBox()->text(), QString("20"));
    QVERIFY(!w->clearButton()->isEnabled());

    QTest::mouseClick(w->readDataButton(), Qt::LeftButton);
    QCOMPARE(w->readDataButton()->text(), QString("&Stop"));
    QVERIFY(!w->closeButton()->isEnabled());
    // Tilted: nothing kept, every reading ignored, and told why.
    QTRY_COMPARE_WITH_TIMEOUT(w->statusLabel()->text(), QString("!!! Nose DOWN !!!"), 4000);
    QTRY_VERIFY_WITH_TIMEOUT(w->ignoredCounter()->text().toInt() >= 5, 3000);
    QCOMPARE(w->totalCounter()->text(), QString("0"));
    QCOMPARE(w->progressBar()->value(), 0);

    // Level: the field lies off the plot scaled while tilted; the capture
    // settles again around it and takes its 20 readings.
    compass.setAttitude({40, 0, 0});
    QTRY_COMPARE_WITH_TIMEOUT(w->statusLabel()->text(), QString("Initializing graph..."), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(w->capture().phase() == ZRefPhase::Idle, 8000);
    test::shoot(w, "sim-zreference");
    QCOMPARE(w->totalCounter()->text(), QString("20"));
    QCOMPARE(w->readDataButton()->text(), QString("&Read Data"));
    const int measured = w->newBox()->text().toInt();
    qInfo("Z reference: %d (vertical 8660, Z offset 120, user Z offset 35: 8575 expected)", measured);
    QVERIFY(std::abs(measured - 8575) <= 3);
    QVERIFY(w->applyButton()->isEnabled());

    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(compass.parameter(sim::ID_iMagVreference), measured);
    QCOMPARE(compass.parameter(sim::ID_iMagZoffset), 85);
    QCOMPARE(compass.parameter(sim::ID_iUserZoffset), 0);
    QCOMPARE(w->nowCell()->text(), QString::number(measured));
    QVERIFY(w->clearButton()->isEnabled());
    QVERIFY(!w->applyButton()->isEnabled());
    const std::string tune = test::readFile(p.tuneLog()->path());
    QVERIFY(tune.find("Z Reference") != std::string::npos);
    QVERIFY(tune.find("User Z") != std::string::npos);

    // Clearing writes the cleared value back.
    f.boxes.answer(MessageAnswer::Yes);
    QTest::mouseClick(w->clearButton(), Qt::LeftButton);
    QCOMPARE(compass.parameter(sim::ID_iMagVreference), 32767);
    QCOMPARE(w->nowCell()->text(), QString("- - - "));
    QVERIFY(!w->clearButton()->isEnabled());
}

QTEST_MAIN(ZReferenceSimTest)
#include "z_reference_sim_test.moc"

// The extended-settings window from a stand-in frame, on a scripted compass
// and a small configuration file of its own: categories and the settings
// they list, reading a value, the value box's rules, Apply with its limits,
// log line and follow-ups, and the question when closing with an edit.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/testing/link_fixture.h"
#include "core/testing/test_frame.h"
#include "tuning/windows/extended/extended_window.h"

using namespace vantor;
using namespace tarsel;

namespace {

// Categories are numbered, and the fifth field of a property row decides where it is listed. The
// test shows Tilt (1) listing rows 0 and 3, and Magnetic (2) listing rows 0, 1 and 2, so a 3 lists
// a row under both. Empty fourth and fifth fields mean no limits, and a second description field
// is joined to the first on a new line.
const char* const kIni =
    "[Extended Categories]\n"
    "0=1|Tilt\n"
    "1=2|Magnetic\n"
    "[Extended Properties]\n"
    "MaximumEntry=3\n"
    "0=Tilt and field|33|0|1|3|Both kinds.\n"
    "1=Gain pot|76|10|200|2|Gain of the amplifier.|Needs a new calibration.\n"
    "2=Anything|26|||2|No limits.\n"
    "3=RCD rate index|21|0|24|1|RCD output rate.\n";

// The fixture builds on LinkFixture, whose config, fake compass, message-box recorder, messages
// and state the window uses. rateNotices counts calls of the window's last callback.
struct Fixture : test::LinkFixture {
    test::TestFrame frame;
    std::vector<ExtCategory> categories;
    std::vector<ExtProperty> properties;
    TuneLog tuneLog{m_config, m_home.dataDir() / "LogFiles", {"D", "P", "O", "N", "R"}, 100000000};
    QMdiArea area;
    int rateNotices = 0;

    Fixture()
    {
        test::writeFile(m_config.path(), kIni);
        categories = readExtendedCategories(m_config, "All").rows;
        properties = readExtendedProperties(m_config).rows;
        // These values are set before connect() so the compass reports them from its first read.
        // The tests expect 1 for Tilt and field, 120 for Gain pot and 4 for Anything.
        m_fakes.prepare = [](test::FakeControl& c) {
            test::factoryCompass(c);
            c.parameters[ID_fFreezeTilt] = 1;
            c.parameters[ID_cMagGainPot] = 120;
            c.parameters[ID_cSetResetCyclesToAvg] = 4;
        };
        connect();
        tuneLog.open(false);
        area.resize(900, 700);
        area.show();
    }
    // open assembles the deps the same way as buildExtendedWindow, but with a pause that does
    // nothing and a notice that counts. WA_DeleteOnClose makes a completed close destroy the
    // window.
    ExtendedWindow* open()
    {
        ExtendedDeps deps{m_link, m_messages, m_state, m_config, &tuneLog, categories, properties,
                          [](double) {}, [this] { ++rateNotices; }};
        auto* w = new ExtendedWindow(frame, std::move(deps));
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        w->load(sub);
        sub->show();
        return w;
    }
};

// qFatal aborts the run when an object name is not found, so a renamed control fails at once
// instead of through a null pointer.
template <typename W>
W* child(QWidget* w, const char* name)
{
    W* found = w->findChild<W*>(name);
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QStringList listed(QWidget* w)
{
    QStringList names;
    auto* box = child<QComboBox>(w, "cboProperty");
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

// findText gives -1 for an unknown name, which leaves the combo with no current item.
void chooseSetting(QWidget* w, const QString& name)
{
    auto* box = child<QComboBox>(w, "cboProperty");
    box->setCurrentIndex(box->findText(name));
}

// The text is typed key by key rather than set, because textEdited, which the window listens to,
// is only emitted for user edits and not for setText.
void type(QWidget* w, const QString& text)
{
    auto* e = child<QLineEdit>(w, "txtValue");
    e->selectAll();
    e->del();
    QTest::keyClicks(e, text);
}

}  // namespace

class ExtendedWindowTest : public QObject {
    Q_OBJECT
private slots:
    void categoriesListTheirSettings();
    void valueBoxAndLimits();
    void applyWritesLogsAndFollowsUp();
    void closingAsksAboutAnUnwrittenValue();
};

void ExtendedWindowTest::categoriesListTheirSettings()
{
    Fixture f;
    // Writing category 1 before opening makes onLoad start on Magnetic.
    f.m_config.write("Application", "Category", "1");
    ExtendedWindow* w = f.open();
    QVERIFY(f.frame.windows.has(kWinExtended));
    QCOMPARE(w->windowTitle(), QString("Modify Extended Settings"));
    QStringList labels;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->text().endsWith(':'))
            labels << l->text();
    labels.sort();
    // Only the caption labels end in a colon, which separates them from the value cells.
    QCOMPARE(labels, (QStringList{"Description:", "Maximum Value:", "Minimum Value:", "Setting:", "Value:"}));
    QCOMPARE(child<QRadioButton>(w, "optCategory0")->text(), QString("Tilt"));
    QVERIFY(child<QRadioButton>(w, "optCategory1")->isChecked());
    QVERIFY(!child<QRadioButton>(w, "optCategory2")->isVisible());
    // Anything, Gain pot and Tilt and field are the rows whose fifth field includes Magnetic's 2,
    // listed sorted by name.
    QCOMPARE(listed(w), (QStringList{"Anything", "Gain pot", "Tilt and field"}));
    // The first in sorted order is chosen and read.
    QCOMPARE(child<QLineEdit>(w, "txtValue")->text(), QString("4"));
    QCOMPARE(child<QLabel>(w, "lblDescription")->text(), QString("No limits."));

    child<QRadioButton>(w, "optCategory0")->click();
    QCOMPARE(listed(w), (QStringList{"RCD rate index", "Tilt and field"}));
    // Clicking a category writes its position back to the configuration.
    QCOMPARE(f.m_config.read("Application", "Category"), std::string("0"));
    chooseSetting(w, "Tilt and field");
    QCOMPARE(child<QLineEdit>(w, "txtValue")->text(), QString("1"));
    QCOMPARE(child<QLabel>(w, "lblMin")->text(), QString("0"));
    QCOMPARE(child<QLabel>(w, "lblMax")->text(), QString("1"));
    // Successful reads raise no message box.
    QCOMPARE(f.m_boxes.count(), std::size_t(0));

    // With the Gain pot read timing out, the value box is left empty and an error box appears. The
    // description is still shown, with its two parts on separate lines.
    f.fake().parameterResults[ID_cMagGainPot] = {TUNE_TIMEOUT};
    child<QRadioButton>(w, "optCategory1")->click();
    chooseSetting(w, "Gain pot");
    QCOMPARE(child<QLineEdit>(w, "txtValue")->text(), QString());
    QCOMPARE(f.m_boxes.last().text, std::string("Error reading selected property"));
    QCOMPARE(child<QLabel>(w, "lblDescription")->text(), QString("Gain of the amplifier.\nNeeds a new calibration."));
}

void ExtendedWindowTest::valueBoxAndLimits()
{
    Fixture f;
    ExtendedWindow* w = f.open();  // category 0: Tilt
    chooseSetting(w, "RCD rate index");
    // A lone minus sign is kept as an unfinished number and counts as an edit, but Apply refuses
    // it as invalid.
    type(w, "-");
    QCOMPARE(child<QLineEdit>(w, "txtValue")->text(), QString("-"));
    QVERIFY(w->model().modified());
    child<QPushButton>(w, "cmdApply")->click();
    QCOMPARE(f.m_boxes.last().text, std::string("Invalid value specified for selected property"));
    type(w, "x");
    QCOMPARE(child<QLineEdit>(w, "txtValue")->text(), QString("0"));  // non-numeric: back to the loaded value
    // 25 lies above the limit of 24 and -1 below the limit of 0, so each Apply is refused with its
    // own message.
    type(w, "25");
    child<QPushButton>(w, "cmdApply")->click();
    QCOMPARE(f.m_boxes.last().text, std::string("Specified value is larger than maximum value allowed"));
    type(w, "-1");
    child<QPushButton>(w, "cmdApply")->click();
    QCOMPARE(f.m_boxes.last().text, std::string("Specified value is smaller than minimum value allowed"));
    // None of the refused attempts reached the compass.
    QVERIFY(f.fake().writes.empty());

    // Empty limits take any number.
    child<QRadioButton>(w, "optCategory1")->click();
    // Anything has empty limits, so -40000 is written without any box.
    chooseSetting(w, "Anything");
    type(w, "-40000");
    f.m_boxes.clear();
    child<QPushButton>(w, "cmdApply")->click();
    QCOMPARE(f.m_boxes.count(), std::size_t(0));
    QCOMPARE(f.fake().parameters[ID_cSetResetCyclesToAvg], -40000);
}

void ExtendedWindowTest::applyWritesLogsAndFollowsUp()
{
    Fixture f;
    ExtendedWindow* w = f.open();
    chooseSetting(w, "RCD rate index");
    type(w, "8");
    // The typed 8 differs from the loaded 0, so the value turns blue.
    QCOMPARE(child<QLineEdit>(w, "txtValue")->styleSheet(), QString("color: #0000ff;"));
    QTest::keyClick(child<QLineEdit>(w, "txtValue"), Qt::Key_Return);
    QCOMPARE(f.fake().parameters[ID_cRCDrateIndex], 0);  // Enter is swallowed
    child<QPushButton>(w, "cmdApply")->click();
    QCOMPARE(f.fake().parameters[ID_cRCDrateIndex], 8);
    // A written rate index updates the unit's rate for that sentence and fires the notice callback
    // once.
    QCOMPARE(f.unit().rate(NmeaType::RCD), 60L);
    QCOMPARE(f.rateNotices, 1);
    QVERIFY(!w->model().modified());
    QCOMPARE(child<QLineEdit>(w, "txtValue")->styleSheet(), QString());
    // A successful Apply leaves the window open and the value no longer modified.
    QVERIFY(w->isVisible());

    chooseSetting(w, "Tilt and field");
    f.fake().parameterResults[ID_fFreezeTilt] = {TUNE_WR_PROT};  // the write, not the read
    type(w, "0");
    child<QPushButton>(w, "cmdApply")->click();
    QCOMPARE(f.m_boxes.last().text, std::string("Error writing value to selected property"));
    QCOMPARE(child<QLineEdit>(w, "txtValue")->text(), QString("0"));  // the rejected text stays
    // After the refused write, the model still holds the value read earlier, 1.
    QCOMPARE(w->model().loaded(), std::string("1"));

    const std::string log = test::readFile(f.tuneLog.path());
    // Only the part of each line after its first 22 characters is compared.
    const auto rest = [](const char* s, const char* o, const char* n, const char* r) {
        return TuneLog::formatLine("", s, o, n, r).substr(22);
    };
    QVERIFY(log.find(rest("RCD rate index", "0", "8", "")) != std::string::npos);
    // A failed write is logged as well, with the failure text in the last field.
    QVERIFY(log.find(rest("Tilt and field", "1", "0", "FAILED")) != std::string::npos);
}

void ExtendedWindowTest::closingAsksAboutAnUnwrittenValue()
{
    Fixture f;
    ExtendedWindow* w = f.open();
    chooseSetting(w, "Tilt and field");
    type(w, "0");
    // Answering Cancel to the close question keeps the window open.
    f.m_boxes.answer(MessageAnswer::Cancel);
    w->subWindow()->close();
    QVERIFY(f.frame.windows.has(kWinExtended));
    QCOMPARE(f.m_boxes.last().text, std::string("Do you wish to write the current value to the selected property?"));
    QCOMPARE(f.m_boxes.last().caption, std::string("Vantor Interface"));
    QCOMPARE(f.m_boxes.last().buttons, MessageButtons::YesNoCancel);

    // Answering Yes while the write is refused keeps the window open.
    f.fake().parameterResults[ID_fFreezeTilt] = {TUNE_WR_PROT};
    f.m_boxes.answer(MessageAnswer::Yes);
    w->subWindow()->close();
    QVERIFY2(f.frame.windows.has(kWinExtended), "a failed write keeps the window open");

    // With the refusal cleared, answering Yes writes 0 and the window closes.
    f.m_boxes.answer(MessageAnswer::Yes);
    w->subWindow()->close();
    QVERIFY(!f.frame.windows.has(kWinExtended));
    QCOMPARE(f.fake().parameters[ID_fFreezeTilt], 0);
}

QTEST_MAIN(ExtendedWindowTest)
#include "extended_window_test.moc"

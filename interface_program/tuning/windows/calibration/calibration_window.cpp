/*
 * Builds the calibration window's controls and keeps them in step with a CalibrationWorkflow. The
 * constructor builds the layout, connects the signals and then registers itself as the workflow's
 * view. After that, every workflow step calls refresh(), which copies the workflow's display
 * record into the widgets and lets the plot widget draw only what is new. Clicks, edits and the
 * Escape and Enter keys in the offset boxes go straight to workflow methods. A 100 ms timer runs
 * only between onLoad() and onUnload() and drives the workflow's countdown and silence watch.
 */
#include "tuning/windows/calibration/calibration_window.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/config/program_state.h"
#include "core/link/compass_link.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "platform/clock.h"
#include "platform/locations.h"
#include "tuning/windows/calibration/calibration_plot_widget.h"
#include "tuning/calibration_style.h"
#include "tuning/windows/calibration/heading_error_widget.h"

namespace vantor {

namespace {

constexpr int kTickMs = 100;  // the countdown and the silence watch need no finer steps

// Maps a display colour to a concrete one; Normal falls back to the colour the caller passes in,
// which is the palette default for that widget and role.
QColor colourOf(TextColour c, const QColor& normal)
{
    switch (c) {
    case TextColour::Blue: return calstyle::kBlue;
    case TextColour::Red: return calstyle::kRed;
    case TextColour::Normal: break;
    }
    return normal;
}

// Sets the palette only when the wanted colour differs from the current one. refresh() runs after
// every workflow step, including each progress event, so an unchanged colour costs no palette
// change.
void setTextColour(QWidget* w, QPalette::ColorRole role, TextColour c)
{
    QPalette pal = w->palette();
    // The normal colour comes from the application palette for this widget, not from its current
    // palette. This way a label turned red goes back to the default colour, not to the red it
    // already holds.
    const QColor want = colourOf(c, QApplication::palette(w).color(role));
    if (pal.color(role) != want) {
        pal.setColor(role, want);
        w->setPalette(pal);
    }
}

// Like setTextColour, this touches the label only when its text really changes, so the frequent
// refresh() calls do not re-layout labels whose text is the same.
void setText(QLabel* label, const std::string& text)
{
    const QString t = QString::fromStdString(text);
    if (label->text() != t)
        label->setText(t);
}

}  // namespace

// m_registry is declared before m_workflow, so it is built first and can be handed to the workflow
// by reference here. A null clock in Services selects the system clock.
CalibrationWindow::CalibrationWindow(ChildFrame& frame, Services s)
    : ChildWindow(frame, ChildKind::Calibration),
      m_messages(s.messages),
      m_state(s.state),
      m_workflow({s.link, s.messages, s.state, s.settings, s.commLog, s.tuneLog, m_registry,
                  s.clock ? *s.clock : platform::Clock::system()})
{
    setWindowTitle(qtext(details().captionText));
    build();
    wire();
    // The view is registered only after build() and wire(), so any refresh() the workflow sends
    // already finds every widget in place.
    m_workflow.setView(this);
    m_ticker.setInterval(kTickMs);
    setFontScaling(300);
}

// Unregisters the view before the widgets go, so no later workflow call can reach this window.
CalibrationWindow::~CalibrationWindow()
{
    m_workflow.setView(nullptr);
}

QString CalibrationWindow::qtext(TextId id) const
{
    return QString::fromStdString(m_messages.text(id));
}

void CalibrationWindow::build()
{
    // Method.
    m_methodBox = new QGroupBox(qtext(TextId::MethodLabel), this);
    m_method3D = new QRadioButton(qtext(TextId::Method3D), m_methodBox);
    m_methodMulti = new QRadioButton(qtext(TextId::MethodMultiStep), m_methodBox);
    auto* methodLayout = new QHBoxLayout(m_methodBox);
    methodLayout->setContentsMargins(6, 2, 6, 2);
    methodLayout->addWidget(m_method3D);
    methodLayout->addWidget(m_methodMulti);
    methodLayout->addStretch();

    // Data: the plot, the counters, Start/Sample/Remove, the status and the causes.
    auto* data = new QGroupBox(this);
    // The plot widget reads the workflow's own plot object, which lives as long as the workflow
    // member. That is as long as the window, so it outlives the widget as setPlot requires.
    m_plot = new CalibrationPlotWidget(data);
    m_plot->setPlot(&m_workflow.plot());
    m_plot->setCardLetters({qtext(TextId::CardNorth), qtext(TextId::CardEast), qtext(TextId::CardSouth),
                            qtext(TextId::CardWest)});
    m_readingsLabel = new QLabel(qtext(TextId::CalReadingsLabel), data);
    m_readings = new QLabel("0", data);
    m_secondLabel = new QLabel(data);
    m_second = new QLabel("0", data);
    m_ok = new QPushButton(qtext(TextId::StartButton), data);
    m_sample = new QPushButton(qtext(TextId::SampleButton), data);
    m_remove = new QPushButton(qtext(TextId::RemoveButton), data);
    m_status = new QLabel(data);
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setWordWrap(true);
    // Keeps room for two lines of bold status text, so a wrapped message does not make the layout
    // jump.
    m_status->setMinimumHeight(2 * QFontMetrics(bold).height());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_causesLabel = new QLabel(qtext(TextId::CausesLabel), data);
    m_causes = new QListWidget(data);
    // Shows about three causes before the list scrolls; the 8 pixels leave room for the frame.
    m_causes->setMaximumHeight(3 * QFontMetrics(m_causes->font()).height() + 8);

    auto* counters = new QHBoxLayout;
    counters->addWidget(m_readingsLabel);
    counters->addWidget(m_readings);
    counters->addSpacing(12);
    counters->addWidget(m_secondLabel);
    counters->addWidget(m_second);
    counters->addStretch();
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_ok);
    commands->addWidget(m_sample);
    commands->addWidget(m_remove);
    commands->addStretch();
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->setContentsMargins(6, 4, 6, 4);
    dataLayout->setSpacing(2);
    dataLayout->addWidget(m_plot, 1);
    dataLayout->addLayout(counters);
    dataLayout->addLayout(commands);
    dataLayout->addWidget(m_status);
    dataLayout->addWidget(m_causesLabel);
    dataLayout->addWidget(m_causes);

    // Results: old against new.
    auto* results = new QGroupBox(this);
    auto* grid = new QGridLayout(results);
    // Row 0 holds the column headings: 1 for old values, 2 for new ones. Column 0 holds the row
    // names and column 3 the unit signs.
    grid->addWidget(new QLabel(qtext(TextId::OldColumn), results), 0, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(qtext(TextId::CalNewColumn), results), 0, 2, Qt::AlignRight);
    const TextId offsetLabels[3] = {TextId::XOffsetLabel, TextId::YOffsetLabel, TextId::ZOffsetLabel};
    const TextId offsetTips[3] = {TextId::MagXTip, TextId::MagYTip, TextId::MagZTip};
    int row = 1;
    for (std::size_t i = 0; i < 3; ++i, ++row) {
        grid->addWidget(new QLabel(qtext(offsetLabels[i]), results), row, 0);
        m_oldOffsets[i] = new QLabel(results);
        m_oldOffsets[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_newOffsets[i] = new QLineEdit(results);
        m_newOffsets[i]->setAlignment(Qt::AlignRight);
        m_newOffsets[i]->setMaximumWidth(70);
        m_newOffsets[i]->setMinimumWidth(56);
        m_newOffsets[i]->setToolTip(qtext(offsetTips[i]));
        // The window filters these boxes' key presses so that Escape and Enter reach the workflow;
        // see eventFilter.
        m_newOffsets[i]->installEventFilter(this);
        grid->addWidget(m_oldOffsets[i], row, 1);
        grid->addWidget(m_newOffsets[i], row, 2);
    }
    const auto valueCell = [&](QGroupBox* parent) {
        auto* l = new QLabel(parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // One row: its label, an old and a new value (either may be absent) and a unit sign.
    const auto addRow = [&](TextId label, QLabel* oldCell, QLabel* newCell, const char* unit, bool multiStepOnly) {
        auto* name = new QLabel(qtext(label), results);
        grid->addWidget(name, row, 0);
        if (oldCell)
            grid->addWidget(oldCell, row, 1);
        if (newCell)
            grid->addWidget(newCell, row, 2);
        QLabel* sign = nullptr;
        if (unit) {
            sign = new QLabel(QString::fromUtf8(unit), results);
            grid->addWidget(sign, row, 3);
            // The sign records whether it is a percent or a degree sign, so refresh() can tie its
            // visibility to the matching display flag.
            m_unitSigns.push_back({sign, std::string(unit) == "%", multiStepOnly});
        }
        if (multiStepOnly) {
            m_multiStepRows.push_back(name);
            if (newCell)
                m_multiStepRows.push_back(newCell);
            if (sign)
                m_multiStepRows.push_back(sign);
        }
        ++row;
    };
    m_oldTotal = valueCell(results);
    m_newTotal = valueCell(results);
    m_zReference = valueCell(results);
    m_zSigma = valueCell(results);
    m_vSigma = valueCell(results);
    m_ellipticity = valueCell(results);
    m_pitch = valueCell(results);
    m_roll = valueCell(results);
    // `row` continues from the three offset rows, so these rows start at 4 and each call moves it
    // on by one.
    addRow(TextId::MagTotalSigma, m_oldTotal, m_newTotal, "%", false);
    addRow(TextId::CalZReference, m_zReference, nullptr, nullptr, false);
    addRow(TextId::MagZSigma, nullptr, m_zSigma, "%", false);
    addRow(TextId::MagVSigma, nullptr, m_vSigma, "%", true);
    addRow(TextId::Ellipticity, nullptr, m_ellipticity, "%", true);
    addRow(TextId::AveragePitch, nullptr, m_pitch, "\u00B0", true);
    addRow(TextId::AverageRoll, nullptr, m_roll, "\u00B0", true);
    m_apply = new QPushButton(qtext(TextId::ApplyNewButton), results);
    m_cancelResults = new QPushButton(qtext(TextId::CancelResultsButton), results);
    m_saveReadings = new QPushButton(qtext(TextId::SaveReadingsButton), results);
    m_saveReadings->setToolTip(qtext(TextId::SaveReadingsTip));
    auto* resultButtons = new QHBoxLayout;
    resultButtons->setSpacing(4);
    resultButtons->addWidget(m_apply);
    resultButtons->addWidget(m_cancelResults);
    resultButtons->addWidget(m_saveReadings);
    // The result buttons span all four columns of the row after the last value row.
    grid->addLayout(resultButtons, row++, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(6, 4, 6, 4);

    m_headingErrors = new HeadingErrorWidget(this);
    m_headingErrors->setTexts(qtext(TextId::HeadingErrorTitle),
                              {qtext(TextId::ErrorOldOffsets), qtext(TextId::ErrorNewOffsets),
                               qtext(TextId::ErrorWithMatrix)});

    m_help = new QPushButton(qtext(TextId::HelpButton), this);
    m_close = new QPushButton(qtext(TextId::CloseButton), this);

    auto* left = new QVBoxLayout;
    left->addWidget(m_methodBox);
    left->addWidget(data, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(results);
    right->addWidget(m_headingErrors, 1);
    m_headingErrors->setMinimumHeight(80);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_help);
    bottom->addStretch();
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
}

void CalibrationWindow::wire()
{
    // The timer only forwards ticks; the workflow decides whether a countdown step or a silence
    // timeout is due.
    connect(&m_ticker, &QTimer::timeout, this, [this] { m_workflow.tick(); });
    connect(m_method3D, &QRadioButton::toggled, this, [this](bool on) {
        // refresh() sets the check state while ProgramState::updatingControls is held. This check
        // keeps that programmatic toggle from calling selectMethod back, and selectMethod would
        // clear the plot and values.
        if (on && !m_state.updatingControls)
            m_workflow.selectMethod(CalMethod::Continuous3D);
    });
    connect(m_methodMulti, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_state.updatingControls)
            m_workflow.selectMethod(CalMethod::MultiStep);
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { m_workflow.okClicked(); });
    connect(m_sample, &QPushButton::clicked, this, [this] { m_workflow.sampleClicked(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_workflow.removeClicked(); });
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = m_newOffsets[static_cast<std::size_t>(i)];
        // textEdited fires only for user edits, not for the setText calls in refresh(), so the
        // workflow sees each keystroke and none of its own echoes.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (!m_state.updatingControls)
                m_workflow.editOffset(i, t.toStdString());
        });
        // editingFinished also fires when the box loses focus, so leaving a box by mouse or Tab
        // tidies its value as well.
        connect(box, &QLineEdit::editingFinished, this, [this, i] {
            if (!m_state.updatingControls)
                m_workflow.leaveOffset(i);
        });
    }
    connect(m_apply, &QPushButton::clicked, this, [this] { m_workflow.applyNew(); });
    connect(m_cancelResults, &QPushButton::clicked, this, [this] { m_workflow.cancelResults(); });
    connect(m_saveReadings, &QPushButton::clicked, this, [this] { saveReadings(); });
    connect(m_help, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
}

// The ticker starts only after the workflow has loaded, so no tick reaches a workflow that is not
// attached to the link.
void CalibrationWindow::onLoad()
{
    m_workflow.load();
    m_ticker.start();
}

// The ticker stops before unloading, so no tick arrives between the engine being aborted and the
// window going away.
void CalibrationWindow::onUnload()
{
    m_ticker.stop();
    m_workflow.unload();
}

// The workflow may ask the user or write tune-log lines here. A false result keeps the window
// open.
bool CalibrationWindow::queryUnload()
{
    return m_workflow.queryClose();
}

// Returns 0, 1 or 2 for the X, Y or Z new-offset box, and -1 for any other object.
int CalibrationWindow::axisOf(QObject* box) const
{
    for (int i = 0; i < 3; ++i)
        if (m_newOffsets[static_cast<std::size_t>(i)] == box)
            return i;
    return -1;
}

bool CalibrationWindow::eventFilter(QObject* watched, QEvent* event)
{
    const int axis = axisOf(watched);
    // Only key presses in the three new-offset boxes are taken; everything else goes to the base
    // class.
    if (axis >= 0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Escape puts the box back to the value the results proposed. Returning true keeps the
            // key from the box.
            m_workflow.escapeOffset(axis);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter first tidies the box as leaving it would, then tries Apply New. Because the
            // key is consumed, the line edit gets no Return of its own for this press.
            m_workflow.leaveOffset(axis);
            m_workflow.applyNew();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void CalibrationWindow::beep()
{
    QApplication::beep();
}

void CalibrationWindow::focus(Focus control)
{
    QWidget* w = nullptr;
    switch (control) {
    case Focus::Ok: w = m_ok; break;
    case Focus::Sample: w = m_sample; break;
    case Focus::NewX: w = m_newOffsets[0]; break;
    case Focus::NewY: w = m_newOffsets[1]; break;
    case Focus::NewZ: w = m_newOffsets[2]; break;
    }
    // A disabled target, such as Sample while the engine is settling, keeps the focus where it is.
    if (w && w->isEnabled())
        w->setFocus();
}

void CalibrationWindow::refresh()
{
    const CalibrationDisplay& d = m_workflow.display();
    // The guard marks the controls as being updated for the whole mirror, so the signal handlers
    // in wire() ignore the changes made here.
    UpdatingControls guard(m_state);
    m_method3D->setChecked(d.method == CalMethod::Continuous3D);
    m_methodMulti->setChecked(d.method == CalMethod::MultiStep);
    m_method3D->setEnabled(d.methodsEnabled);
    m_methodMulti->setEnabled(d.methodsEnabled);

    const TextId okText = d.okCaption == OkCaption::Start    ? TextId::StartButton
                          : d.okCaption == OkCaption::Cancel ? TextId::CancelButton
                                                             : TextId::FinishButton;
    m_ok->setText(qtext(okText));
    m_ok->setEnabled(d.okEnabled);
    m_sample->setVisible(d.sampleVisible);
    m_remove->setVisible(d.sampleVisible);
    m_sample->setEnabled(d.sampleEnabled);
    m_remove->setEnabled(d.removeEnabled);
    m_close->setEnabled(d.closeEnabled);
    m_secondLabel->setText(qtext(d.secondCounterLabel) + ":");
    setText(m_readings, d.readings);
    setText(m_second, d.secondCounter);
    setText(m_status, d.status);
    setTextColour(m_status, QPalette::WindowText, d.statusColour);

    // The list is rebuilt only when the number of causes changes. The workflow only prepends
    // causes or clears them, so a change in the count is what signals new content.
    if (static_cast<std::size_t>(m_causes->count()) != d.causes.size()) {
        m_causes->clear();
        for (const std::string& c : d.causes)
            m_causes->addItem(QString::fromStdString(c));
    }
    m_causes->setVisible(d.causesVisible);
    m_causesLabel->setVisible(d.causesVisible);

    const std::string* olds[3] = {&d.oldX, &d.oldY, &d.oldZ};
    for (std::size_t i = 0; i < 3; ++i) {
        setText(m_oldOffsets[i], *olds[i]);
        const OffsetBox& box = d.newOffsets[i];
        const QString t = QString::fromStdString(box.text);
        if (m_newOffsets[i]->text() != t)
            m_newOffsets[i]->setText(t);
        setTextColour(m_newOffsets[i], QPalette::Text, box.colour);
        // The new offsets can be edited only while results are shown; in every other phase they
        // are read-only.
        m_newOffsets[i]->setEnabled(m_workflow.phase() == CalPhase::Results);
    }
    setText(m_oldTotal, d.oldTotalSigma);
    setText(m_newTotal, d.newTotalSigma);
    setText(m_zReference, d.zReference);
    setText(m_zSigma, d.zSigma);
    setText(m_vSigma, d.vSigma);
    setText(m_ellipticity, d.ellipticity);
    setText(m_pitch, d.pitch);
    setText(m_roll, d.roll);
    for (QWidget* w : m_multiStepRows)
        w->setVisible(d.multiStepRows);
    // A sign shows with its value, and not on a row the method hides.
    for (const UnitSign& sign : m_unitSigns)
        sign.label->setVisible((sign.percent ? d.percentVisible : d.degreesVisible) &&
                               (!sign.multiStepOnly || d.multiStepRows));
    m_apply->setEnabled(d.applyEnabled);
    m_cancelResults->setEnabled(d.cancelResultsEnabled);
    m_saveReadings->setEnabled(d.saveReadingsEnabled);
    // The heading-error curve is handed over only when it appears, disappears or its old-offsets
    // series changes. This avoids redrawing it on every refresh.
    if (m_headingErrors->curve().has_value() != d.headingErrors.has_value() ||
        (d.headingErrors && m_headingErrors->curve() &&
         d.headingErrors->oldOffsets != m_headingErrors->curve()->oldOffsets))
        m_headingErrors->setCurve(d.headingErrors);
    // Called last, so the plot draws the marks added in this step and repaints only the region
    // they cover.
    m_plot->plotChanged();
}

void CalibrationWindow::saveReadings()
{
    QString path;
    // A chooser set by setFileChooser takes the place of the dialog.
    if (m_chooseFile) {
        path = m_chooseFile();
    } else {
        // The suggested file sits in a Calibration folder under the user data directory, created
        // if needed, and is named after the current local date and time.
        const QString dir = QString::fromStdString((platform::userDataDir() / "Calibration").string());
        QDir().mkpath(dir);
        const QString suggested =
            dir + "/Readings-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".txt";
        path = QFileDialog::getSaveFileName(this, qtext(TextId::SaveReadingsTitle), suggested,
                                            qtext(TextId::SaveReadingsFilter));
    }
    // An empty path means the user cancelled the dialog, so nothing is saved.
    if (!path.isEmpty())
        m_workflow.saveReadings(path.toStdString());
}

ChildWindow* buildCalibrationWindow(const WindowServices& s)
{
    // No clock is passed, so the window's workflow runs on the system clock.
    return new CalibrationWindow(s.frame, {s.messages, s.link, s.state, s.settings, s.commLog, s.tuneLog});
}

}  // namespace vantor

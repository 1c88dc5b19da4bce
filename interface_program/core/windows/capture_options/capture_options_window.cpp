/*
 * Builds a two-tab view over OptionsModel: seven capture rows and four calibration inputs. fill
 * copies the model's shown values into the widgets, and edited copies each user change back into
 * shown. Any input whose shown value differs from the stored one is painted blue, and OK and Apply
 * are enabled only while something differs. Saving runs the model's apply; when an input is
 * refused, the window reports it, switches to that input's tab and focuses it. The window observes
 * CaptureControl between onLoad and onUnload. An UpdatingControls guard around programmatic writes
 * makes edited ignore the signals those writes raise.
 */
#include "core/windows/capture_options/capture_options_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/capture/capture_specs.h"
#include "core/config/open_windows.h"
#include "core/config/program_state.h"
#include "core/texts/messages.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace vantor {

namespace {

using Kind = OptionsInput::Kind;

// Text colour of an input whose shown value differs from its stored value.
const QColor kChanged(0, 0, 255);
// Colour of the two notices that explain why inputs are disabled.
const QColor kNoticeRed(255, 0, 0);

// The system's save-file dialog.
std::optional<QString> systemBrowse(QWidget* parent, const BrowseRequest& r)
{
    QString selected;
    const QString chosen = QFileDialog::getSaveFileName(parent, r.title, r.directory + "/" + r.proposedName, r.filter,
                                                        &selected);
    // getSaveFileName returns an empty string on cancel; that becomes nullopt, so browse leaves
    // the file box as it was.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// A centred label drawn in kNoticeRed, used for the capture and calibration notices.
QLabel* notice(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kNoticeRed);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// m_model is built from m_registry, so m_registry must stay declared before m_model in the class.
// Widgets are only created here; their values arrive in onLoad.
CaptureOptionsWindow::CaptureOptionsWindow(ChildFrame& frame, Messages& messages, ProgramState& state,
                                           CaptureSpecs& specs, CaptureControl& capture, ConfigFile& config,
                                           const std::filesystem::path& registryFile)
    : ChildWindow(frame, ChildKind::CaptureOptions), m_messages(messages), m_state(state), m_specs(specs),
      m_capture(capture), m_registry(registryFile), m_model(specs, config, m_registry),
      m_browseDialog(systemBrowse)
{
    setWindowTitle(QString::fromStdString(messages.text(TextId::CaptureOptionsCaption)));
    // The tab captions come from one text split on '|'. value() gives an empty caption if the text
    // has fewer than two parts.
    const QStringList tabNames = QString::fromStdString(messages.text(TextId::OptionsTabs)).split('|');
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("tabs");
    m_tabs->addTab(buildCaptureTab(), tabNames.value(0));
    m_tabs->addTab(buildCalibrationTab(), tabNames.value(1));
    // Each tab carries its own help context, so help follows the tab being shown.
    suite_help::setContextId(m_tabs->widget(0), suite_help::topic::vantor32::kCaptureOptions);
    suite_help::setContextId(m_tabs->widget(1), suite_help::topic::vantor32::kCalibrationOptions);

    const auto qtext = [&messages](TextId id) { return QString::fromStdString(messages.text(id)); };
    m_ok = new QPushButton(qtext(TextId::OkButton), this);
    m_ok->setObjectName("ok");
    m_apply = new QPushButton(qtext(TextId::ApplyButton), this);
    m_apply->setObjectName("apply");
    // Apply is the default button. Enter in any line edit also applies, through the returnPressed
    // connections made in wire.
    m_apply->setDefault(true);
    m_close = new QPushButton(qtext(TextId::CloseButton), this);
    m_close->setObjectName("close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    // wire runs last because it connects to widgets both tab builders created and filters every
    // QLineEdit child found.
    wire();
}

CaptureOptionsWindow::~CaptureOptionsWindow()
{
    // Removing the observer here as well means CaptureControl keeps no pointer to this window
    // after destruction.
    m_capture.removeObserver(this);
}

QWidget* CaptureOptionsWindow::buildCaptureTab()
{
    const auto qtext = [this](TextId id) { return QString::fromStdString(m_messages.text(id)); };
    auto* tab = new QWidget;
    auto* title = new QLabel(qtext(TextId::OptionsCaptureTitle), tab);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(qtext(TextId::OptionsAppend), tab), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(qtext(TextId::OptionsSeries), tab), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(qtext(TextId::OptionsFile), tab), 0, 3);
    const QString browse = qtext(TextId::BrowseButton);
    // Row i is labelled from specs entry i without a bounds check, so the specs must hold at least
    // seven entries.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        const QString name = QString::fromStdString(m_specs.entries()[i].name);
        const int line = static_cast<int>(i) + 1;
        r.name = new QLabel(name + ":", tab);
        r.append = new QCheckBox(tab);
        r.append->setObjectName(name + "_append");
        r.append->setToolTip(qtext(TextId::OptionsAppendTip));
        r.series = new QLineEdit(tab);
        // wire recognises series boxes by this "_series" suffix and gives them whole-number
        // reformatting.
        r.series->setObjectName(name + "_series");
        r.series->setToolTip(qtext(TextId::OptionsSeriesTip));
        // Wide enough for five digits plus 12 pixels of padding.
        r.series->setMaximumWidth(r.series->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        r.series->setAlignment(Qt::AlignRight);
        r.file = new QLineEdit(tab);
        r.file->setObjectName(name + "_file");
        r.file->setToolTip(qtext(TextId::OptionsFileTip));
        // At least forty 'x' characters wide, so long paths remain readable.
        r.file->setMinimumWidth(r.file->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('x'))));
        // Only the first row's button has the access key.
        r.browse = new QPushButton(i == 0 ? browse : QString(browse).remove('&'), tab);
        r.browse->setObjectName(name + "_browse");
        // The name label and the Browse button get no tooltip of their own, so they take the file
        // tooltip.
        for (QWidget* w : std::initializer_list<QWidget*>{r.name, r.append, r.series, r.file, r.browse})
            if (w->toolTip().isEmpty())
                w->setToolTip(qtext(TextId::OptionsFileTip));
        grid->addWidget(r.name, line, 0, Qt::AlignRight);
        grid->addWidget(r.append, line, 1, Qt::AlignCenter);
        grid->addWidget(r.series, line, 2, Qt::AlignCenter);
        grid->addWidget(r.file, line, 3);
        grid->addWidget(r.browse, line, 4);
    }
    // Only the file column takes extra width.
    grid->setColumnStretch(3, 1);
    m_captureNotice = notice(qtext(TextId::DisabledCapturing), tab);
    m_captureNotice->setObjectName("captureNotice");

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(m_captureNotice);
    layout->addStretch();
    return tab;
}

QWidget* CaptureOptionsWindow::buildCalibrationTab()
{
    const auto qtext = [this](TextId id) { return QString::fromStdString(m_messages.text(id)); };
    auto* tab = new QWidget;
    // Number boxes are right-aligned and sized for seven digits plus padding.
    const auto numberBox = [tab](const char* name, const QString& tip) {
        auto* box = new QLineEdit(tab);
        box->setObjectName(name);
        box->setToolTip(tip);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
        return box;
    };
    // The label copies the input's tooltip, so each input's tooltip must be set before row is
    // called.
    const auto row = [](QGridLayout* grid, int line, QLabel* label, QWidget* input) {
        label->setToolTip(input->toolTip());
        grid->addWidget(label, line, 0);
        grid->addWidget(input, line, 1);
    };

    auto* continuous = new QGroupBox(qtext(TextId::Cal3dTitle), tab);
    auto* cgrid = new QGridLayout(continuous);
    m_readings = numberBox("readings", qtext(TextId::Cal3dReadingsTip));
    m_rotation = new QComboBox(tab);
    m_rotation->setObjectName("rotation");
    m_rotation->setToolTip(qtext(TextId::Cal3dRotationTip));
    // Each item's data holds its minutes as a long; fill and restoreInput find the item again with
    // findData.
    for (long minutes : kRotationMinutes)
        m_rotation->addItem(QString::number(minutes), QVariant::fromValue(minutes));
    m_noise = numberBox("noise", qtext(TextId::Cal3dNoiseTip));
    row(cgrid, 0, new QLabel(qtext(TextId::Cal3dReadings), continuous), m_readings);
    row(cgrid, 1, new QLabel(qtext(TextId::Cal3dRotation), continuous), m_rotation);
    row(cgrid, 2, new QLabel(qtext(TextId::Cal3dNoise), continuous), m_noise);
    cgrid->setColumnStretch(2, 1);

    auto* multi = new QGroupBox(qtext(TextId::CalMultiTitle), tab);
    auto* mgrid = new QGridLayout(multi);
    m_samples = numberBox("samples", qtext(TextId::CalMultiSamplesTip));
    row(mgrid, 0, new QLabel(qtext(TextId::CalMultiSamples), multi), m_samples);
    mgrid->setColumnStretch(2, 1);

    // Starts empty; enableInputs sets the text, because it depends on the registry key and the
    // calibration window.
    m_calibrationNotice = notice(QString(), tab);
    m_calibrationNotice->setObjectName("calibrationNotice");
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(continuous);
    layout->addWidget(multi);
    layout->addWidget(m_calibrationNotice);
    layout->addStretch();
    return tab;
}

void CaptureOptionsWindow::wire()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        const int row = static_cast<int>(i);
        // Each lambda captures its row index, so edited knows which row changed. toggled also
        // fires on setChecked, which edited ignores while updatingControls is set.
        connect(r.append, &QCheckBox::toggled, this, [this, row] { edited({Kind::Append, row}); });
        // textEdited fires only for user typing, not for setText, so fill does not re-enter edited
        // through these boxes.
        connect(r.series, &QLineEdit::textEdited, this, [this, row] { edited({Kind::Series, row}); });
        connect(r.file, &QLineEdit::textEdited, this, [this, row] { edited({Kind::File, row}); });
        connect(r.browse, &QPushButton::clicked, this, [this, row] { browse(row); });
    }
    connect(m_readings, &QLineEdit::textEdited, this, [this] { edited({Kind::Readings, 0}); });
    connect(m_noise, &QLineEdit::textEdited, this, [this] { edited({Kind::Noise, 0}); });
    connect(m_samples, &QLineEdit::textEdited, this, [this] { edited({Kind::Samples, 0}); });
    // currentIndexChanged also fires for programmatic changes; the guard in fill and restoreInput
    // makes edited ignore those.
    connect(m_rotation, &QComboBox::currentIndexChanged, this, [this] { edited({Kind::Rotation, 0}); });

    // Leaving a number box shows the number as a whole number; Enter applies;
    // Esc puts back what the box held when last loaded or saved.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        // This filter lets Esc undo a change in any line edit, including the seven file boxes.
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this] { save(false); });
        if (box == m_readings || box == m_noise || box == m_samples || box->objectName().endsWith("_series"))
            connect(box, &QLineEdit::editingFinished, this, [this, box] {
                // Example: "12.6" becomes "13". Non-numeric text comes back unchanged, so
                // validation can still refuse it.
                const QString formatted =
                    QString::fromStdString(OptionsModel::reformatNumber(box->text().toStdString()));
                // Only a changed text is written back and passed to edited by hand. setText raises
                // no textEdited, so without this call the model would keep the unrounded string.
                if (formatted != box->text()) {
                    box->setText(formatted);
                    if (auto input = inputOf(box))
                        edited(*input);
                }
            });
    }
    // The combo box and the check boxes are filtered too, so Esc can undo their changes.
    m_rotation->installEventFilter(this);
    for (const Row& r : m_rows)
        r.append->installEventFilter(this);

    // OK saves and then closes; Apply saves and keeps the window open.
    connect(m_ok, &QPushButton::clicked, this, [this] { save(true); });
    connect(m_apply, &QPushButton::clicked, this, [this] { save(false); });
    // Closing goes through closeEvent, which may ask about saving first.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

bool CaptureOptionsWindow::capturing() const
{
    return m_capture.isCapturing();
}

bool CaptureOptionsWindow::calibrating()
{
    // Calibration counts as running while its window is open, judged by the frame's list of open
    // windows.
    return frame().openWindows().has(kWinCalibration);
}

void CaptureOptionsWindow::onLoad()
{
    // The model is reloaded on each load, so shown starts equal to stored and no input is painted
    // as changed.
    m_model.load();
    fill();
    enableInputs();
    m_tabs->setCurrentIndex(0);
    m_capture.addObserver(this);
}

void CaptureOptionsWindow::onUnload()
{
    m_capture.removeObserver(this);
}

void CaptureOptionsWindow::fill()
{
    // The guard sets updatingControls until it goes out of scope, so the signals raised by
    // setChecked and setCurrentIndex do not reach edited.
    UpdatingControls guard(m_state);
    const OptionsValues& v = m_model.shown;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        r.append->setChecked(v.rows[i].append);
        r.series->setText(QString::fromStdString(v.rows[i].series));
        r.file->setText(QString::fromStdString(v.rows[i].file));
    }
    m_readings->setText(QString::fromStdString(v.readings));
    m_noise->setText(QString::fromStdString(v.noise));
    m_samples->setText(QString::fromStdString(v.samples));
    // findData returns -1 if the stored minutes are not one of kRotationMinutes; that leaves the
    // combo with no selection.
    const int at = m_rotation->findData(QVariant::fromValue(v.rotation));
    m_rotation->setCurrentIndex(at);
    // Seven rows times three kinds, plus four calibration inputs, repaints all 25 inputs. fill
    // also runs after a save and after outside entry changes.
    for (int i = 0; i < 7; ++i)
        for (Kind k : {Kind::Append, Kind::Series, Kind::File})
            paint({k, i});
    for (Kind k : {Kind::Readings, Kind::Rotation, Kind::Noise, Kind::Samples})
        paint({k, 0});
    refreshButtons();
    enableInputs();
}

void CaptureOptionsWindow::edited(OptionsInput input)
{
    // Skips changes raised while fill or restoreInput write to the widgets.
    if (m_state.updatingControls)
        return;
    const auto row = static_cast<std::size_t>(input.row);
    OptionsValues& v = m_model.shown;
    switch (input.kind) {
    case Kind::Append:
        v.rows[row].append = m_rows[row].append->isChecked();
        // Append decides whether the row's series box is enabled, so the enabled states are
        // recomputed.
        enableInputs();
        break;
    case Kind::Series: v.rows[row].series = m_rows[row].series->text().toStdString(); break;
    case Kind::File: v.rows[row].file = m_rows[row].file->text().toStdString(); break;
    case Kind::Readings: v.readings = m_readings->text().toStdString(); break;
    case Kind::Noise: v.noise = m_noise->text().toStdString(); break;
    case Kind::Samples: v.samples = m_samples->text().toStdString(); break;
    case Kind::Rotation: v.rotation = m_rotation->currentData().toLongLong(); break;
    }
    paint(input);
    refreshButtons();
}

void CaptureOptionsWindow::paint(OptionsInput input)
{
    QWidget* w = widgetFor(input);
    QPalette pal = w->palette();
    const QPalette normal = QWidget::palette();
    // Text, WindowText and ButtonText all change, so line edits, the check box and the combo box
    // each show the change. Unchanged inputs return to this window's own palette colours.
    const QColor colour = m_model.differs(input) ? kChanged : normal.color(QPalette::Text);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::WindowText, m_model.differs(input) ? kChanged : normal.color(QPalette::WindowText));
    pal.setColor(QPalette::ButtonText, m_model.differs(input) ? kChanged : normal.color(QPalette::ButtonText));
    w->setPalette(pal);
}

void CaptureOptionsWindow::refreshButtons()
{
    // closeEvent reads Apply's enabled state to decide whether to ask about unsaved changes.
    const bool changed = m_model.anyDiffers();
    m_ok->setEnabled(changed);
    m_apply->setEnabled(changed);
}

void CaptureOptionsWindow::enableInputs()
{
    // While capturing, all row inputs are disabled and the notice is shown. A row that appends
    // also has its series box disabled.
    const bool captureOn = capturing();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        r.append->setEnabled(!captureOn);
        r.series->setEnabled(!captureOn && !m_model.shown.rows[i].append);
        r.file->setEnabled(!captureOn);
        r.browse->setEnabled(!captureOn);
    }
    m_captureNotice->setVisible(captureOn);

    // If the registry key is missing and the calibration window is open at the same time, the
    // missing-key message is the one shown.
    const bool calibrationOpen = calibrating();
    const bool keyMissing = !m_model.registryKeyPresent();
    for (QWidget* w : std::initializer_list<QWidget*>{m_readings, m_rotation, m_noise, m_samples})
        w->setEnabled(!calibrationOpen && !keyMissing);
    m_calibrationNotice->setText(QString::fromStdString(
        keyMissing ? m_messages.text(TextId::MissingRegistry)
                   : (calibrationOpen ? m_messages.text(TextId::DisabledCalibrating) : std::string())));
    m_calibrationNotice->setVisible(keyMissing || calibrationOpen);
}

QWidget* CaptureOptionsWindow::widgetFor(OptionsInput input) const
{
    // at() throws for a row outside the seven; the calibration kinds always use row 0.
    const Row& r = m_rows.at(static_cast<std::size_t>(input.row));
    switch (input.kind) {
    case Kind::Append: return r.append;
    case Kind::Series: return r.series;
    case Kind::File: return r.file;
    case Kind::Readings: return m_readings;
    case Kind::Rotation: return m_rotation;
    case Kind::Noise: return m_noise;
    case Kind::Samples: return m_samples;
    }
    return nullptr;
}

// Linear search over all 25 inputs. Returns nothing for other widgets, such as the buttons.
std::optional<OptionsInput> CaptureOptionsWindow::inputOf(QObject* widget) const
{
    for (int i = 0; i < 7; ++i)
        for (Kind k : {Kind::Append, Kind::Series, Kind::File})
            if (widgetFor({k, i}) == widget)
                return OptionsInput{k, i};
    for (Kind k : {Kind::Readings, Kind::Rotation, Kind::Noise, Kind::Samples})
        if (widgetFor({k, 0}) == widget)
            return OptionsInput{k, 0};
    return std::nullopt;
}

void CaptureOptionsWindow::restoreInput(OptionsInput input)
{
    // The model takes its stored value back first. The widget is then rewritten under the guard,
    // so its change signal does not reach edited.
    m_model.restore(input);
    {
        UpdatingControls guard(m_state);
        const auto row = static_cast<std::size_t>(input.row);
        const OptionsValues& v = m_model.shown;
        switch (input.kind) {
        case Kind::Append: m_rows[row].append->setChecked(v.rows[row].append); break;
        case Kind::Series: m_rows[row].series->setText(QString::fromStdString(v.rows[row].series)); break;
        case Kind::File: m_rows[row].file->setText(QString::fromStdString(v.rows[row].file)); break;
        case Kind::Readings: m_readings->setText(QString::fromStdString(v.readings)); break;
        case Kind::Noise: m_noise->setText(QString::fromStdString(v.noise)); break;
        case Kind::Samples: m_samples->setText(QString::fromStdString(v.samples)); break;
        case Kind::Rotation: m_rotation->setCurrentIndex(m_rotation->findData(QVariant::fromValue(v.rotation))); break;
        }
    }
    paint(input);
    refreshButtons();
    // Restoring append can change whether the series box is enabled, so the enabled states are
    // recomputed.
    enableInputs();
}

bool CaptureOptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only Esc is intercepted. Other events, and Esc on an unchanged input, go on to ChildWindow.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc in a changed input takes its change back; in an unchanged one it closes.
        if (auto input = inputOf(watched); input && m_model.differs(*input)) {
            restoreInput(*input);
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

bool CaptureOptionsWindow::save(bool closeAfter)
{
    // captureOn is read once, so the same state decides both what apply writes and whether
    // entriesChanged is sent.
    const bool captureOn = capturing();
    if (const auto failure = m_model.apply(captureOn, calibrating())) {
        // The widget is looked up before any restore, so focus can move to it after the warning.
        QWidget* w = widgetFor(failure->input);
        // Set for series and calibration numbers, so the refused text is replaced with the stored
        // value. A refused file name keeps what the user typed.
        if (failure->restore)
            restoreInput(failure->input);
        // The report runs while this window may be destroyed. The QPointer catches that, and the
        // method then returns without touching members.
        QPointer<CaptureOptionsWindow> alive(this);
        m_messages.report(failure->text, "", ReportKind::Warning);
        if (!alive)
            return false;
        // Readings and the kinds after it sit on the calibration tab; this depends on their order
        // in the enum.
        m_tabs->setCurrentWidget(m_tabs->widget(failure->input.kind >= Kind::Readings ? 1 : 0));
        w->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->selectAll();
        return false;
    }
    // apply set shown to the new stored values, so fill clears every colour and disables OK and
    // Apply.
    fill();
    // The rows were written only when not capturing, so only then are the capture observers told
    // that entries changed.
    if (!captureOn)
        m_capture.entriesChanged();
    if (closeAfter)
        close();
    return true;
}

void CaptureOptionsWindow::closeEvent(QCloseEvent* event)
{
    // Cancel, or Yes followed by a refused save, keeps the window open. No closes it and drops the
    // shown values.
    if (m_apply->isEnabled() && !capturing()) {
        const MessageAnswer answer = m_messages.ask(m_messages.text(TextId::SaveChangesQuestion), MessageIcon::Question,
                                                    MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel || (answer == MessageAnswer::Yes && !save(false))) {
            event->ignore();
            return;
        }
    }
    ChildWindow::closeEvent(event);
}

void CaptureOptionsWindow::browse(int row)
{
    const CaptureSpec& entry = m_specs.entries().at(static_cast<std::size_t>(row));
    const QString name = QString::fromStdString(entry.name);
    const QString current = m_rows.at(static_cast<std::size_t>(row)).file->text().trimmed();
    // Starts in the folder of the typed path if that folder exists. Otherwise it starts in the
    // folder of the entry's saved base file.
    QString directory = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        directory = QString::fromStdString(entry.baseFile.parent_path().string());
    // The title is the file caption plus the entry name, and the proposed name is the entry name
    // with ".txt".
    BrowseRequest request{QString::fromStdString(m_messages.text(TextId::OptionsFile)) + ":  " + name, directory,
                          name + ".txt", QStringLiteral("Text files (*.txt);;All Files (*)")};
    const std::optional<QString> chosen = m_browseDialog(this, request);
    if (!chosen)
        return;
    m_rows.at(static_cast<std::size_t>(row)).file->setText(*chosen);
    // setText raises no textEdited, so the new path is passed to edited by hand.
    edited({Kind::File, row});
}

void CaptureOptionsWindow::captureStateChanged(bool)
{
    // Capture starting or stopping enables or disables the row inputs and the capture notice.
    enableInputs();
}

void CaptureOptionsWindow::captureEntriesChanged()
{
    // Rows nobody is editing here show the entries as they are now.
    m_model.entriesChanged();
    // fill rewrites and repaints every input from the model's shown values.
    fill();
}

void CaptureOptionsWindow::commandStatesChanged(const CommandStates&)
{
    // Any change of command states re-checks whether the calibration window is open.
    enableInputs();
}

ChildWindow* buildCaptureOptionsWindow(const WindowServices& services)
{
    // The registry path comes from a default platform::Registry; the window then builds its own
    // Registry from that path.
    return new CaptureOptionsWindow(services.frame, services.messages, services.state, services.capture,
                                    services.captureControl, services.config, platform::Registry().file());
}

}  // namespace vantor

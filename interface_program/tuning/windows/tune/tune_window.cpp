/*
 * Builds the Qt tune window around a TuneModel and passes each user action to it. The controls for
 * each setting are created once per tab from the settings catalogue and kept in m_rows by setting.
 * Signals and the key filter route edits, Apply, Cancel, Escape and Enter to the model, and
 * showRow and paintRow copy the model's state back into the widgets. The window is also the
 * model's TuneHost, turning busy periods into a wait cursor and a disabled tab strip. The Serial
 * tab edits capture entries shared with the capture controller, and Save and Load move whole
 * settings files through a SettingsTransfer.
 */
#include "tuning/windows/tune/tune_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/capture/capture_control.h"
#include "core/capture/capture_specs.h"
#include "core/config/config_file.h"
#include "core/config/fixed_tables.h"
#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/config/text_util.h"
#include "core/link/compass_link.h"
#include "core/shell/hidden_window.h"
#include "core/texts/messages.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"
#include "tarsel/kvx_ids.h"
#include "tuning/settings/setting_values.h"

namespace vantor {

namespace {

// The controls' names and tooltips.
struct ViewRow {
    Setting setting;
    // Object name of the control; a slider takes this name with "txt" replaced by "sld".
    const char* name;
    // TextId::None means the control gets no tooltip.
    TextId tip;
};

// clang-format off
constexpr ViewRow kViewRows[] = {
    {Setting::Deviation, "txtDeviation", TextId::DeviationTip},
    {Setting::Variation, "txtVariation", TextId::VariationTip},
    {Setting::Led, "chkEnableLED", TextId::None},
    {Setting::StrobeAvgTime, "txtStrobeModeAvgTime", TextId::StrobeTimeTip},
    {Setting::LFactor, "txtKnee", TextId::LFactorTip},
    {Setting::SFactor, "txtDiffGain", TextId::SFactorTip},
    {Setting::ResetLevel, "txtResetLevel", TextId::ResetLevelTip},
    {Setting::AngleUnits, "fraAngleUnits", TextId::None},
    {Setting::OperatingMode, "fraOutputMode", TextId::None},
    {Setting::PitchOffset, "txtPitch", TextId::PitchOffsetTip},
    {Setting::RollOffset, "txtRoll", TextId::RollOffsetTip},
    {Setting::SeparateMagTc, "chkSeparateMagTC", TextId::None},
    {Setting::TiltTc, "txtTiltTC", TextId::TiltTcTip},
    {Setting::TiltAlarm, "txtAlarm", TextId::TiltAlarmTip},
    {Setting::TiltWarn, "txtWarn", TextId::TiltWarnTip},
    {Setting::ScaleAdjust, "txtScaleAdjust", TextId::ScaleAdjustTip},
    {Setting::MagX, "txtX", TextId::MagXTip},
    {Setting::MagY, "txtY", TextId::MagYTip},
    {Setting::MagZ, "txtZ", TextId::MagZTip},
    {Setting::GainPot, "txtGain", TextId::GainTip},
    {Setting::GainList, "cboGain", TextId::GainTip},
    {Setting::ZRef, "txtVRef", TextId::ZRefTip},
    {Setting::MagHighAlarm, "txtMagHighAlarm", TextId::MagHighAlarmTip},
    {Setting::MagHighWarn, "txtMagHighWarn", TextId::MagHighWarnTip},
    {Setting::MagLowWarn, "txtMagLowWarn", TextId::MagLowWarnTip},
    {Setting::MagLowAlarm, "txtMagLowAlarm", TextId::MagLowAlarmTip},
    {Setting::MagTc, "txtMagTC", TextId::MagTcTip},
    {Setting::MagUnits, "txtMagUnits", TextId::MagUnitsTip},
    {Setting::AlwaysSetReset, "chkAlwaysSetReset", TextId::AlwaysSetResetTip},
    {Setting::Baud, "cboBaud", TextId::BaudTip},
    {Setting::RateCcd, "cboCCDRate", TextId::RateTip},
    {Setting::RateHdg, "cboHDGRate", TextId::RateTip},
    {Setting::RateHdt, "cboHDTRate", TextId::RateTip},
    {Setting::RateHpr, "cboHPRRate", TextId::RateTip},
    {Setting::RateAscii, "cboASCIIRate", TextId::RateTip},
    {Setting::RateRcd, "cboRCDRate", TextId::RateTip},
    {Setting::RateXdr, "cboXDRRate", TextId::RateTip},
    {Setting::XdrPitch, "chkXDRPitch", TextId::XdrFlagTip},
    {Setting::XdrRoll, "chkXDRRoll", TextId::XdrFlagTip},
    {Setting::XdrMagX, "chkXDRMagX", TextId::XdrFlagTip},
    {Setting::XdrMagY, "chkXDRMagY", TextId::XdrFlagTip},
    {Setting::XdrMagZ, "chkXDRMagZ", TextId::XdrFlagTip},
    {Setting::XdrMagT, "chkXDRMagT", TextId::XdrFlagTip},
};
// clang-format on

const ViewRow& viewRow(Setting s)
{
    // Linear search by setting; a setting not in the table gets the first row's name and tip.
    for (const ViewRow& r : kViewRows)
        if (r.setting == s)
            return r;
    return kViewRows[0];
}

// Indexed by TuneTab value for object names, captions and help topics, so the order must follow
// the enum.
constexpr std::array<const char*, kTuneTabCount> kTabNames{"General", "Tilt", "Magnetic", "Serial"};
constexpr std::array<TextId, kTuneTabCount> kTabCaptions{TextId::TabGeneral, TextId::TabTilt, TextId::TabMagnetic,
                                                          TextId::TabSerial};
// Each tab page carries its own help topic: its Help button and F1 inside it open that page.
constexpr std::array<int, kTuneTabCount> kTabHelp{suite_help::topic::vantor32::kTuneGeneral,
                                                  suite_help::topic::vantor32::kTuneTilt,
                                                  suite_help::topic::vantor32::kTuneMagnetic,
                                                  suite_help::topic::vantor32::kTuneSerialOutput};

// Colours of the window.
const char* const kBlue = "#0000ff";
const char* const kRed = "#ff0000";
const char* const kGrey = "#808080";
const char* const kDarkBlue = "#000080";  // captions of options and checks

QString colourStyle(const char* colour)
{
    // A null colour gives an empty style, which leaves the widget's default colour.
    return colour ? QString("color: %1;").arg(colour) : QString();
}

}  // namespace

TuneWindow::TuneWindow(const WindowServices& s)
    : ChildWindow(s.frame, ChildKind::Tune),
      m_frame(s.frame),
      m_messages(s.messages),
      m_state(s.state),
      m_config(s.config),
      m_capture(s.capture),
      m_captureControl(s.captureControl)
{
    // The deps hold references to the services, so those must outlive the window.
    TuneDeps deps{s.link, s.messages, s.state, s.config, s.tuneLog, s.settings.accessLevel};
    // The transfer shares the tune log and the same clock as the model.
    m_transfer = std::make_unique<SettingsTransfer>(s.link, s.messages, s.state.currentUnit, s.settings.accessLevel,
                                                    s.tuneLog, deps.now);
    m_link = &s.link;
    // The window itself is handed to the model as its host.
    TuneHost& host = *this;
    m_model = std::make_unique<TuneModel>(deps, host);

    setWindowTitle(qtext(TextId::TuneCaption));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("vstTab");
    // Pages are added in TuneTab order, so a tab index equals its TuneTab value; tabChanged and
    // loadSettings rely on this.
    for (int t = 0; t < kTuneTabCount; ++t)
        m_tabs->addTab(buildPage(static_cast<TuneTab>(t)), qtext(kTabCaptions[static_cast<std::size_t>(t)]));

    m_close = new QPushButton(qtext(TextId::CloseButton), this);
    m_close->setObjectName("cmdCancel");
    m_save = new QPushButton(qtext(TextId::SaveSettingsButton), this);
    m_save->setObjectName("cmdSaveSettings");
    m_load = new QPushButton(qtext(TextId::LoadSettingsButton), this);
    m_load->setObjectName("cmdLoadSettings");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_load);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // wire runs only after every page is built, because it connects the widgets those pages
    // created.
    wire();
    setFontScaling(0);
}

TuneWindow::~TuneWindow() = default;

QString TuneWindow::qtext(TextId id) const
{
    return QString::fromStdString(m_messages.text(id));
}

// ---- building --------------------------------------------------------------------

void TuneWindow::addRow(QGridLayout* grid, QWidget* page, int line, int col, Setting s)
{
    // Creates the widgets for one setting according to its control kind, places them at the given
    // grid line and column, and records them in m_rows. Every part starts hidden until showRow
    // applies the model's visible flag.
    const SettingRow& row = settingRow(s);
    const ViewRow& view = viewRow(s);
    RowWidgets w;
    const QString tip = view.tip == TextId::None ? QString() : qtext(view.tip);
    switch (row.control) {
    case Control::Text: {
        w.label = new QLabel(QString::fromStdString(m_messages.label(row.label)), page);
        w.edit = new QLineEdit(page);
        w.edit->setObjectName(view.name);
        w.edit->setToolTip(tip);
        // The filter sends Escape, Enter and focus loss on this box to eventFilter.
        w.edit->installEventFilter(this);
        grid->addWidget(w.label, line, col);
        grid->addWidget(w.edit, line, col + 1);
        w.parts = {w.label, w.edit};
        // Angle settings get a units label beside the box, filled from the model in showRow.
        if (row.conversion == Conversion::Angle) {
            w.units = new QLabel(page);
            grid->addWidget(w.units, line, col + 2);
            w.parts.push_back(w.units);
        }
        if (row.slider != Slider::None) {
            w.slider = new QSlider(Qt::Horizontal, page);
            w.slider->setObjectName(QString(view.name).replace("txt", "sld"));
            switch (row.slider) {
            // showRow, edited and sliderMoved convert between each slider's integer and the box
            // text through the helper matching the slider kind.
            case Slider::Fraction: w.slider->setRange(1, 9999); w.slider->setSingleStep(1); w.slider->setPageStep(100); w.slider->setTickInterval(500); break;
            case Slider::Scale: w.slider->setRange(92, 108); w.slider->setSingleStep(1); w.slider->setPageStep(1); w.slider->setTickInterval(1); break;
            default: w.slider->setRange(0, 255); w.slider->setSingleStep(1); w.slider->setPageStep(10); w.slider->setTickInterval(10); break;
            }
            w.slider->setTickPosition(QSlider::TicksBelow);
            w.slider->installEventFilter(this);
            grid->addWidget(w.slider, line, col + 3);
            w.parts.push_back(w.slider);
        }
        break;
    }
    case Control::Check:
        w.check = new QCheckBox(qtext(row.label), page);
        w.check->setObjectName(view.name);
        w.check->setToolTip(tip);
        w.check->installEventFilter(this);
        // On the Serial tab each check takes one column, for the three-column XDR grid; elsewhere
        // it spans two.
        grid->addWidget(w.check, line, col, 1, row.tab == TuneTab::Serial ? 1 : 2);
        w.parts = {w.check};
        break;
    case Control::Options: {
        const bool units = s == Setting::AngleUnits;
        w.group = new QGroupBox(units ? QString::fromStdString(m_messages.label(TextId::AngleUnitsLabel))
                                      : QString::fromStdString(m_messages.label(TextId::OperatingModeGroup)),
                                page);
        w.group->setObjectName(view.name);
        w.first = new QRadioButton(qtext(units ? TextId::DegreesOption : TextId::RunOption), w.group);
        w.second = new QRadioButton(qtext(units ? TextId::MilsOption : TextId::StrobeOption), w.group);
        w.first->setObjectName(units ? "optDegrees" : "optRun");
        w.second->setObjectName(units ? "optMils" : "optStrobe");
        if (units) {
            w.first->setToolTip(qtext(TextId::DegreesTip));
            w.second->setToolTip(qtext(TextId::MilsTip));
        }
        w.first->setAutoExclusive(false);  // "neither" is a state too (a cleared tab)
        w.second->setAutoExclusive(false);
        w.first->installEventFilter(this);
        w.second->installEventFilter(this);
        auto* box = new QVBoxLayout(w.group);
        box->addWidget(w.first);
        box->addWidget(w.second);
        grid->addWidget(w.group, line, col, 1, 2);
        w.parts = {w.group};
        break;
    }
    case Control::GainList:
    case Control::BaudList:
    case Control::RateList: {
        w.label = new QLabel(QString::fromStdString(m_messages.label(row.label)), page);
        w.combo = new QComboBox(page);
        w.combo->setObjectName(view.name);
        w.combo->setToolTip(tip);
        w.combo->installEventFilter(this);
        // GetCombos: each entry carries its position's value as item data.
        if (row.control == Control::GainList)
            for (std::size_t i = 0; i < kGainTable.size(); ++i)
                w.combo->addItem(QString::number(kGainTable[i]), static_cast<int>(i));
        else if (row.control == Control::BaudList)
            for (std::size_t i = 0; i < kBaudTable.size(); ++i)
                w.combo->addItem(QString::number(kBaudTable[i]), static_cast<int>(i));  // the selector is the position
        else
            for (std::size_t i = 0; i < kRateTable.size(); ++i)
                w.combo->addItem(QString::number(kRateTable[i]), kRateTable[i]);
        // Nothing is selected until showRow sets the stored position.
        w.combo->setCurrentIndex(-1);
        grid->addWidget(w.label, line, col);
        grid->addWidget(w.combo, line, col + 1);
        w.parts = {w.label, w.combo};
        break;
    }
    }
    for (QWidget* part : w.parts)
        part->setVisible(false);  // only the access rule shows a control
    m_rows[s] = w;
}

QWidget* TuneWindow::buildPage(TuneTab tab)
{
    auto* page = new QWidget;
    page->setObjectName(QString("page%1").arg(kTabNames[index(tab)]));
    auto* grid = new QGridLayout;
    int line = 0;
    // rate and xdr count the rows placed in the two small grids; line moves past a grid once it is
    // full.
    int rate = 0, xdr = 0;
    for (const SettingRow& row : tabRows(tab)) {
        const Setting s = row.setting;
        if (row.control == Control::RateList) {
            // The seven rates in two columns under their heading.
            if (rate == 0)
                grid->addWidget(new QLabel(qtext(TextId::RatesHeading), page), line++, 0, 1, 4);
            // Rates fill two pairs of grid columns. The fifth rate (rate 4) goes to line+2, column
            // 0, and the sixth to line+2, column 2; after the seventh, line moves on four rows.
            addRow(grid, page, line + rate / 2, (rate % 2) * 2, s);
            if (++rate == 7)
                line += 4;
        } else if (tab == TuneTab::Serial && row.control == Control::Check) {
            // The XDR contents in three columns.
            if (xdr == 0)
                grid->addWidget(new QLabel(QString::fromStdString(m_messages.label(TextId::XdrHeading)), page), line++, 0,
                                1, 4);
            // XDR checks fill three columns: check 4 goes to line+1, column 1; after the sixth,
            // line moves on two rows.
            addRow(grid, page, line + xdr / 3, xdr % 3, s);
            if (++xdr == 6)
                line += 2;
        } else if (s == Setting::OperatingMode) {
            // Operating mode reuses the line just placed, so it has to follow the angle units row
            // in the catalogue.
            addRow(grid, page, line - 1, 2, s);  // beside the degrees/mils choice
        } else {
            addRow(grid, page, line++, 0, s);
        }
    }
    // Columns 1 and 3 hold the edit boxes and take the spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* outer = new QVBoxLayout;
    auto* columns = new QHBoxLayout;
    columns->addLayout(grid, 3);
    // The Auto Zero column exists only on the Tilt page, and wire and autoZero use its members.
    if (tab == TuneTab::Tilt) {
        auto* zero = new QVBoxLayout;
        m_zeroPitch = new QCheckBox(qtext(TextId::PitchOffsetLabel), page);
        m_zeroPitch->setObjectName("chkPitch");
        m_zeroRoll = new QCheckBox(qtext(TextId::RollOffsetLabel), page);
        m_zeroRoll->setObjectName("chkRoll");
        for (QCheckBox* c : {m_zeroPitch, m_zeroRoll}) {
            // Both boxes start checked, so Auto Zero and Revert start enabled.
            c->setChecked(true);
            c->setToolTip(qtext(TextId::AutoZeroCheckTip));
        }
        m_autoZero = new QPushButton(qtext(TextId::AutoZero), page);
        m_autoZero->setObjectName("cmdAutoZero");
        m_revert = new QPushButton(qtext(TextId::Revert), page);
        m_revert->setObjectName("cmdRevert");
        m_autoZeroWait = new QLabel(qtext(TextId::AutoZeroWait), page);
        m_autoZeroWait->setObjectName("lblAutoZeroWait");
        m_autoZeroWait->setStyleSheet(colourStyle(kRed));
        m_autoZeroWait->setWordWrap(true);
        m_autoZeroWait->setVisible(false);
        zero->addWidget(m_zeroPitch);
        zero->addWidget(m_zeroRoll);
        zero->addWidget(m_autoZero);
        zero->addWidget(m_revert);
        zero->addWidget(m_autoZeroWait);
        zero->addStretch();
        columns->addLayout(zero, 1);
    }
    if (tab == TuneTab::Serial)
        columns->addWidget(buildCaptureBox(), 2);
    outer->addLayout(columns);
    outer->addStretch();
    page->setLayout(outer);
    page->setMinimumSize(page->sizeHint());

    // Larger fonts or a small window scroll the rows instead of squeezing them;
    // the tab's buttons stay in view below.
    auto* container = new QWidget;
    suite_help::setContextId(container, kTabHelp[index(tab)]);
    auto* scroll = new QScrollArea(container);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* buttons = new QHBoxLayout;
    const QString suffix = kTabNames[index(tab)];
    m_help[index(tab)] = new QPushButton(qtext(TextId::HelpButton), container);
    m_help[index(tab)]->setObjectName("cmdHelp" + suffix);
    m_apply[index(tab)] = new QPushButton(qtext(TextId::ApplyButton), container);
    m_apply[index(tab)]->setObjectName("cmdApply" + suffix);
    m_cancel[index(tab)] = new QPushButton(qtext(TextId::CancelButton), container);
    m_cancel[index(tab)]->setObjectName("cmdCancel" + suffix);
    // Apply and Cancel start disabled; updateButtons enables them only while the tab has changed
    // rows.
    m_apply[index(tab)]->setEnabled(false);
    m_cancel[index(tab)]->setEnabled(false);
    buttons->addWidget(m_help[index(tab)]);
    buttons->addStretch();
    buttons->addWidget(m_apply[index(tab)]);
    buttons->addWidget(m_cancel[index(tab)]);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // The container, not the page, becomes the tab, so the help id and the buttons sit outside the
    // scrolling area.
    return container;
}

QWidget* TuneWindow::buildCaptureBox()
{
    m_captureBox = new QGroupBox;
    m_captureBox->setObjectName("vseRecord");
    auto* grid = new QGridLayout(m_captureBox);
    grid->addWidget(new QLabel(qtext(TextId::CaptureTypeHeading)), 0, 0);
    grid->addWidget(new QLabel(qtext(TextId::CaptureRecordHeading)), 0, 1, 1, 2);
    grid->addWidget(new QLabel(qtext(TextId::CaptureCountHeading)), 0, 3);
    const auto& entries = m_capture.entries();
    // Each row gets its own button group, so the Yes/No pair excludes only itself. The widget
    // arrays are indexed by entry position.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const QString name = QString::fromStdString(entries[i].name);
        grid->addWidget(new QLabel(name), r, 0);
        auto* group = new QButtonGroup(m_captureBox);
        m_recYes[i] = new QRadioButton(qtext(TextId::CaptureYes));
        m_recYes[i]->setObjectName(QString("optRecYes%1").arg(i));
        m_recYes[i]->setToolTip(qtext(TextId::CaptureYesTip));
        m_recNo[i] = new QRadioButton(qtext(TextId::CaptureNo));
        m_recNo[i]->setObjectName(QString("optRecNo%1").arg(i));
        m_recNo[i]->setToolTip(qtext(TextId::CaptureNoTip));
        group->addButton(m_recYes[i]);
        group->addButton(m_recNo[i]);
        m_recCount[i] = new QLineEdit;
        m_recCount[i]->setObjectName(QString("txtRecReadings%1").arg(i));
        m_recCount[i]->setToolTip(name + " (" + qtext(TextId::CaptureCountTip) + ")");
        // Count boxes are filtered so focus loss validates them and Enter moves on.
        m_recCount[i]->installEventFilter(this);
        grid->addWidget(m_recYes[i], r, 1);
        grid->addWidget(m_recNo[i], r, 2);
        grid->addWidget(m_recCount[i], r, 3);
    }
    m_record = new QPushButton(qtext(TextId::StartCapture));
    m_record->setObjectName("chkRecord");
    m_record->setCheckable(true);
    // The record button is checkable and spans the row below the last entry.
    grid->addWidget(m_record, static_cast<int>(entries.size()) + 1, 0, 1, 4);
    return m_captureBox;
}

void TuneWindow::wire()
{
    // The radio lambdas capture the map's row by reference, so m_rows must keep its entries in
    // place for the window's lifetime.
    for (auto& [setting, w] : m_rows) {
        const Setting s = setting;
        if (w.edit)
            connect(w.edit, &QLineEdit::textChanged, this, [this, s] { edited(s); });
        if (w.check)
            connect(w.check, &QCheckBox::clicked, this, [this, s] { edited(s); });
        if (w.first) {
            // The radios are not auto-exclusive, so a click checks one and clears the other
            // itself, under the guard.
            connect(w.first, &QRadioButton::clicked, this, [this, s, &w] {
                if (m_state.updatingControls)
                    return;
                UpdatingControls guard(m_state);
                w.first->setChecked(true);
                w.second->setChecked(false);
                edited(s);
            });
            connect(w.second, &QRadioButton::clicked, this, [this, s, &w] {
                if (m_state.updatingControls)
                    return;
                UpdatingControls guard(m_state);
                w.first->setChecked(false);
                w.second->setChecked(true);
                edited(s);
            });
        }
        // activated fires only on a user choice, never on setCurrentIndex, so showRow does not
        // produce edits.
        if (w.combo)
            connect(w.combo, &QComboBox::activated, this, [this, s] { edited(s); });
        if (w.slider) {
            connect(w.slider, &QSlider::sliderReleased, this, [this, s] { sliderMoved(s); });
            // Keys and clicks on the track move it without a release.
            connect(w.slider, &QSlider::actionTriggered, this, [this, s, slider = w.slider](int) {
                // During a drag nothing happens until release. A track click or key is handled on
                // a later event-loop turn, once the action has moved the slider's value.
                if (!slider->isSliderDown())
                    QMetaObject::invokeMethod(this, [this, s] { sliderMoved(s); }, Qt::QueuedConnection);
            });
        }
    }
    for (int t = 0; t < kTuneTabCount; ++t) {
        const auto tab = static_cast<TuneTab>(t);
        connect(m_apply[index(tab)], &QPushButton::clicked, this, [this, tab] { apply(tab); });
        connect(m_cancel[index(tab)], &QPushButton::clicked, this, [this, tab] { cancel(tab); });
        connect(m_help[index(tab)], &QPushButton::clicked, this, [this, tab] { suite_help::showContextHelp(m_help[index(tab)]); });
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &TuneWindow::tabChanged);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_save, &QPushButton::clicked, this, &TuneWindow::saveSettings);
    connect(m_load, &QPushButton::clicked, this, &TuneWindow::loadSettings);
    connect(m_autoZero, &QPushButton::clicked, this, &TuneWindow::autoZero);
    connect(m_revert, &QPushButton::clicked, this, &TuneWindow::revertOffsets);
    // Auto Zero and Revert are enabled only while at least one of the two boxes is checked.
    const auto zeroChoice = [this] {
        const bool any = m_zeroPitch->isChecked() || m_zeroRoll->isChecked();
        m_autoZero->setEnabled(any);
        m_revert->setEnabled(any);
    };
    connect(m_zeroPitch, &QCheckBox::clicked, this, zeroChoice);
    connect(m_zeroRoll, &QCheckBox::clicked, this, zeroChoice);
    for (std::size_t i = 0; i < m_recYes.size(); ++i) {
        connect(m_recYes[i], &QRadioButton::clicked, this, [this, i] { captureChoice(i, true); });
        connect(m_recNo[i], &QRadioButton::clicked, this, [this, i] { captureChoice(i, false); });
    }
    connect(m_record, &QPushButton::clicked, this, &TuneWindow::recordClicked);
}

// ---- load and unload --------------------------------------------------------------------

void TuneWindow::onLoad()
{
    // The tab last shown, when it is one.
    long tab = m_config.readNumber("Application", "PropTab", 0);
    // A stored tab outside the range falls back to the first tab.
    if (tab < 0 || tab >= kTuneTabCount)
        tab = 0;
    {
        // The guard keeps tabChanged from running for this switch, so the tab is loaded once,
        // below, and PropTab is not written back.
        UpdatingControls guard(m_state);
        m_tabs->setCurrentIndex(static_cast<int>(tab));
    }
    // The model loads first, then the widgets show what it loaded.
    m_model->showTab(static_cast<TuneTab>(tab));
    showTab(static_cast<TuneTab>(tab));
    showCapture();
    // The observer is registered after the first show and removed again in onUnload.
    m_captureControl.addObserver(this);
}

void TuneWindow::onUnload()
{
    m_captureControl.removeObserver(this);
}

// ---- TuneHost ---------------------------------------------------------------------------

void TuneWindow::pauseSeconds(double seconds)
{
    m_frame.pauseSeconds(seconds);
}

void TuneWindow::setBusy(bool busy)
{
    if (busy) {
        // A counter lets busy periods nest: only the first call sets the wait cursor and disables
        // the tab strip, and only the matching last call restores them. A release at zero does
        // nothing.
        if (m_busy++ == 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_tabs->tabBar()->setEnabled(false);
        }
    } else if (m_busy > 0 && --m_busy == 0) {
        QApplication::restoreOverrideCursor();
        m_tabs->tabBar()->setEnabled(true);
    }
}

// Nothing in this window responds to rate or mode changes.
void TuneWindow::ratesWritten() {}

void TuneWindow::modeWritten() {}

// ---- showing ----------------------------------------------------------------------------

void TuneWindow::paintRow(Setting s)
{
    const SettingsModel& m = m_model->settings();
    const SettingState& st = m.state(s);
    const SettingRow& row = settingRow(s);
    RowWidgets& w = m_rows[s];
    const char* colour = nullptr;
    switch (st.paint) {
    case Paint::Changed: colour = kBlue; break;
    case Paint::ReadFailed: colour = kRed; break;
    case Paint::Normal: colour = m.greyed(s) ? kGrey : nullptr; break;
    }
    // Option groups, the offsets and the mag limits show a failed read on their caption.
    const bool onCaption = row.control == Control::Options || s == Setting::MagX || s == Setting::MagY ||
                           s == Setting::MagZ || s == Setting::MagHighAlarm || s == Setting::MagHighWarn ||
                           s == Setting::MagLowWarn || s == Setting::MagLowAlarm;
    // For rows that show a failed read on their caption, the edit keeps its default colour and the
    // label turns red; other rows colour the edit and leave the label alone.
    if (w.edit) {
        w.edit->setStyleSheet(colourStyle(st.paint == Paint::ReadFailed && onCaption ? nullptr : colour));
        if (w.label)
            w.label->setStyleSheet(colourStyle(st.paint == Paint::ReadFailed && onCaption ? kRed : nullptr));
    }
    // Checks and groups fall back to dark-blue captions when no state colour applies.
    if (w.check)
        w.check->setStyleSheet(colourStyle(colour ? colour : kDarkBlue));
    if (w.group)
        w.group->setStyleSheet(QString("QGroupBox { %1 }").arg(colourStyle(colour ? colour : kDarkBlue)));
    if (w.combo) {
        w.combo->setStyleSheet(colourStyle(colour));
        // Combo labels turn red on any failed read.
        if (w.label)
            w.label->setStyleSheet(colourStyle(st.paint == Paint::ReadFailed ? kRed : nullptr));
    }
    // While greyed, the reset level's tooltip gains a note.
    if (s == Setting::ResetLevel && w.edit) {
        const QString tip = qtext(TextId::ResetLevelTip);
        w.edit->setToolTip(m.greyed(s) ? tip + " " + qtext(TextId::IrrelevantWhileL) : tip);
    }
}

void TuneWindow::showRow(Setting s)
{
    const SettingsModel& m = m_model->settings();
    const SettingState& st = m.state(s);
    RowWidgets& w = m_rows[s];
    // The guard makes the widget changes below come back as no edit.
    UpdatingControls guard(m_state);
    const QString value = QString::fromStdString(st.value);
    // The text is set only when it differs, so typing in progress keeps its cursor position.
    if (w.edit && w.edit->text() != value)
        w.edit->setText(value);
    if (w.check)
        w.check->setChecked(st.value == "1");
    if (w.first) {
        // A value that is neither "1" nor "0", such as an empty one, clears both radios.
        w.first->setChecked(st.value == "1");
        w.second->setChecked(st.value == "0");
    }
    if (w.combo)
        w.combo->setCurrentIndex(st.value.empty() ? -1 : static_cast<int>(leadingDouble(st.value)));
    if (w.slider) {
        switch (settingRow(s).slider) {
        case Slider::Fraction: w.slider->setValue(fractionSliderValue(st.value)); break;
        case Slider::Scale: w.slider->setValue(scaleSliderValue(st.value)); break;
        default: w.slider->setValue(integerSliderValue(st.value)); break;
        }
    }
    if (w.units)
        w.units->setText(QString::fromStdString(m.unitsText()));
    for (QWidget* part : w.parts)
        part->setVisible(st.visible);
    paintRow(s);
}

void TuneWindow::updateButtons(TuneTab tab)
{
    const bool dirty = m_model->settings().dirtyTab(tab);
    m_apply[index(tab)]->setEnabled(dirty);
    m_cancel[index(tab)]->setEnabled(dirty);
}

void TuneWindow::showTab(TuneTab tab)
{
    for (const SettingRow& row : tabRows(tab))
        showRow(row.setting);
    updateButtons(tab);
    // The Serial tab also refreshes the capture entries.
    if (tab == TuneTab::Serial)
        showCapture();
}

void TuneWindow::showCapture()
{
    UpdatingControls guard(m_state);
    const bool on = m_captureControl.isCapturing();
    const auto& entries = m_capture.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry shows Yes when its bit is set in the shared enabledTypes mask.
        const bool yes = (m_capture.enabledTypes & entries[i].bit) != 0;
        m_recYes[i]->setChecked(yes);
        m_recNo[i]->setChecked(!yes);
        // The shown text is remembered so that focus loss can tell whether the count was changed.
        m_recCountShown[i] = QString::number(entries[i].countLimit);
        m_recCount[i]->setText(m_recCountShown[i]);
        // EnableDisableRecordEntries: nothing to edit while capture runs.
        m_recYes[i]->setEnabled(!on);
        m_recNo[i]->setEnabled(!on);
        m_recCount[i]->setEnabled(!on);
        m_recCount[i]->setStyleSheet(on ? "background: #e0e0e0; color: #808080;" : "background: white;");
    }
    m_captureBox->setEnabled(true);
    m_record->setChecked(on);
    m_record->setText(qtext(on ? TextId::StopCapture : TextId::StartCapture));
}

// ---- handlers ---------------------------------------------------------------------------

void TuneWindow::edited(Setting s)
{
    // Changes made by the code itself are ignored.
    if (m_state.updatingControls)
        return;
    m_frame.closeNotice();
    SettingsModel& m = m_model->settings();
    RowWidgets& w = m_rows[s];
    std::string value;
    if (w.edit)
        value = w.edit->text().toStdString();
    else if (w.check)
        value = w.check->isChecked() ? "1" : "0";
    else if (w.first)
        value = w.first->isChecked() ? "1" : w.second->isChecked() ? "0" : "";
    else if (w.combo) {
        // Picking a different gain position asks first; on No, the combo is put back from the
        // model and nothing is edited.
        if (s == Setting::GainList && w.combo->currentIndex() != static_cast<int>(leadingDouble(m.value(s))) &&
            !m_model->confirmGainChange()) {
            showRow(s);  // No keeps the old gain
            return;
        }
        value = w.combo->currentIndex() < 0 ? "" : std::to_string(w.combo->currentIndex());
    }
    m.edit(s, value);
    paintRow(s);
    if (w.slider) {
        // The slider follows the text under the guard so that moving it does not come back as a
        // slider move.
        UpdatingControls guard(m_state);
        switch (settingRow(s).slider) {
        case Slider::Fraction: w.slider->setValue(fractionSliderValue(value)); break;
        case Slider::Scale: w.slider->setValue(scaleSliderValue(value)); break;
        default: w.slider->setValue(integerSliderValue(value)); break;
        }
    }
    // An L factor change alters how the S factor and the reset level are painted.
    if (s == Setting::LFactor) {
        paintRow(Setting::SFactor);
        paintRow(Setting::ResetLevel);
    }
    updateButtons(settingRow(s).tab);
}

void TuneWindow::sliderMoved(Setting s)
{
    if (m_state.updatingControls)
        return;
    RowWidgets& w = m_rows[s];
    QString text;
    switch (settingRow(s).slider) {
    case Slider::Fraction: text = QString::fromStdString(fractionSliderText(w.slider->value())); break;
    case Slider::Scale: text = QString::fromStdString(scaleSliderText(w.slider->value())); break;
    default: text = QString::number(w.slider->value()); break;
    }
    w.edit->setText(text);  // edited() follows through textChanged
}

void TuneWindow::escape(Setting s)
{
    // Escape reverts this one row only, not the whole tab.
    m_model->settings().revert(s);
    showRow(s);
    if (s == Setting::LFactor) {
        paintRow(Setting::SFactor);
        paintRow(Setting::ResetLevel);
    }
    updateButtons(settingRow(s).tab);
}

void TuneWindow::enter(Setting s)
{
    const TuneTab tab = settingRow(s).tab;
    // Enter applies the whole tab, then moves focus on.
    apply(tab);
    focusNextChild();
}

void TuneWindow::apply(TuneTab tab)
{
    // Ignored while busy, for example during a baud change.
    if (m_busy)
        return;
    m_frame.closeNotice();
    // The edited box's LostFocus runs first.
    setFocus();
    const ApplyOutcome out = m_model->apply(tab);
    showTab(tab);
    // The first refused text setting gets focus with its text selected.
    if (out.focus) {
        RowWidgets& w = m_rows[*out.focus];
        if (w.edit) {
            w.edit->setFocus();
            w.edit->selectAll();
        }
    }
}

void TuneWindow::cancel(TuneTab tab)
{
    m_frame.closeNotice();
    m_model->cancel(tab);
    showTab(tab);
}

void TuneWindow::tabChanged(int index)
{
    // A tab switch made by the code itself is skipped.
    if (m_state.updatingControls || index < 0)
        return;
    // Stored so that onLoad opens this tab next time.
    m_config.write("Application", "PropTab", std::to_string(index));
    const auto tab = static_cast<TuneTab>(index);
    setBusy(true);
    m_model->showTab(tab);
    setBusy(false);
    showTab(tab);
    // Apply of the shown tab becomes the default button.
    m_apply[static_cast<std::size_t>(index)]->setDefault(true);
}

void TuneWindow::autoZero()
{
    m_frame.closeNotice();
    // The offset edits and the Auto Zero controls stay disabled while the attitude is measured.
    const QList<QWidget*> parts{m_rows[Setting::PitchOffset].edit, m_rows[Setting::RollOffset].edit, m_zeroPitch,
                                m_zeroRoll, m_autoZero, m_revert};
    for (QWidget* w : parts)
        w->setEnabled(false);
    m_autoZeroWait->setVisible(true);
    setBusy(true);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // the note shows before the wait
    // The model reports its own failures; the Tilt tab is shown again either way.
    m_model->autoZero(m_zeroPitch->isChecked(), m_zeroRoll->isChecked());
    setBusy(false);
    m_autoZeroWait->setVisible(false);
    for (QWidget* w : parts)
        w->setEnabled(true);
    showTab(TuneTab::Tilt);
}

void TuneWindow::revertOffsets()
{
    m_frame.closeNotice();
    m_model->revertOffsets(m_zeroPitch->isChecked(), m_zeroRoll->isChecked());
    showTab(TuneTab::Tilt);
}

void TuneWindow::captureChoice(std::size_t row, bool yes)
{
    if (m_state.updatingControls)
        return;
    CaptureSpec& e = m_capture.entries()[row];
    // The entry's bit is set or cleared, the entry is saved to the config, and the controller is
    // told.
    if (yes)
        m_capture.enabledTypes |= e.bit;
    else
        m_capture.enabledTypes &= ~e.bit;
    m_capture.writeEntry(m_config, row);
    m_captureControl.entriesChanged();
}

bool TuneWindow::captureCount(std::size_t row)
{
    const std::string text = trimmed(m_recCount[row]->text().toStdString());
    const auto count = scaledRaw(text, 1);
    CaptureSpec& e = m_capture.entries()[row];
    // Counts from 0 to 100000 are accepted; anything else warns and puts back the last accepted
    // text.
    if (text.empty() || !count || *count < 0 || *count > 100000) {
        m_messages.report(TextId::ValueRequired, e.name + ": (0 <= x <= 100000)", ReportKind::Warning);
        UpdatingControls guard(m_state);
        m_recCount[row]->setText(m_recCountShown[row]);
        return false;
    }
    e.countLimit = static_cast<long>(*count);
    m_recCountShown[row] = QString::number(e.countLimit);
    // Entering a count also turns recording on for that type and checks its Yes button.
    m_capture.enabledTypes |= e.bit;
    m_capture.writeEntry(m_config, row);
    {
        UpdatingControls guard(m_state);
        m_recYes[row]->setChecked(true);
    }
    m_captureControl.entriesChanged();
    return true;
}

void TuneWindow::recordClicked(bool down)
{
    if (m_state.updatingControls)
        return;
    if (down)
        m_captureControl.startCapture();  // says why when it cannot
    else
        m_captureControl.stopCapture();
    // The button is resynchronised from the controller, so a start that failed leaves it
    // unchecked.
    showCapture();
}

void TuneWindow::captureStateChanged(bool)
{
    showCapture();
}

void TuneWindow::captureEntriesChanged()
{
    showCapture();
}

QString TuneWindow::chooseFile(bool save, const QString& proposed)
{
    // When m_chooseFile is set, it replaces the file dialogs.
    if (m_chooseFile)
        return m_chooseFile(save, proposed);
    const QString filter = qtext(TextId::SettingsFileFilter);
    if (save)
        return HiddenWindow::chooseSaveFile(this, qtext(TextId::SaveSettingsCaption), QDir::homePath(), proposed, filter);
    return QFileDialog::getOpenFileName(this, qtext(TextId::LoadSettingsCaption), QDir::homePath(), filter);
}

void TuneWindow::saveSettings()
{
    m_frame.closeNotice();
    const QString path = chooseFile(true, QString::fromStdString(m_transfer->proposedName()));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    setBusy(true);
    const tarsel::settings::SettingsFile file = m_transfer->readCompass();
    setBusy(false);
    const std::string text = tarsel::settings::format(file);
    // If the text cannot be written, the reason is reported and no summary follows.
    if (const std::string why = tarsel::settings::saveText(path.toStdString(), text); !why.empty()) {
        m_messages.report(TextId::SettingsFileUnwritable, path.toStdString() + "\n" + why, ReportKind::Warning);
        return;
    }
    std::string notRead;
    // Each row read without a value is listed by its parameter name with the reason.
    for (const tarsel::settings::Row& row : file.rows)
        if (!row.value)
            notRead += std::string("\n  ") + tarsel::kKvxIds[static_cast<std::size_t>(row.id)].name + ":  " + row.why;
    std::string message = m_messages.text(TextId::SettingsSaved) + "\n" + path.toStdString();
    if (!notRead.empty())
        message += "\n\n" + m_messages.text(TextId::SettingsNotRead) + notRead;
    // The summary is quiet information when every row was read, and a quiet warning otherwise.
    m_messages.report(TextId::None, message, notRead.empty() ? ReportKind::InfoQuiet : ReportKind::WarningQuiet);
}

void TuneWindow::loadSettings()
{
    m_frame.closeNotice();
    const QString path = chooseFile(false, QString());
    if (path.isEmpty())
        return;
    // The whole file is read as bytes into one string.
    std::ifstream in(std::filesystem::path(path.toStdString()), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be read is reported with the system error text.
    if (!in) {
        m_messages.report(TextId::SettingsFileUnreadable, path.toStdString() + "\n" + std::strerror(errno),
                          ReportKind::Warning);
        return;
    }
    setBusy(true);
    const SettingsTransfer::Preview preview = m_transfer->prepare(text.str());
    setBusy(false);
    if (!preview.parsed.ok()) {
        m_messages.report(TextId::SettingsFileUnreadable, path.toStdString() + "\n" + preview.parsed.error,
                          ReportKind::Warning);
        return;
    }
    if (!preview.readError.empty()) {
        m_messages.report(TextId::RestoreReadFailed, "Error:  " + preview.readError, ReportKind::Warning);
        return;
    }
    const std::string question = m_transfer->previewText(preview);
    // When nothing differs, the preview is shown as information and no question is asked.
    if (preview.plan.writes.empty()) {
        m_messages.report(TextId::None, question, ReportKind::InfoQuiet);
        return;
    }
    if (m_messages.ask(question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    setBusy(true);
    const SettingsTransfer::Outcome outcome = m_transfer->write(preview.plan);
    // What the program knows of the unit (mode, units, rates) is read afresh.
    const int unit = m_state.currentUnit;
    // After writing, the unit is identified again and command states refresh, because the file may
    // have changed mode, units or rates.
    m_link->identify(unit);
    m_link->host().refreshCommandStates();
    ratesWritten();
    setBusy(false);
    std::string report = m_messages.text(TextId::RestoreDone) + " " + std::to_string(outcome.written);
    if (!outcome.failed.empty()) {
        report += "\n\n" + m_messages.text(TextId::RestoreFailed);
        for (const auto& r : outcome.failed)
            report += "\n  " + r.name + ":  " + r.reason;
    }
    m_messages.report(TextId::None, report, outcome.failed.empty() ? ReportKind::InfoQuiet : ReportKind::Warning);
    // The current tab is loaded again from the compass so that it shows the restored values.
    const auto tab = static_cast<TuneTab>(m_tabs->currentIndex());
    m_model->showTab(tab);
    showTab(tab);
}

// ---- keys -------------------------------------------------------------------------------

bool TuneWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // A changed count that fails the check gets focus back on a later event-loop turn, since
        // focus is still moving during FocusOut.
        for (std::size_t i = 0; i < m_recCount.size(); ++i)
            if (watched == m_recCount[i] && m_recCount[i]->text() != m_recCountShown[i] && !captureCount(i)) {
                QMetaObject::invokeMethod(m_recCount[i], [e = m_recCount[i]] { e->setFocus(); e->selectAll(); },
                                          Qt::QueuedConnection);
            }
        for (auto& [setting, w] : m_rows) {
            // LostFocus: the S factor and the scale show their format again.
            if (w.edit && watched == w.edit && !m_state.updatingControls) {
                const SettingRow& row = settingRow(setting);
                const std::string v = w.edit->text().toStdString();
                // On focus loss fraction texts show four decimals and scale texts three, so "0.5"
                // becomes "0.5000" and a scale of "1" becomes "1.000"; the fraction "0.99998" is
                // kept as typed. Setting the text reaches edited through textChanged.
                if ((row.conversion == Conversion::Fraction || row.conversion == Conversion::Scale) && isNumeric(v)) {
                    const double number = leadingDouble(v);
                    const std::string formatted =
                        row.conversion == Conversion::Fraction ? (v == "0.99998" ? v : formatFixed(number, 4)) : formatFixed(number, 3);
                    if (formatted != v)
                        w.edit->setText(QString::fromStdString(formatted));
                }
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool isEscape = key->key() == Qt::Key_Escape;
        // Enter in a count box moves focus on, which runs the focus-loss check.
        for (std::size_t i = 0; i < m_recCount.size(); ++i)
            if (watched == m_recCount[i] && isEnter) {
                focusNextChild();
                return true;
            }
        for (auto& [setting, w] : m_rows) {
            const bool mine = watched == w.edit || watched == w.check || watched == w.first || watched == w.second ||
                              watched == w.combo || watched == w.slider;
            if (!mine)
                continue;
            // Escape reverts the row for edits, combos and sliders; on checks and radios it passes
            // on.
            if (isEscape && (w.edit || w.combo || w.slider)) {
                escape(setting);
                return true;
            }
            if (isEnter) {
                // Enter on a slider first copies its position into the box, then applies the tab.
                if (w.slider && watched == w.slider)
                    sliderMoved(setting);
                enter(setting);
                return true;
            }
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

// ---- builder ----------------------------------------------------------------------------

ChildWindow* buildTuneWindow(const WindowServices& services)
{
    return new TuneWindow(services);
}

}  // namespace vantor

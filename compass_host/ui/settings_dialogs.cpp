/*
 * Qt views for four model runs: the settings fields shared by Initializations and Start-Up
 * Defaults, Compass Compensation, and the WMM declination form. Each view forwards user actions to
 * its run or form, then redraws every widget from it in refresh. The runs call back through
 * onChanged and close their dialog through onEnded or onClosed. The dialogs override accept and
 * reject, so Ok, Cancel and Escape go to the run, which decides when the window closes. Field
 * values are checked on each edit and when focus leaves a field, and a refused field takes the
 * focus back.
 */
#include "ui/settings_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace orbisk {

namespace {

// Focus that leaves a field because the user moved it, not because a
// message box or another window came up.
bool userMovedFocus(QEvent* event)
{
    // Only focus-out events count; every other event gives false.
    if (event->type() != QEvent::FocusOut)
        return false;
    switch (static_cast<QFocusEvent*>(event)->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    // Reasons not listed here, such as a window becoming active or a popup opening, give false.
    // That way a message box coming up is not taken as the user leaving the field.
    case Qt::OtherFocusReason: return true;
    default: return false;
    }
}

void setTextKeepingCursor(QLineEdit* edit, const std::string& text)
{
    const QString t = QString::fromStdString(text);
    // setText moves the cursor to the end, so it is skipped when the text already matches. refresh
    // runs after every keystroke and would otherwise make the cursor jump while the user types.
    if (edit->text() != t)
        edit->setText(t);
}

// The field takes the focus back with all its text selected, once the
// message box that refused it has gone.
void takeFocusBack(QLineEdit* edit)
{
    // The zero-delay shot runs from the event loop after the current handler returns. Because the
    // field is the context object, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}

QPushButton* addOkCancel(QDialog* dialog, QVBoxLayout* layout, QPushButton** ok)
{
    // Ok is the default button, so pressing Enter presses it.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    *ok = box->button(QDialogButtonBox::Ok);
    (*ok)->setDefault(true);
    // accept and reject are virtual, so Ok and Cancel reach the dialogs' overrides rather than
    // QDialog's own, which would close the window at once.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    // The Ok button is handed back through the out-parameter and the Cancel button as the return
    // value.
    return box->button(QDialogButtonBox::Cancel);
}

}  // namespace

// ---- the shared fields

SettingsFields::SettingsFields(SettingsForm& form, QWidget* parent)
    : QWidget(parent), m_form(form), m_east(new QRadioButton("E", this)), m_west(new QRadioButton("W", this)),
      m_eastWest(new QButtonGroup(this))
{
    // The three arrays are indexed by row. units[0] is never shown, because the first row puts the
    // E/W buttons in the unit column.
    const char* labels[] = {"Magnetic declination", "Azimuth offset", "Roll offset", "Pitch offset",
                            "Orientation rate"};
    const char* units[] = {"deg", "deg", "deg", "deg", "Hz"};
    const char* names[] = {"declination", "azimuth", "roll", "pitch", "rate"};
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(labels[i], this), row, 0);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(names[i]);
        // Each row holds a label in column 0, the edit in column 1, the unit or the E/W pair in
        // column 2 and a "Load" box in column 3. Object names such as "rate" and "rateLoad" let
        // the widgets be found by name.
        edit->setMaxLength(8);
        edit->setMaximumWidth(90);
        // The filter routes each edit's focus-out events to eventFilter below.
        edit->installEventFilter(this);
        m_edits[i] = edit;
        grid->addWidget(edit, row, 1);
        if (i == 0) {
            auto* ew = new QHBoxLayout;
            ew->addWidget(m_east);
            ew->addWidget(m_west);
            grid->addLayout(ew, row, 2);
        } else {
            grid->addWidget(new QLabel(units[i], this), row, 2);
        }
        auto* load = new QCheckBox("Load", this);
        load->setObjectName(QString(names[i]) + "Load");
        m_loads[i] = load;
        grid->addWidget(load, row, 3);
    }
    m_eastWest->addButton(m_east);
    m_eastWest->addButton(m_west);
    // The final refresh fills the edits, boxes and E/W buttons from the form's current values.
    wire();
    refresh();
}

void SettingsFields::wire()
{
    for (Field f : kAllFields) {
        // textEdited fires only when the user types, not on the setText in refresh, so redrawing
        // never feeds back into the form.
        connect(edit(f), &QLineEdit::textEdited, this, [this, f](const QString& text) { edited(f, text); });
        connect(load(f), &QCheckBox::clicked, this, [this, f](bool checked) {
            // The form may change other fields when a Load box changes, so every widget is
            // redrawn.
            m_form.loadClicked(f, checked);
            refresh();
        });
    }
    connect(m_east, &QRadioButton::clicked, this, [this] {
        m_form.eastClicked();
        refresh();
    });
    connect(m_west, &QRadioButton::clicked, this, [this] {
        m_form.westClicked();
        refresh();
    });
}

void SettingsFields::edited(Field field, const QString& text)
{
    // refresh runs before the refocus so the field shows the form's text. A refused value sends
    // the focus back to that field.
    const bool good = m_form.edited(field, text.toStdString());
    refresh();
    if (!good)
        takeFocusBack(edit(field));
}

bool SettingsFields::eventFilter(QObject* watched, QEvent* event)
{
    // Every event still goes on to the base filter; a user focus-out on one of the edits is
    // reported to the form first.
    if (userMovedFocus(event))
        for (Field f : kAllFields)
            if (watched == edit(f)) {
                m_form.focusLeft(f);
                refresh();
            }
    return QWidget::eventFilter(watched, event);
}

void SettingsFields::refresh()
{
    for (Field f : kAllFields) {
        setTextKeepingCursor(edit(f), m_form.text(f));
        load(f)->setChecked(m_form.load(f));
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is turned
    // off while both buttons are set. This lets the form show neither E nor W.
    m_eastWest->setExclusive(false);
    m_east->setChecked(m_form.eastWest() == SettingsForm::East::East);
    m_west->setChecked(m_form.eastWest() == SettingsForm::East::West);
    m_eastWest->setExclusive(true);
}

std::optional<Field> SettingsFields::focusedField() const
{
    // Returns the first edit that has keyboard focus, or nullopt when focus is elsewhere, such as
    // on the Ok button.
    for (Field f : kAllFields)
        if (edit(f)->hasFocus())
            return f;
    return std::nullopt;
}

void SettingsFields::focusField(Field field)
{
    // Focuses the field with all its text selected, as takeFocusBack does, so typing replaces the
    // old value.
    edit(field)->setFocus(Qt::OtherFocusReason);
    edit(field)->selectAll();
}

// ---- "Initializations"

InitialValuesDialog::InitialValuesDialog(CompassHost& host, const InitialValues& values, QWidget* parent)
    : QDialog(parent), m_run(host, values), m_sending(new QLabel(this))
{
    setObjectName("initialValuesDialog");
    suite_help::setContextId(this, suite_help::topic::orbisk::kInitializations);
    setWindowTitle("Initializations");
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel("Check \"Load\" beside each value to send to the module.", this);
    layout->addWidget(hint);
    m_fields = new SettingsFields(m_run.form(), this);
    layout->addWidget(m_fields);
    layout->addWidget(m_sending);
    addOkCancel(this, layout, &m_ok);
    // While the run waits on the module, onChanged redraws the fields and names the group being
    // sent.
    m_run.onChanged = [this] {
        m_fields->refresh();
        m_sending->setText(QString("Waiting for the module to acknowledge the %1...")
                               .arg(QString::fromStdString(m_run.sendingGroup())));
    };
    // Only the run ends this dialog, and the result depends on whether the run accepted.
    m_run.onEnded = [this] { QDialog::done(m_run.accepted() ? Accepted : Rejected); };
}

void InitialValuesDialog::accept()
{
    Field focusTo{};
    // Ok does not close the dialog. The run first checks the focused field; on a refusal, focus
    // moves to the field the run names in focusTo. Otherwise the fields are redrawn, and closing
    // waits for onEnded.
    if (m_run.ok(m_fields->focusedField(), focusTo) == SettingsForm::OkCheck::Refused)
        m_fields->focusField(focusTo);
    else
        m_fields->refresh();
}

// Cancel and Escape only ask the run to cancel; the window stays open until the run's onEnded
// closes it.
void InitialValuesDialog::reject() { m_run.cancel(); }

// ---- "Start-Up Defaults"

StartupDefaultsDialog::StartupDefaultsDialog(CompassHost& host, QWidget* parent)
    : QDialog(parent), m_run(host), m_state(new QLabel(this))
{
    setObjectName("startupDefaultsDialog");
    suite_help::setContextId(this, suite_help::topic::orbisk::kStartupDefaults);
    setWindowTitle("Start-Up Defaults");
    auto* layout = new QVBoxLayout(this);
    m_fields = new SettingsFields(m_run.form(), this);
    layout->addWidget(m_fields);
    layout->addWidget(m_state);
    auto* note = new QLabel(kFlashNote, this);
    note->setWordWrap(true);
    note->setFrameShape(QFrame::StyledPanel);
    note->setMargin(6);
    layout->addWidget(note);
    addOkCancel(this, layout, &m_ok);
    m_run.onChanged = [this] { refresh(); };
    m_run.onEnded = [this] { QDialog::done(m_run.accepted() ? Accepted : Rejected); };
    setMinimumWidth(420);
    refresh();
}

int StartupDefaultsDialog::exec()
{
    // The run starts from the dialog's own event loop, after exec has shown the window, so even an
    // early end through onEnded finds a running exec to finish.
    QTimer::singleShot(0, this, [this] {
        m_run.start();
        refresh();
    });
    return QDialog::exec();
}

void StartupDefaultsDialog::refresh()
{
    m_fields->refresh();
    switch (m_run.state()) {
    case StartupDefaultsRun::State::Reading: m_state->setText("Reading the values in the module's flash..."); break;
    case StartupDefaultsRun::State::Writing: m_state->setText("Writing to the module's flash..."); break;
    default: m_state->setText("Values the module loads at power-up."); break;
    }
    // Ok is enabled only while the run is Idle, so it cannot be pressed while the flash is being
    // read or written.
    m_ok->setEnabled(m_run.state() == StartupDefaultsRun::State::Idle);
}

void StartupDefaultsDialog::accept()
{
    Field focusTo{};
    // After the check, the run may have ended and closed the dialog through onEnded; no redraw is
    // done in the Ended state.
    if (m_run.ok(m_fields->focusedField(), focusTo) == SettingsForm::OkCheck::Refused)
        m_fields->focusField(focusTo);
    else if (m_run.state() != StartupDefaultsRun::State::Ended)
        refresh();
}

void StartupDefaultsDialog::reject() { m_run.cancel(); }

// ---- "Compass Compensation"

CompensationDialog::CompensationDialog(CompassHost& host, QWidget* parent)
    : QDialog(parent), m_run(host), m_computation(new QProgressBar(this)), m_result(new QLabel(this)),
      m_button(new QPushButton(this))
{
    setObjectName("compensationDialog");
    suite_help::setContextId(this, suite_help::topic::orbisk::kCompensation);
    setWindowTitle("Compass Compensation");
    // The rose: points on a 5 × 5 grid, each bin's bar between its two points.
    // Bin 0 lies between N and NW, and the bins go on counter-clockwise.
    struct Place {
        int row, column;
    };
    const char* points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // The grid cells run clockwise from N at the top middle. Together with binPlaces, bin 0 at
    // (0,1) sits between NW (0,0) and N (0,2), and bin 1 at (1,0) sits between NW and W (2,0).
    const Place pointPlaces[] = {{0, 2}, {0, 4}, {2, 4}, {4, 4}, {4, 2}, {4, 0}, {2, 0}, {0, 0}};
    const Place binPlaces[] = {{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}};
    auto* rose = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(points[i], this);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        rose->addWidget(label, pointPlaces[i].row, pointPlaces[i].column);
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QString("bin%1").arg(i));
        bar->setRange(0, CompensationRun::kBinMaximum);
        bar->setFormat("%v / %m");
        // Bins in the left or right column (1, 2, 5 and 6) stand upright; bins 0, 3, 4 and 7 lie
        // flat in the top and bottom rows.
        const bool vertical = binPlaces[i].column == 0 || binPlaces[i].column == 4;
        if (vertical) {
            // A vertical bar shows no text of its own: its count stands beside it.
            bar->setOrientation(Qt::Vertical);
            bar->setTextVisible(false);
            bar->setMinimumHeight(90);
            bar->setFixedWidth(22);
            auto* count = new QLabel("0", this);
            count->setObjectName(QString("bin%1Count").arg(i));
            connect(bar, &QProgressBar::valueChanged, count, [count](int v) { count->setText(QString::number(v)); });
            auto* cell = new QHBoxLayout;
            // The count goes on the side of the bar facing the middle: left of a right-column bar
            // and right of a left-column bar.
            if (binPlaces[i].column == 4)
                cell->addWidget(count);
            cell->addWidget(bar);
            if (binPlaces[i].column == 0)
                cell->addWidget(count);
            rose->addLayout(cell, binPlaces[i].row, binPlaces[i].column, Qt::AlignCenter);
        } else {
            bar->setMinimumWidth(130);
            rose->addWidget(bar, binPlaces[i].row, binPlaces[i].column, Qt::AlignCenter);
        }
        m_bins[static_cast<std::size_t>(i)] = bar;
    }
    auto* turn = new QLabel("Turn the vehicle slowly\nthrough every heading\nuntil each bin is full.", this);
    turn->setAlignment(Qt::AlignCenter);
    // The hint is disabled only so that it is drawn greyed out.
    turn->setEnabled(false);
    // The hint spans the middle 3 × 3 cells. Stretching rows and columns 1 and 3 pushes the points
    // and bars out to the edges.
    rose->addWidget(turn, 1, 1, 3, 3, Qt::AlignCenter);
    rose->setRowStretch(1, 1);
    rose->setRowStretch(3, 1);
    rose->setColumnStretch(1, 1);
    rose->setColumnStretch(3, 1);
    auto* collection = new QGroupBox("Data Collection", this);
    collection->setLayout(rose);
    m_computation->setRange(0, CompensationRun::kComputationMaximum);
    auto* computation = new QGroupBox("Computation", this);
    (new QVBoxLayout(computation))->addWidget(m_computation);
    auto* result = new QGroupBox("Result", this);
    (new QVBoxLayout(result))->addWidget(m_result);
    m_result->setObjectName("result");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(collection);
    layout->addWidget(computation);
    layout->addWidget(result);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    m_button->setDefault(true);
    m_button->setMinimumWidth(100);
    setMinimumSize(440, 520);
    // The button's text comes from the run. A click, like Escape through reject, only asks the run
    // to close; onClosed then ends the dialog as Accepted.
    connect(m_button, &QPushButton::clicked, this, [this] { m_run.close(); });
    m_run.onChanged = [this] { refresh(); };
    m_run.onClosed = [this] { QDialog::done(Accepted); };
    refresh();
}

int CompensationDialog::exec()
{
    // As in Start-Up Defaults, the run starts once exec's event loop is running.
    QTimer::singleShot(0, this, [this] { m_run.start(); });
    return QDialog::exec();
}

void CompensationDialog::refresh()
{
    // Only bars whose value differs from the run's count are set.
    for (std::size_t i = 0; i < m_bins.size(); ++i)
        if (m_bins[i]->value() != m_run.bins()[i])
            m_bins[i]->setValue(m_run.bins()[i]);
    if (m_computation->value() != m_run.computation())
        m_computation->setValue(m_run.computation());
    m_result->setText(QString::fromStdString(m_run.resultText()));
    m_button->setText(QString::fromStdString(m_run.buttonText()));
}

void CompensationDialog::reject() { m_run.close(); }

// ---- "Magnetic Declination (WMM)"

WmmDialog::WmmDialog(CompassHost& host, std::shared_ptr<const wmm::MagneticModel> model, QWidget* parent)
    : QDialog(parent), m_run(host, std::move(model)), m_lat(new QLineEdit(this)), m_lon(new QLineEdit(this)),
      m_day(new QLineEdit(this)), m_year(new QLineEdit(this)), m_alt(new QLineEdit(this)),
      m_month(new QComboBox(this)), m_north(new QRadioButton("N", this)), m_south(new QRadioButton("S", this)),
      m_east(new QRadioButton("E", this)), m_west(new QRadioButton("W", this)),
      m_submit(new QPushButton("Submit", this)), m_cancel(new QPushButton("Cancel", this)), m_own(new QLabel(this)),
      m_waiting(new QLabel(this))
{
    setObjectName("wmmDialog");
    suite_help::setContextId(this, suite_help::topic::orbisk::kWmm);
    setWindowTitle("Magnetic Declination (WMM)");
    for (QLineEdit* e : {m_lat, m_lon})
        e->setMaxLength(12);
    m_day->setMaxLength(2);
    m_year->setMaxLength(2);
    m_alt->setMaxLength(8);
    for (QLineEdit* e : {m_day, m_year})
        e->setMaximumWidth(40);
    m_alt->setMaximumWidth(100);
    // Item i holds month i+1 as its data, and refresh selects month() - 1, so the run numbers
    // months from 1 to 12.
    for (int i = 0; i < 12; ++i)
        m_month->addItem(WmmRun::kMonths[i], i + 1);
    m_lat->setObjectName("latitude");
    m_lon->setObjectName("longitude");
    m_alt->setObjectName("altitude");
    m_day->setObjectName("day");
    m_year->setObjectName("year");
    // The filter is installed on these five edits only, which is why eventFilter can cast any
    // watched object to QLineEdit.
    for (QLineEdit* e : {m_lat, m_lon, m_day, m_year, m_alt})
        e->installEventFilter(this);

    auto* ns = new QButtonGroup(this);
    ns->addButton(m_north);
    ns->addButton(m_south);
    auto* ew = new QButtonGroup(this);
    ew->addButton(m_east);
    ew->addButton(m_west);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel("Latitude", this), 0, 0);
    form->addWidget(m_lat, 0, 1);
    form->addWidget(m_north, 0, 2);
    form->addWidget(m_south, 0, 3);
    form->addWidget(new QLabel("Longitude", this), 1, 0);
    form->addWidget(m_lon, 1, 1);
    form->addWidget(m_east, 1, 2);
    form->addWidget(m_west, 1, 3);
    auto* hint = new QLabel("Degrees and decimal degrees, please", this);
    hint->setStyleSheet("color: palette(mid)");
    form->addWidget(hint, 2, 1, 1, 3);
    auto* date = new QHBoxLayout;
    date->addWidget(m_month);
    date->addWidget(m_day);
    // The year field takes two characters, shown after a fixed "20 " label.
    date->addWidget(new QLabel("20 ", this));
    date->addWidget(m_year);
    date->addStretch();
    form->addWidget(new QLabel("Date", this), 3, 0);
    form->addLayout(date, 3, 1, 1, 3);
    auto* altitude = new QHBoxLayout;
    altitude->addWidget(m_alt);
    altitude->addWidget(new QLabel("feet", this));
    form->addWidget(new QLabel("Altitude", this), 4, 0);
    form->addLayout(altitude, 4, 1, 1, 3);

    m_own->setObjectName("ownEvaluation");
    m_own->setWordWrap(true);
    m_own->setFrameShape(QFrame::StyledPanel);
    m_own->setMargin(6);
    m_own->setMinimumHeight(48);
    m_own->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_waiting, 1);
    buttons->addWidget(m_submit);
    buttons->addWidget(m_cancel);
    m_submit->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_own);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    wire();
    refresh();
}

void WmmDialog::wire()
{
    connect(m_lat, &QLineEdit::textEdited, this, [this](const QString& t) { m_run.latitudeEdited(t.toStdString()); });
    connect(m_lon, &QLineEdit::textEdited, this, [this](const QString& t) { m_run.longitudeEdited(t.toStdString()); });
    connect(m_alt, &QLineEdit::textEdited, this, [this](const QString& t) { m_run.altitudeEdited(t.toStdString()); });
    connect(m_day, &QLineEdit::textEdited, this, [this](const QString& t) { m_run.dayEdited(t.toStdString()); });
    connect(m_year, &QLineEdit::textEdited, this, [this](const QString& t) { m_run.yearEdited(t.toStdString()); });
    // activated fires only when the user picks a month; the zero-based index is passed on as a
    // month number starting at 1.
    connect(m_month, &QComboBox::activated, this, [this](int index) { m_run.monthChosen(index + 1); });
    connect(m_north, &QRadioButton::clicked, this, [this] { m_run.setNorth(true); });
    connect(m_south, &QRadioButton::clicked, this, [this] { m_run.setNorth(false); });
    connect(m_east, &QRadioButton::clicked, this, [this] { m_run.setEast(true); });
    connect(m_west, &QRadioButton::clicked, this, [this] { m_run.setEast(false); });
    connect(m_submit, &QPushButton::clicked, this, [this] {
        m_run.submit();
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, &WmmDialog::reject);
    m_run.onChanged = [this] { refresh(); };
    // Any end of the run closes the dialog as Accepted; cancelling goes through reject instead.
    m_run.onEnded = [this] { QDialog::done(Accepted); };
}

bool WmmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (userMovedFocus(event))
        fieldLeft(static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, event);
}

void WmmDialog::fieldLeft(QLineEdit* edit)
{
    bool good = true;
    // Only latitude, longitude and altitude can refuse a value; leaving day or year always counts
    // as good.
    if (edit == m_lat)
        good = m_run.latitudeLeft();
    else if (edit == m_lon)
        good = m_run.longitudeLeft();
    else if (edit == m_alt)
        good = m_run.altitudeLeft();
    else if (edit == m_day)
        m_run.dayLeft();
    else if (edit == m_year)
        m_run.yearLeft();
    refresh();
    if (!good)
        takeFocusBack(edit);
}

void WmmDialog::refresh()
{
    setTextKeepingCursor(m_lat, m_run.latitude());
    setTextKeepingCursor(m_lon, m_run.longitude());
    setTextKeepingCursor(m_alt, m_run.altitude());
    setTextKeepingCursor(m_day, m_run.day());
    setTextKeepingCursor(m_year, m_run.year());
    // Every widget is rewritten from the run, so a field the run corrected on leaving shows the
    // corrected text.
    m_month->setCurrentIndex(m_run.month() - 1);
    m_north->setChecked(m_run.north());
    m_south->setChecked(!m_run.north());
    m_east->setChecked(m_run.east());
    m_west->setChecked(!m_run.east());
    // Submit stays disabled while the run is waiting for the module, even when every value is
    // valid.
    m_submit->setEnabled(m_run.submitEnabled() && m_run.state() == WmmRun::State::Editing);
    m_own->setText(QString::fromStdString(m_run.ownEvaluation()));
    m_waiting->setText(m_run.state() == WmmRun::State::Awaiting ? "Waiting for the module..." : "");
}

void WmmDialog::reject()
{
    // The dialog closes only when the run agrees to cancel; otherwise it stays open.
    if (m_run.cancel())
        QDialog::done(Rejected);
}

}  // namespace orbisk

/*
 * Shows a strip chart with a Mode group, an Output group of labelled read-only boxes, Run/Stop,
 * the moves to the other views and a logo. A ChartModel holds the mode, the limits, the View
 * toggles and the points; takeLine passes each received line to it and copies the pass it returns
 * to the chart and boxes. After every change updateMenus rebuilds the View and Scale menus from
 * the model. startPlotting must run before lines arrive, since each point's time is measured from
 * it. Buttons and mode options only emit signals; the program decides what they do.
 */
#include "demo_ui/graph_view.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "instruments/strip_chart.h"

namespace demo_ui {

namespace {
// One colour per channel, indexed by channel number.
const std::array<QColor, demo_views::kChannels> kColours = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                                            QColor(0, 255, 255)};
}

GraphView::GraphView(DemoSession& session, const GraphSetup& setup, const demo_views::ChartMode& initial,
                     QWidget* parent)
    : ViewWindow(session, parent), m_model(initial)
{
    setWindowTitle(setup.caption);
    QWidget* area = centralWidget();

    m_chart = new instruments::StripChart(area);
    m_chart->setTimeCaption(tr("Time"));
    for (int c = 0; c < demo_views::kChannels; ++c)
        m_chart->setChannel(c, QString(), kColours[std::size_t(c)]);
    place(m_chart, {10, 10, 740, 650});

    auto* modeFrame = new QGroupBox(tr("Mode"), area);
    auto* modeLayout = new QVBoxLayout(modeFrame);
    for (int i = 0; i < setup.modes.size(); ++i) {
        auto* option = new QRadioButton(setup.modes[i], modeFrame);
        modeLayout->addWidget(option);
        m_modes.push_back(option);
        // i is captured by value, so each option reports its own index.
        connect(option, &QRadioButton::clicked, this, [this, i] { emit modeClicked(i); });
    }
    // The first option starts checked; selectedMode reports 0 anyway when none is.
    if (!m_modes.empty())
        m_modes.front()->setChecked(true);
    // The Mode frame grows with its options: 40 plus 30 each, so three modes give a height of 130
    // design units.
    place(modeFrame, {765, 10, 225, 40 + 30 * static_cast<int>(m_modes.size())});

    auto* output = new QGroupBox(tr("Output"), area);
    auto* grid = new QGridLayout(output);
    for (int c = 0; c < demo_views::kChannels; ++c) {
        m_labels[std::size_t(c)] = new QLabel(output);
        m_boxes[std::size_t(c)] = new QLineEdit(output);
        m_boxes[std::size_t(c)]->setReadOnly(true);
        m_boxes[std::size_t(c)]->setAlignment(Qt::AlignRight);
        // Each label sits above its box: channel c uses rows 2c and 2c+1, so channel 1 takes rows
        // 2 and 3.
        grid->addWidget(m_labels[std::size_t(c)], 2 * c, 0);
        grid->addWidget(m_boxes[std::size_t(c)], 2 * c + 1, 0);
    }
    place(output, {765, 150, 225, 260});

    // Run has no text yet; setRunning gives it Run or Stop and its colour.
    m_run = new QPushButton(area);
    m_toFirst = new QPushButton(setup.toFirst, area);
    m_toText = new QPushButton(setup.toText, area);
    place(m_run, {765, 425, 225, 50});
    place(m_toFirst, {765, 490, 225, 42});
    place(m_toText, {765, 540, 225, 42});
    place(MakeLogo(area), {765, 595, 225, 65});

    QMenuBar* bar = menuBar();
    QAction* exit = bar->addAction(tr("&Exit"));
    connect(exit, &QAction::triggered, this, [this] { m_session.end(); });
    QMenu* view = bar->addMenu(tr("&View"));
    for (int c = 0; c < demo_views::kChannels; ++c) {
        QAction* a = view->addAction(QString());
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, c] { toggleView(c); });
        m_viewActions[std::size_t(c)] = a;
    }
    QMenu* upper = bar->addMenu(tr("Scale (&Upper Limit)"));
    QMenu* lower = bar->addMenu(tr("Scale (&Lower Limit)"));
    m_upperMenuAction = upper->menuAction();
    // Eleven entries per limit menu to fill the fixed arrays; updateMenus hides those whose
    // caption is empty.
    for (int e = 0; e < 11; ++e) {
        QAction* u = upper->addAction(QString());
        QAction* l = lower->addAction(QString());
        u->setCheckable(true);
        l->setCheckable(true);
        connect(u, &QAction::triggered, this, [this, e] { chooseUpper(e); });
        connect(l, &QAction::triggered, this, [this, e] { chooseLower(e); });
        m_upperActions[std::size_t(e)] = u;
        m_lowerActions[std::size_t(e)] = l;
    }
    QAction* clear = bar->addAction(tr("&Clear"));
    connect(clear, &QAction::triggered, this, [this] { clearChart(); });
    QMenu* exportMenu = bar->addMenu(tr("E&xport"));
    connect(exportMenu->addAction(tr("Chart as &Picture (PNG)...")), &QAction::triggered, this,
            [this] { askExport(true); });
    connect(exportMenu->addAction(tr("Points as &CSV...")), &QAction::triggered, this, [this] { askExport(false); });
    QAction* about = bar->addAction(tr("A&bout"));
    connect(about, &QAction::triggered, this, &GraphView::aboutClicked);

    connect(m_run, &QPushButton::clicked, this, &GraphView::runClicked);
    connect(m_toFirst, &QPushButton::clicked, this, &GraphView::firstClicked);
    connect(m_toText, &QPushButton::clicked, this, &GraphView::textClicked);

    // applyMode sets labels, chart limits and menus; setRunning then sets the button text and
    // enabled states.
    applyMode(initial);
    setRunning(false);
}

// A program's own menus go between View and the Scale menus, because m_upperMenuAction is the
// upper Scale menu.
void GraphView::addMenuBeforeScale(QAction* menuOrAction) { menuBar()->insertAction(m_upperMenuAction, menuOrAction); }

void GraphView::applyMode(const demo_views::ChartMode& mode)
{
    m_model.setMode(mode);
    // A mode change drops the points drawn so far, since units and limits may differ.
    m_chart->clear();
    m_chart->setUnitsCaption(QString::fromStdString(mode.units));
    m_chart->setLimits(mode.lower, mode.upper);
    for (int c = 0; c < demo_views::kChannels; ++c) {
        const bool used = !mode.labels[std::size_t(c)].empty();
        m_labels[std::size_t(c)]->setText(QString::fromStdString(mode.labels[std::size_t(c)]));
        m_boxes[std::size_t(c)]->clear();
        // A box the mode does not use would only look like a missing value.
        m_boxes[std::size_t(c)]->setVisible(used);
        m_chart->setChannelName(c, QString::fromStdString(m_model.channelName(c)));
        // A channel is drawn only when the mode feeds it and the View menu has not hidden it.
        m_chart->setChannelVisible(c, mode.fed[std::size_t(c)] && m_model.shown(c));
    }
    updateMenus();
}

void GraphView::updateMenus()
{
    for (int c = 0; c < demo_views::kChannels; ++c) {
        const demo_views::ViewEntry& e = m_model.viewEntries()[std::size_t(c)];
        QAction* a = m_viewActions[std::size_t(c)];
        a->setText(QString::fromStdString(e.caption));
        a->setVisible(e.available);
        a->setEnabled(e.available);
        a->setChecked(e.checked);
    }
    auto fill = [](std::array<QAction*, 11>& actions, const demo_views::LimitMenu& menu) {
        for (int i = 0; i < 11; ++i) {
            QAction* a = actions[std::size_t(i)];
            const std::string& caption = menu.captions[std::size_t(i)];
            a->setText(QString::fromStdString(caption));
            a->setVisible(!caption.empty());
            a->setEnabled(!caption.empty());
            // At most one entry is checked; a checked value outside 0 to 10 leaves all unchecked.
            a->setChecked(i == menu.checked);
        }
    };
    fill(m_upperActions, m_model.upperMenu());
    fill(m_lowerActions, m_model.lowerMenu());
}

void GraphView::takeLine(const std::string& line)
{
    // Time since startPlotting in seconds: 2500 ms after the start gives 2.5.
    const double seconds = (QDateTime::currentMSecsSinceEpoch() - m_startMs) / 1000.0;
    const std::optional<demo_views::ChartModel::Pass> pass = m_model.takeLine(line, seconds);
    // The skip count is refreshed even when the line gives no point, so the status line counts
    // unusable lines as they come.
    setSkipped(m_model.skipped());
    if (!pass)
        return;
    for (int c = 0; c < demo_views::kChannels; ++c) {
        if (!pass->fed[std::size_t(c)])
            continue;
        m_chart->addPoint(c, pass->x, pass->values[std::size_t(c)]);
        // Visibility comes from the pass, which is how a View toggle made while running takes
        // effect.
        m_chart->setChannelVisible(c, pass->visible[std::size_t(c)]);
        m_boxes[std::size_t(c)]->setText(QString::fromStdString(pass->boxes[std::size_t(c)]));
    }
}

void GraphView::startPlotting()
{
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_chart->setStartTime(QDateTime::currentDateTime());
}

void GraphView::clearChart()
{
    m_model.clear();
    m_chart->clear();
}

void GraphView::clearForEntry()
{
    // clearChart leaves the boxes alone; this also empties them.
    clearChart();
    for (QLineEdit* box : m_boxes)
        box->clear();
}

void GraphView::toggleView(int channel)
{
    m_model.toggleView(channel);
    // The loop shows or hides the channel with its next line; stopped, at once.
    if (!m_running)
        m_chart->setChannelVisible(channel, m_model.mode().fed[std::size_t(channel)] && m_model.shown(channel));
    // Hiding a channel empties its box at once, running or not.
    if (!m_model.shown(channel))
        m_boxes[std::size_t(channel)]->clear();
    updateMenus();
}

void GraphView::chooseUpper(int entry)
{
    std::optional<std::string> other;
    // Only the Other entry asks for a number; other stays empty for every preset entry.
    if (entry == demo_views::LimitMenu::kOther)
        other = m_session.dialogs().askText("Upper Limit", "Enter a number for the Upper Limit of the Graph's Scale");
    // The chart's limit changes only when the model reports a change; the menus are refreshed
    // either way, so the check marks follow the model.
    if (m_model.chooseUpper(entry, other))
        m_chart->setUpperLimit(m_model.upper());
    updateMenus();
}

void GraphView::chooseLower(int entry)
{
    std::optional<std::string> other;
    if (entry == demo_views::LimitMenu::kOther)
        other = m_session.dialogs().askText("Lower Limit", "Enter a number for the Lower Limit of the Graph's Scale");
    if (m_model.chooseLower(entry, other))
        m_chart->setLowerLimit(m_model.lower());
    updateMenus();
}

// grab renders the chart as it is shown now, at its current size.
bool GraphView::exportPng(const QString& path) { return m_chart->grab().save(path, "PNG"); }

bool GraphView::exportCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::string text = m_model.csv();
    // Succeeds only when every byte is written and flushed; the file is truncated on opening, so a
    // failed write can leave part of the points.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
           file.flush();
}

void GraphView::askExport(bool picture)
{
    demo_views::SaveFileRequest request;
    request.title = picture ? "Save Chart As" : "Save Points As";
    request.initialName = picture ? "Chart.png" : "Chart.csv";
    request.filters = {picture ? "PNG Pictures (*.png)" : "CSV Files (*.csv)", "All Files (*)"};
    const std::optional<std::string> path = m_session.dialogs().askSaveFile(request);
    // A cancelled dialog gives no path and nothing is written.
    if (!path)
        return;
    const QString file = QString::fromStdString(*path);
    if (!(picture ? exportPng(file) : exportCsv(file)))
        m_session.dialogs().message(
            {"Export", "Could not write " + *path + ".", demo_link::MessageIcon::Exclamation});
}

QString GraphView::box(int channel) const { return m_boxes[std::size_t(channel)]->text(); }

QString GraphView::label(int channel) const { return m_labels[std::size_t(channel)]->text(); }

QRadioButton* GraphView::modeOption(int index) const
{
    return index >= 0 && index < static_cast<int>(m_modes.size()) ? m_modes[std::size_t(index)] : nullptr;
}

int GraphView::selectedMode() const
{
    for (std::size_t i = 0; i < m_modes.size(); ++i)
        if (m_modes[i]->isChecked())
            return static_cast<int>(i);
    // With no option checked, mode 0 is reported.
    return 0;
}

void GraphView::selectMode(int index)
{
    if (QRadioButton* option = modeOption(index))
        option->setChecked(true);
}

void GraphView::setModeAvailable(int index, bool available)
{
    if (QRadioButton* option = modeOption(index)) {
        // Availability is kept as a dynamic property so updateButtons can combine it with the idle
        // state; an option never given the property counts as available.
        option->setProperty("available", available);
        updateButtons();
    }
}

void GraphView::setRunning(bool running)
{
    m_running = running;
    m_run->setText(running ? tr("Stop") : tr("Run"));
    m_run->setStyleSheet(running ? "background-color: rgb(220, 40, 40); color: white; font-weight: bold;"
                                 : "background-color: rgb(40, 170, 60); color: white; font-weight: bold;");
    updateButtons();
}

void GraphView::updateButtons()
{
    // Idle means neither running nor inside another exchange. Run stays enabled while running so
    // the same button can stop the loop even with commands off.
    const bool idle = !m_running && commandsEnabled();
    m_run->setEnabled(commandsEnabled() || m_running);
    m_toFirst->setEnabled(idle);
    m_toText->setEnabled(idle);
    for (QRadioButton* option : m_modes)
        {
        const QVariant available = option->property("available");
        option->setEnabled(idle && (!available.isValid() || available.toBool()));
    }
}

// The argument is not needed: updateButtons reads commandsEnabled from the base window.
void GraphView::enableCommands(bool) { updateButtons(); }

}  // namespace demo_ui

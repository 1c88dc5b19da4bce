/*
 * Backs both log windows. LogLinesModel shows a capped LogLines store as a one-column list model,
 * and LogWindow lays out that list, a column of check boxes and three buttons around it. Lines
 * arrive through addLines, which feeds the model and, while the show-latest bit of the shared
 * flags value is set, makes the newest row current. Toggling a box writes its bit through
 * storeFlag only while ProgramState::updatingControls is clear, so showFlags can set the boxes
 * from the flags without writing them back. Clear Display and New Log File ask first; a Yes to the
 * second calls the subclass's newLogFile.
 */
#include "core/shell/log_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/config/config_file.h"
#include "core/config/program_state.h"
#include "core/config/startup_settings.h"
#include "core/texts/messages.h"

namespace vantor {

namespace {

// Every row as wide as 200 "X": the list scrolls sideways over long lines
// without measuring each one.
class WideRows final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Measures 200 X characters rather than the row's own text, so every row reports the same size
    // and the uniform item sizes set on the list hold; the height is the font height plus two
    // pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics fm(option.font);
        return {fm.horizontalAdvance(QString(200, QLatin1Char('X'))), fm.height() + 2};
    }
};

// True when the primary screen has 16 or more bits per pixel, and also when no primary screen is
// reported; only then does the list get the window's own colour.
bool hiColor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() >= 16;
}

}  // namespace

// ---- model -------------------------------------------------------------------------

int LogLinesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children, one per stored line.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

// Only the display role of a row that exists gives text; other roles and rows past the end give an
// empty QVariant.
QVariant LogLinesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return QString::fromStdString(m_lines.at(static_cast<std::size_t>(index.row())));
}

void LogLinesModel::add(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    // The rows that the new lines push out go first, then the new ones come.
    const std::size_t room = m_lines.maxLines();
    // An oversized batch is cut to its last room lines, since the earlier ones would be pushed out
    // at once.
    const std::size_t incoming = std::min(lines.size(), room);
    // E.g. room 5440, 5430 stored and 20 incoming gives overflow 10: rows 0 to 9 are removed
    // first, then the new lines are inserted as rows 5420 to 5439.
    const std::size_t overflow = m_lines.size() + incoming > room ? m_lines.size() + incoming - room : 0;
    if (overflow > 0) {
        // The begin and end calls bracket dropFront so attached views learn of the shift before
        // the store changes.
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        m_lines.dropFront(overflow);
        endRemoveRows();
    }
    // Read after the removal, so the insert range starts right after the rows that stayed.
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(incoming) - 1);
    m_lines.add(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(incoming), lines.end()));
    endInsertRows();
}

void LogLinesModel::clear()
{
    // A model reset rather than a row removal, since every row goes at once.
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// ---- window ------------------------------------------------------------------------

LogWindow::LogWindow(ChildFrame& frame, Messages& messages, ProgramState& state, Setup setup)
    : ChildWindow(frame, setup.kind), m_messages(messages), m_state(state), m_flags(setup.flags),
      m_flagsKey(setup.flagsKey)
{
    setWindowTitle(setup.caption);
    setHidesOnClose(true);
    const auto qtext = [&messages](TextId id) { return QString::fromStdString(messages.text(id)); };

    m_list = new QListView(this);
    m_list->setObjectName("lines");
    m_list->setModel(&m_model);
    // Uniform sizes let the view use one row's size hint for all rows, which the WideRows delegate
    // makes true.
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new WideRows(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = m_list->palette();
    // Screens with fewer than 16 bits per pixel get a plain white list instead of the given
    // colour.
    pal.setColor(QPalette::Base, hiColor() ? setup.listColour : QColor(Qt::white));
    m_list->setPalette(pal);

    m_boxes = new QVBoxLayout;
    // m_showLatest and m_enlarge are still null during these two calls, so each box is appended at
    // the end of the column; later addBox calls insert above them.
    m_showLatest = addBox(TextId::ShowLatestBox, TextId::ShowLatestTip, "showLatest");
    m_enlarge = addBox(TextId::EnlargeFontsBox, TextId::EnlargeFontsTip, "enlargeFonts");

    m_clear = new QPushButton(qtext(TextId::ClearDisplayButton), this);
    m_clear->setObjectName("clearDisplay");
    m_clear->setToolTip(qtext(TextId::ClearDisplayTip));
    m_new = new QPushButton(qtext(TextId::NewLogFileButton), this);
    m_new->setObjectName("newLogFile");
    m_new->setToolTip(qtext(TextId::NewLogFileTip));
    m_close = new QPushButton(qtext(TextId::CloseWindowButton), this);
    m_close->setObjectName("closeWindow");
    m_close->setToolTip(qtext(TextId::CloseLogTip));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addWidget(m_new);
    buttons->addWidget(m_close);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(m_boxes);
    bottom->addStretch();
    bottom->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    // Runs last, because it connects the boxes and buttons made above.
    wire();
}

QCheckBox* LogWindow::addBox(TextId text, TextId tip, const char* name)
{
    auto* box = new QCheckBox(QString::fromStdString(m_messages.text(text)), this);
    box->setObjectName(name);
    box->setToolTip(QString::fromStdString(m_messages.text(tip)));
    // New boxes go above the two that both windows have.
    const int at = m_showLatest && m_enlarge ? m_boxes->indexOf(m_showLatest) : m_boxes->count();
    m_boxes->insertWidget(at, box);
    return box;
}

void LogWindow::wire()
{
    connect(m_showLatest, &QCheckBox::toggled, this, [this](bool on) {
        // The guard skips the write while showFlags is setting the box from the stored flags, so
        // loading the flags never rewrites them.
        if (!m_state.updatingControls)
            storeFlag(kLogShowLatest, on);
    });
    connect(m_enlarge, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_state.updatingControls) {
            storeFlag(kLogEnlargeFonts, on);
            enlargeFonts(on);
        }
    });
    connect(m_clear, &QPushButton::clicked, this, &LogWindow::clearDisplayClicked);
    connect(m_new, &QPushButton::clicked, this, &LogWindow::newLogFileClicked);
    // Close goes through QWidget::close, so the window's own close handling applies.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void LogWindow::storeFlag(int bit, bool on)
{
    // m_flags refers to the caller's setting, so the change is seen there as well; the whole value
    // is then written as a decimal string. E.g. flags 3 with bit 1 cleared gives 3 & ~1 = 2,
    // written as "2".
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
    frame().config().write("Application", m_flagsKey, std::to_string(m_flags));
}

void LogWindow::showFlags()
{
    // Keeps the toggled handlers from writing the flags back while the boxes are set.
    UpdatingControls guard(m_state);
    m_showLatest->setChecked(m_flags & kLogShowLatest);
    m_enlarge->setChecked(m_flags & kLogEnlargeFonts);
    // Applied directly, because the enlarge handler skips its work under the guard.
    enlargeFonts(m_flags & kLogEnlargeFonts);
}

void LogWindow::enlargeFonts(bool on)
{
    // The check box caption's height at the default size gives the program's font.
    setFontScaling(on ? static_cast<int>(QApplication::font().pointSizeF() * kFontDivisor + 0.5) : 0);
    // Turning scaling off also puts the application font back on every child widget.
    if (!on)
        for (QWidget* w : findChildren<QWidget*>())
            w->setFont(QApplication::font());
}

void LogWindow::showPath(const std::filesystem::path& path)
{
    setToolTip(QString::fromStdString(m_messages.text(TextId::LogFileTip) + path.string()));
}

void LogWindow::addLines(const std::vector<std::string>& lines)
{
    m_model.add(lines);
    // The current row follows the newest line even while the window is hidden; scrollTo is only
    // called on a visible list.
    if (m_flags & kLogShowLatest) {
        const QModelIndex last = m_model.index(m_model.rowCount() - 1);
        m_list->setCurrentIndex(last);
        if (m_list->isVisible())
            m_list->scrollTo(last);
    }
}

void LogWindow::clearLines()
{
    m_model.clear();
}

std::size_t LogWindow::lineCount() const
{
    return m_model.lines().size();
}

void LogWindow::selectPerFlags()
{
    // An empty list has no row to select.
    if (m_model.rowCount() == 0)
        return;
    const QModelIndex at = m_model.index((m_flags & kLogShowLatest) ? m_model.rowCount() - 1 : 0);
    m_list->setCurrentIndex(at);
    m_list->scrollTo(at);
}

void LogWindow::clearDisplayClicked()
{
    // A Yes empties only the model; nothing here touches the log file.
    const std::string question =
        m_messages.text(TextId::ClearDisplayQuestion) + "\n\n" + m_messages.text(TextId::LogNotCleared);
    if (m_messages.ask(question, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
        clearLines();
}

void LogWindow::newLogFileClicked()
{
    // A Yes hands over to the subclass's newLogFile; No does nothing.
    if (m_messages.ask(m_messages.text(TextId::NewLogFileQuestion), MessageIcon::Question, MessageButtons::YesNo) ==
        MessageAnswer::Yes)
        newLogFile();
}

}  // namespace vantor

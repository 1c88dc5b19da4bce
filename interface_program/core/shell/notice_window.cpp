/*
 * Shows notice texts in a read-only pane with a centred Close button, inside a subwindow of the
 * main window's MDI area. Each append adds the text, scrolls to the end, raises the wanted height
 * and calls recentre, which places the subwindow in the middle of the area's viewport, clipped to
 * it. Growth and centring do nothing until setSubWindow has been called. The window registers
 * itself in the program's open-window set when built and removes itself on close and on
 * destruction. Both the Close button and a click on the background go through
 * Program::closeNotice.
 */
#include "core/shell/notice_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "core/shell/child_windows.h"
#include "core/shell/icons.h"
#include "core/shell/program.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace vantor {

int noticeLineCount(const QString& text)
{
    // Counts breaks plus one, so "a\nb" gives 2, and "x\n" also gives 2 because the trailing break
    // is counted.
    return static_cast<int>(text.count('\n')) + 1;
}

NoticeWindow::NoticeWindow(Program& program)
    : m_program(program), m_text(new QPlainTextEdit(this)), m_close(new QPushButton(program.qtext(TextId::CloseButton), this))
{
    setWindowTitle(program.qtext(TextId::ProgramName));
    suite_help::setContextId(this, suite_help::topic::vantor32::kNotice);
    setWindowIcon(IconSet::programIcon());
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setObjectName("noticeText");
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_close, &QPushButton::clicked, this, [this] { m_program.closeNotice(); });
    m_program.state().windows.add(kWinNotice);
}

NoticeWindow::~NoticeWindow()
{
    m_program.state().windows.remove(kWinNotice);
}

QSize NoticeWindow::sizeHint() const
{
    const double dpi = logicalDpiY();
    return {twipsToPixels(kWidthTwips, dpi), twipsToPixels(kHeightTwips, dpi)};
}

QString NoticeWindow::text() const
{
    return m_text->toPlainText();
}

void NoticeWindow::append(const QString& text)
{
    // A text ending in a line break (the alert list) adds no empty line.
    QString shown = text;
    while (shown.endsWith('\n'))
        shown.chop(1);
    if (m_text->toPlainText().isEmpty())
        m_text->setPlainText(shown);
    else
        m_text->appendPlainText(shown);
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());

    if (!m_sub)
        return;
    // The first growth starts from the starting size of 5400 by 1800 twips, not from the
    // subwindow's current size.
    if (!m_wanted.isValid())
        m_wanted = sizeHint();
    // The count uses the text before its trailing breaks were chopped, so a two-line text adds 2 ×
    // 90 = 180 twips.
    m_wanted.rheight() += twipsToPixels(kGrowthTwips * noticeLineCount(text), logicalDpiY());
    recentre();
}

void NoticeWindow::setSubWindow(QMdiSubWindow* sub)
{
    m_sub = sub;
    // Watching the viewport lets a resize of the main window recentre the notice.
    if (QMdiArea* area = sub->mdiArea())
        area->viewport()->installEventFilter(this);
}

void NoticeWindow::recentre()
{
    if (!m_sub || !m_sub->mdiArea())
        return;
    const QSize area = m_sub->mdiArea()->viewport()->size();
    // Before any text has grown the window, the subwindow's present size is centred instead.
    QSize size = m_wanted.isValid() ? m_wanted : m_sub->size();
    // An empty viewport (not laid out yet) leaves the size unclipped, and the offsets can then be
    // negative.
    if (!area.isEmpty())
        size = size.boundedTo(area);
    m_sub->setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(),
                       size.height());
}

bool NoticeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_sub && m_sub->mdiArea() && watched == m_sub->mdiArea()->viewport())
        recentre();
    // The event is still passed on, so the viewport handles its own resize as usual.
    return QWidget::eventFilter(watched, event);
}

void NoticeWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_program.closeNotice();
}

void NoticeWindow::closeEvent(QCloseEvent* event)
{
    m_program.state().windows.remove(kWinNotice);
    QWidget::closeEvent(event);
}

void NoticeWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void NoticeWindow::layoutControls()
{
    const double dpi = logicalDpiY();
    const QSize button = m_close->sizeHint();
    // The button sits 144 twips above the bottom edge, and the text fills the space above it with
    // a 4-pixel gap, never a negative height.
    const int buttonTop = height() - twipsToPixels(kButtonBottomTwips, dpi) - button.height();
    m_close->setGeometry((width() - button.width()) / 2, buttonTop, button.width(), button.height());
    m_text->setGeometry(0, 0, width(), std::max(0, buttonTop - 4));
}

}  // namespace vantor

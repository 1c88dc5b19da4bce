/*
 * Two text widgets measured in character units of their font. MessageListView draws the newest
 * entries of a MessageList, one per line with a name column and a text column. On lineAdded it
 * scrolls the drawn area up one line and repaints only the new line, and paintEvent reads the list
 * size again. StatusViewWidget shows the last attitude as four lines, or nothing after blank().
 */
#include "ui/message_list_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace orbisk {

FontMetricsUnits unitsOf(const QFont& font)
{
    const QFontMetrics m(font);
    // At least 1 pixel each, so the division in visibleLines and the size hints never work from
    // zero.
    return {std::max(1, m.averageCharWidth()), std::max(1, m.height() + m.leading())};
}

MessageListView::MessageListView(const MessageList& list, QWidget* parent) : QWidget(parent), m_list(list)
{
    setObjectName("messageList");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setDisplayFont(font());
}

void MessageListView::setDisplayFont(const QFont& f)
{
    setFont(f);
    m_units = unitsOf(f);
    update();
}

int MessageListView::visibleLines() const
{
    // One line is kept back for the half-line margins above and below; a height of 200 at 16-pixel
    // lines gives 12 - 1 = 11.
    const int fit = height() / m_units.lineHeight - 1;
    return std::clamp(fit, 0, static_cast<int>(MessageList::kCapacity));
}

QRect MessageListView::lineRect(int slot) const
{
    // Slot 0 starts half a line from the top, and each slot is one line below the previous one.
    return {0, m_units.lineHeight / 2 + slot * m_units.lineHeight, width(), m_units.lineHeight};
}

void MessageListView::lineAdded()
{
    // The lines drawn move up by one line and only the new one is drawn:
    // at a dozen lines a second this is most of what the window paints.
    const int before = m_count;
    // Counted even while hidden, capped at the list's capacity, so the choice between drawing and
    // scrolling below stays right.
    m_count = std::min(m_count + 1, static_cast<int>(MessageList::kCapacity));
    const int room = visibleLines();
    if (room == 0 || !isVisible())
        return;
    // While lines are still free, only the new one is drawn: before = 3 with room = 11 repaints
    // slot 3 alone. Once the view is full, the region is scrolled and the bottom slot repainted.
    if (before < room) {
        update(lineRect(before));
        return;
    }
    scroll(0, -m_units.lineHeight, QRect(0, m_units.lineHeight / 2, width(), room * m_units.lineHeight));
    update(lineRect(room - 1));
}

void MessageListView::paintEvent(QPaintEvent* event)
{
    // firstPainted is emitted once per widget.
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
    }
    if (m_list.empty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    m_count = static_cast<int>(m_list.size());
    const int shown = std::min(visibleLines(), m_count);
    const int first = m_count - shown;
    const int ascent = QFontMetrics(font()).ascent();
    const QRect dirty = event->rect();
    for (int i = 0; i < shown; ++i) {
        // Lines outside the dirty area are skipped, so the one-line updates from lineAdded draw
        // one line.
        if (!lineRect(i).intersects(dirty))
            continue;
        const DisplayLine& line = m_list.at(static_cast<std::size_t>(first + i));
        const int y = m_units.lineHeight / 2 + i * m_units.lineHeight + ascent;
        p.drawText(m_units.charWidth, y, QString::fromStdString(line.name));
        // Names start one character in and texts at character 11.
        p.drawText(11 * m_units.charWidth, y, QString::fromStdString(line.text));
    }
}

StatusViewWidget::StatusViewWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("statusView");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setDisplayFont(font());
}

void StatusViewWidget::setDisplayFont(const QFont& f)
{
    setFont(f);
    m_units = unitsOf(f);
    updateGeometry();
    update();
}

// 27 characters wide and five lines tall: four text lines plus the half-line margins.
QSize StatusViewWidget::sizeHint() const { return {27 * m_units.charWidth, 5 * m_units.lineHeight}; }

void StatusViewWidget::showAttitude(double azimuth, double pitch, double roll)
{
    m_shown = true;
    m_azimuth = azimuth;
    m_pitch = pitch;
    m_roll = roll;
    update();
}

void StatusViewWidget::blank()
{
    m_shown = false;
    update();
}

QStringList StatusViewWidget::lines() const
{
    if (!m_shown)
        return {};
    // Values are shown to one decimal.
    return {QStringLiteral("Compass"), QString::asprintf("Azim: %.1f", m_azimuth),
            QString::asprintf("Pitch: %.1f", m_pitch), QString::asprintf("Roll: %.1f", m_roll)};
}

void StatusViewWidget::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    const int ascent = QFontMetrics(font()).ascent();
    const QStringList text = lines();
    for (int i = 0; i < text.size(); ++i) {
        // The heading is indented one character and the values five.
        const int x = (i == 0 ? 1 : 5) * m_units.charWidth;
        p.drawText(x, m_units.lineHeight / 2 + i * m_units.lineHeight + ascent, text[i]);
    }
}

}  // namespace orbisk

#pragma once
// The message list: the newest decoded lines that fit, the message name at
// one character width from the left and its text at eleven, in the display
// font, from half a line below the top. Nothing is drawn until the first
// line arrives.

#include <QFont>
#include <QWidget>

#include "orbisk/message_list.h"

namespace orbisk {

// Character width and line height of the display font.
struct FontMetricsUnits {
    int charWidth = 8;
    int lineHeight = 16;
};
FontMetricsUnits unitsOf(const QFont& font);

class MessageListView final : public QWidget {
    Q_OBJECT
public:
    MessageListView(const MessageList& list, QWidget* parent = nullptr);

    void setDisplayFont(const QFont& font);
    // A line was added: the list scrolls up by one line.
    void lineAdded();
    // How many lines a full repaint draws now (the newest that fit, at most 50).
    int visibleLines() const;

signals:
    // The first paint: the window's start-up runs after it.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect lineRect(int slot) const;

    const MessageList& m_list;
    FontMetricsUnits m_units;
    bool m_painted = false;
    int m_count = 0;  // lines in the list as this view last drew them
};

// The Status View's contents: "Compass" and the last orientation shown.
class StatusViewWidget final : public QWidget {
    Q_OBJECT
public:
    explicit StatusViewWidget(QWidget* parent = nullptr);
    void setDisplayFont(const QFont& font);
    void showAttitude(double azimuth, double pitch, double roll);
    void blank();
    bool isBlank() const { return !m_shown; }
    QStringList lines() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FontMetricsUnits m_units;
    bool m_shown = false;
    double m_azimuth = 0, m_pitch = 0, m_roll = 0;
};

}  // namespace orbisk

/*
 * Draws a fixed-size frameless splash window entirely in paintEvent: a background band, a border,
 * the program icon, a shadowed title, then the version and two legal notices. The four texts are
 * stored at construction, and painting only reads them.
 */
#include "core/shell/splash_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "core/shell/child_windows.h"
#include "core/shell/icons.h"

namespace vantor {

SplashWindow::SplashWindow(const QString& title, const QString& version, const QString& copyright,
                           const QString& trademark)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_title(title), m_version(version), m_copyright(copyright), m_trademark(trademark)
{
    setWindowIcon(IconSet::programIcon());
    // Only the window title is trimmed; the painted title keeps any leading spacing the caller
    // gave it.
    setWindowTitle(title.trimmed());
    resize(520, 300);
    // The window is centred in the primary screen's available area; with no primary screen it
    // stays wherever Qt places it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(rect(), IconSet::bandBackground(size()));
    p.setPen(QPen(QColor(20, 40, 90), 2));
    // With a 2-pixel pen, shrinking the rectangle this way keeps the whole border line inside the
    // widget's edges.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    p.drawPixmap(24, 24, IconSet::programIcon().pixmap(64, 64));

    QFont titleFont = font();
    titleFont.setPointSize(26);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    p.setFont(titleFont);
    // The text starts at x=100, right of the 64-pixel icon drawn at x=24 (which ends at 88), and
    // leaves a 10-pixel right margin.
    const QRect titleRect(100, 30, width() - 110, 70);
    // The grey shadow sits 36 twips right of and below the title.
    const int shadow = twipsToPixels(36, logicalDpiY());
    p.setPen(QColor(128, 128, 128));
    // The grey shadow is drawn first so the navy title painted next covers it; at 96 dpi, 36 twips
    // is 2.4 pixels before twipsToPixels rounds it.
    p.drawText(titleRect.translated(shadow, shadow), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    p.setPen(QColor(0, 0, 128));
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);

    QFont small = font();
    small.setPointSize(10);
    p.setFont(small);
    p.setPen(QColor(20, 20, 40));
    p.drawText(QRect(100, 110, width() - 110, 24), Qt::AlignLeft, m_version);
    p.drawText(QRect(24, height() - 70, width() - 48, 22), Qt::AlignLeft, m_copyright);
    p.drawText(QRect(24, height() - 44, width() - 48, 22), Qt::AlignLeft, m_trademark);
}

}  // namespace vantor

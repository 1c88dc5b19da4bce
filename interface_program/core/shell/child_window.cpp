/*
 * Provides the base of MDI child windows and the table that opens them. load() attaches a window
 * to its sub-window, marks its bit open, centres it and then applies any saved placement.
 * closeEvent() asks queryUnload(), runs onUnload(), saves the placement and clears the bit once,
 * guarded by m_unloaded; the destructor clears the bit if no close happened. An event filter keeps
 * the last normal geometry, so placement saved while the window is minimised or maximised records
 * the restored rectangle. ChildWindows builds windows through per-kind builders, reusing an
 * existing window, and PlaceholderWindow stands in for a window that is not available.
 */
#include "core/shell/child_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/config/window_placement.h"
#include "core/shell/icons.h"
#include "core/shell/main_window.h"
#include "core/shell/program.h"
#include "core/texts/messages.h"
#include "suite_help/help.h"

namespace vantor {

ChildWindow::ChildWindow(ChildFrame& frame, ChildKind kind) : m_frame(frame), m_spec(childSpec(kind))
{
    setWindowIcon(IconSet::programIcon());
    suite_help::setContextId(this, m_spec.helpTopic);
}

void ChildWindow::showHelp() { suite_help::showContextHelp(this); }

ChildWindow::~ChildWindow()
{
    // A window destroyed without a close (the main window going) still unloads.
    if (!m_unloaded)
        m_frame.openWindows().remove(m_spec.bit);
}

QSize ChildWindow::defaultSize() const
{
    const double dpi = logicalDpiY();
    // The spec gives the design size in twips (1/1440 inch), converted at the window's logical
    // vertical DPI.
    return {twipsToPixels(m_spec.widthTwips, dpi), twipsToPixels(m_spec.heightTwips, dpi)};
}

void ChildWindow::load(QMdiSubWindow* sub)
{
    m_sub = sub;
    m_frame.openWindows().add(m_spec.bit);
    sub->setWindowIcon(windowIcon());
    sub->installEventFilter(this);
    // Centring comes first, so a missing or empty saved rectangle still leaves a centred window.
    // The saved state is applied after the geometry.
    restoreDefaultPlacement();
    if (auto placement = readPlacement(m_frame.config(), m_spec.bit)) {
        const QRect rect(placement->left, placement->top, placement->width(), placement->height());
        // A saved rectangle with zero or negative size is ignored, and the default placement
        // stays.
        if (rect.width() > 0 && rect.height() > 0) {
            sub->setGeometry(rect);
            m_normalGeometry = rect;
        }
        if (placement->state == WindowState::Maximised)
            sub->showMaximized();
        else if (placement->state == WindowState::Minimised)
            sub->showMinimized();
    }
    onLoad();
}

void ChildWindow::restoreDefaultPlacement()
{
    // Needs a sub-window inside an MDI area, so this does nothing before load() or for a detached
    // window.
    if (!m_sub || !m_sub->mdiArea())
        return;
    m_sub->showNormal();
    const QSize size = defaultSize();
    const QSize area = m_sub->mdiArea()->viewport()->size();
    // Centres the window in the area's viewport. For example, an 800x600 viewport and a 400x300
    // window give a position of (200,150).
    m_sub->setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(),
                       size.height());
    m_normalGeometry = m_sub->geometry();
}

void ChildWindow::setFontScaling(int designHeightTwips, double divisor)
{
    m_fontReferenceTwips = designHeightTwips;
    m_fontDivisor = divisor;
}

double ChildWindow::scaledPointSize() const
{
    const int designHeight = defaultSize().height();
    const QWidget* frame = m_sub ? static_cast<const QWidget*>(m_sub) : this;
    // Returns 0 when no reference font height was set or the design height is not positive.
    // scaleFonts() treats 0 as "leave fonts alone".
    if (m_fontReferenceTwips <= 0 || designHeight <= 0)
        return 0;
    // Scales the reference height by the frame's current height over its design height. For
    // example, 300 twips, a 400 px design and a 600 px frame give 450 twips. The resulting point
    // size is then clamped to 6–72.
    const double referenceTwips = m_fontReferenceTwips * static_cast<double>(frame->height()) / designHeight;
    return std::clamp(scaledFontPoints(referenceTwips, m_fontDivisor), 6.0, 72.0);
}

void ChildWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    // Return and Enter are swallowed, so they do not reach the base handler.
    case Qt::Key_Enter: return;
    default: QWidget::keyPressEvent(event);
    }
}

void ChildWindow::mousePressEvent(QMouseEvent* event)
{
    m_frame.closeNotice();
    setFocus();
    QWidget::mousePressEvent(event);
}

void ChildWindow::closeForGood()
{
    // The flag overrides hide-on-close, so the close really unloads the window.
    m_closingForGood = true;
    if (m_sub)
        m_sub->close();
    else
        close();
}

void ChildWindow::closeEvent(QCloseEvent* event)
{
    // A hide-on-close window only hides its sub-window. It stays loaded and its bit stays set.
    if (m_hidesOnClose && !m_closingForGood) {
        event->ignore();
        if (m_sub)
            m_sub->hide();
        return;
    }
    if (!m_unloaded && !queryUnload()) {
        event->ignore();
        // When queryUnload() refuses, the flag is reset, so a later ordinary close hides the
        // window again instead of unloading it.
        m_closingForGood = false;
        return;
    }
    if (!m_unloaded) {
        onUnload();
        if (m_sub) {
            WindowPlacement p;
            const Qt::WindowStates st = m_sub->windowState();
            // The minimised flag is tested first, then maximised. Any other state is saved as
            // Normal.
            p.state = st & Qt::WindowMinimized   ? WindowState::Minimised
                      : st & Qt::WindowMaximized ? WindowState::Maximised
                                                 : WindowState::Normal;
            p.showCommand = showCommandFor(p.state);
            // The geometry of a minimised or maximised window is not its restored size, so the
            // rectangle kept by eventFilter() is saved instead.
            const QRect r = p.state == WindowState::Normal ? m_sub->geometry() : m_normalGeometry;
            p.left = r.left();
            p.top = r.top();
            // Right and bottom are stored as left+width and top+height, one past the last pixel.
            p.right = r.left() + r.width();
            p.bottom = r.top() + r.height();
            writePlacement(m_frame.config(), m_spec.bit, p);
        }
        m_frame.openWindows().remove(m_spec.bit);
        m_unloaded = true;
    }
    event->accept();
    // Closed itself (its Close button, Escape) rather than through its frame:
    // the frame goes too, else an empty frame would stay in the main window.
    if (m_sub && m_sub->isVisible())
        QMetaObject::invokeMethod(m_sub, &QWidget::close, Qt::QueuedConnection);
}

void ChildWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scaleFonts();
}

bool ChildWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only moves and resizes in the normal state update the remembered rectangle.
    if (watched == m_sub && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !(m_sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        m_normalGeometry = m_sub->geometry();
    return QWidget::eventFilter(watched, event);
}

void ChildWindow::scaleFonts()
{
    const double points = scaledPointSize();
    if (points <= 0)
        return;
    for (QWidget* w : findChildren<QWidget*>()) {
        QFont f = w->font();
        // Only widgets whose size differs are given a new font, so repeated resizes at the same
        // scale change nothing.
        if (f.pointSizeF() != points) {
            f.setPointSizeF(points);
            w->setFont(f);
        }
    }
}

// ---- the table of child windows ----------------------------------------------------

ChildWindows::ChildWindows(Program& program, WindowBuilders builders)
    : m_program(program), m_builders(std::move(builders))
{
}

bool ChildWindows::hasBuilder(ChildKind kind) const
{
    const auto it = m_builders.find(kind);
    // A kind whose map entry holds an empty function counts as having no builder.
    return it != m_builders.end() && it->second;
}

QMdiArea* ChildWindows::area() const
{
    // With no main window there is no area, so find(), active(), open() and loadHidden() all
    // return null.
    return m_program.mainWindow() ? m_program.mainWindow()->mdiArea() : nullptr;
}

ChildWindow* ChildWindows::find(ChildKind kind) const
{
    QMdiArea* a = area();
    if (!a)
        return nullptr;
    for (QMdiSubWindow* sub : a->subWindowList()) {
        auto* w = qobject_cast<ChildWindow*>(sub->widget());
        if (w && w->kind() == kind)
            return w;
    }
    return nullptr;
}

ChildWindow* ChildWindows::active() const
{
    QMdiArea* a = area();
    QMdiSubWindow* sub = a ? a->activeSubWindow() : nullptr;
    return sub ? qobject_cast<ChildWindow*>(sub->widget()) : nullptr;
}

ChildWindow* ChildWindows::open(ChildKind kind)
{
    m_program.closeNotice();
    QMdiArea* a = area();
    if (!a)
        return nullptr;
    // A kind that is excluded by the windows already open gets the refusal text as a warning box,
    // and nothing is opened.
    if (const auto refusal = exclusionText(kind, m_program.openWindows())) {
        m_program.messages().askWithCaption(m_program.text(TextId::ProgramName), m_program.text(*refusal), MessageIcon::Warning,
                                            MessageButtons::Ok);
        return nullptr;
    }
    ChildWindow* w = find(kind);
    if (!w) {
        if (!hasBuilder(kind))
            return nullptr;
        m_program.pushBusyCursor();
        // The busy cursor is pushed and popped around building, loading and showing the window.
        w = m_builders.at(kind)(m_program.windowServices());
        QMdiSubWindow* sub = a->addSubWindow(w);
        // Deletes the sub-window, and with it the child, when it closes, so the next open() builds
        // a fresh window.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        w->load(sub);
        sub->show();
        m_program.popBusyCursor();
    } else if (w->subWindow()->isHidden()) {
        w->subWindow()->show();
    }
    a->setActiveSubWindow(w->subWindow());
    if (w->subWindow()->isMinimized())
        w->subWindow()->showNormal();
    w->setFocus();
    return w;
}

ChildWindow* ChildWindows::loadHidden(ChildKind kind)
{
    QMdiArea* a = area();
    if (!a)
        return nullptr;
    if (ChildWindow* w = find(kind))
        return w;
    if (!hasBuilder(kind))
        return nullptr;
    ChildWindow* w = m_builders.at(kind)(m_program.windowServices());
    QMdiSubWindow* sub = a->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    w->load(sub);
    sub->hide();
    return w;
}

// ---- placeholder -------------------------------------------------------------------

PlaceholderWindow::PlaceholderWindow(ChildFrame& frame, Messages& messages, ChildKind kind) : ChildWindow(frame, kind)
{
    const auto qtext = [&messages](TextId id) { return QString::fromStdString(messages.text(id)); };
    // The CommLog kind gets a caption made of the program name and its own caption text. Every
    // other kind uses its details' caption text.
    const QString caption =
        kind == ChildKind::CommLog ? qtext(TextId::ProgramName) + " " + qtext(TextId::CommLogCaption) : qtext(details().captionText);
    setWindowTitle(caption);
    auto* title = new QLabel(caption, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(qtext(TextId::WindowNotAvailable), this);
    note->setObjectName("notAvailable");
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    auto* close = new QPushButton(qtext(TextId::CloseButton), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(close, 0, Qt::AlignRight);
    // Turns on font scaling with a 300-twip reference height and the default divisor.
    setFontScaling(300);
}

}  // namespace vantor

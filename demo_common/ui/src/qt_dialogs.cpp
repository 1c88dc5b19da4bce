/*
 * Turns the demos' Dialogs requests into modal Qt boxes: messages, OK/Cancel questions, text input
 * and the save-file dialog. Each one asks the m_parent callback, when it is set, for the window to
 * sit over, and otherwise opens without a parent. Strings are converted to QString going in and
 * back coming out, and a cancelled input or save dialog comes back as an empty optional.
 */
#include "demo_ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace demo_ui {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Shows the box modally and returns the StandardButton that closed it, so callers compare the
// result with the buttons they offered.
int box(QWidget* parent, const demo_views::Message& m, QMessageBox::StandardButtons buttons)
{
    QMessageBox b(parent);
    b.setWindowTitle(q(m.title));
    // The sensors' texts break lines with CR or CR LF.
    b.setText(q(m.text).replace("\r\n", "\n").replace('\r', '\n'));
    switch (m.icon) {
    case demo_views::MessageIcon::None: b.setIcon(QMessageBox::NoIcon); break;
    case demo_views::MessageIcon::Information: b.setIcon(QMessageBox::Information); break;
    case demo_views::MessageIcon::Exclamation: b.setIcon(QMessageBox::Warning); break;
    case demo_views::MessageIcon::Critical: b.setIcon(QMessageBox::Critical); break;
    }
    b.setStandardButtons(buttons);
    // A box during an exchange must not show the hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The override cursor is stacked, so restoring it right after exec brings back whatever cursor
    // was in force before the box, wait cursor included.
    const int answer = b.exec();
    QApplication::restoreOverrideCursor();
    return answer;
}

}  // namespace

void QtDialogs::message(const demo_views::Message& message)
{
    box(m_parent ? m_parent() : nullptr, message, QMessageBox::Ok);
}

bool QtDialogs::confirm(const demo_views::Message& message)
{
    // Any answer other than Ok, Cancel included, gives false.
    return box(m_parent ? m_parent() : nullptr, message, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<std::string> QtDialogs::askText(const std::string& title, const std::string& prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent ? m_parent() : nullptr, q(title), q(prompt),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> QtDialogs::askSaveFile(const demo_views::SaveFileRequest& request)
{
    QStringList filters;
    for (const std::string& f : request.filters)
        filters << q(f);
    // An index outside the list leaves the selected filter empty. For example, selected 1 with two
    // filters offers the second filter first.
    QString selected = request.selected >= 0 && request.selected < filters.size() ? filters[request.selected] : QString();
    const QString path = QFileDialog::getSaveFileName(m_parent ? m_parent() : nullptr, q(request.title),
                                                      q(request.initialName), filters.join(";;"), &selected);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

}  // namespace demo_ui

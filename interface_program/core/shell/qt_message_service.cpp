/*
 * Shows a MessageRequest as a modal QMessageBox and turns the button pressed back into a
 * MessageAnswer. The icon and button sets map one to one onto Qt's standard ones. The parent
 * callback is asked for a window on every call, and the cursor is forced to an arrow only while
 * the box runs.
 */
#include "core/shell/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>

namespace vantor {

MessageAnswer QtMessageService::show(const MessageRequest& request)
{
    // The callback may be empty, so it is called only when set, and it is asked again on each call
    // so the box follows whatever window is current at that moment.
    QMessageBox box(m_parent ? m_parent() : nullptr);
    box.setWindowTitle(QString::fromStdString(request.caption));
    box.setText(QString::fromStdString(request.text));
    switch (request.icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MessageButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    // A box during a long operation must not show the hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    // This restore pairs with the override above, so Qt's override-cursor stack is left as it was
    // before the box opened.
    QApplication::restoreOverrideCursor();
    switch (answer) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    // Any other code, such as QMessageBox::Ok, which is not listed, lands here: an Ok-only box
    // answers Ok, and any other box answers Cancel.
    default: return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
}

}  // namespace vantor

#pragma once
// "Open COM Port": a status line, the list of ports, "&Open", "C&lose",
// "&Quit". A view over PortChooser.

#include <QDialog>

#include "model/port_chooser.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orbisk {

class PortDialog final : public QDialog {
    Q_OBJECT
public:
    PortDialog(CompassHost& host, QWidget* parent = nullptr);

    // Lists the ports and runs the dialog; returns at once when there are none.
    void run();

    QListWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* quitButton() const { return m_quit; }
    PortChooser& chooser() { return m_chooser; }

private:
    void wire();
    void refresh();
    void fillList();
    void openSelected();
    void closePort();
    void doubleClicked(QListWidgetItem* item);

    PortChooser m_chooser;
    QLabel* m_status;
    QLabel* m_reason;
    QLabel* m_device;
    QListWidget* m_list;
    QPushButton* m_open;
    QPushButton* m_close;
    QPushButton* m_quit;
    bool m_filling = false;
};

}  // namespace orbisk

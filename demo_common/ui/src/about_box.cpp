/*
 * Builds the About dialog and runs the exchange that opens it. RunAbout refuses while a read loop
 * runs, reads the firmware version with the view busy and its commands off, then builds an
 * AboutBox with that text, centres it on the primary screen and hands it to the caller's present
 * function. firmwareText finds the firmware field again by the object name the constructor gives
 * it.
 */
#include "demo_ui/about_box.h"

#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "demo_ui/view_window.h"
#include "demo_views/layout_rule.h"
#include "suite_help/help.h"

namespace demo_ui {

AboutBox::AboutBox(const AboutSetup& setup, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About"));
    suite_help::setContextId(this, setup.helpTopic);
    auto* frame = new QGroupBox(setup.frameCaption, this);
    auto* firmware = new QLineEdit(setup.firmwareText, frame);
    // firmwareText looks the field up by this name, so renaming it here makes that lookup return
    // null.
    firmware->setObjectName("Text1");
    firmware->setReadOnly(true);
    auto* version = new QLabel(setup.demoVersion, frame);
    auto* contact = new QLabel(tr("Kessom Magnetic Sensors\nSales and support: see the documentation\n"
                                  "that came with your sensor."),
                               frame);
    auto* inner = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout;
    top->addWidget(MakeLogo(frame));
    top->addWidget(contact, 1);
    inner->addLayout(top);
    inner->addWidget(firmware);
    inner->addWidget(version);

    auto* back = new QPushButton(tr("&Back to Demo"), this);
    back->setDefault(true);
    // Back accepts the dialog, and as the default button it also answers Enter.
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(back, 0, Qt::AlignRight);
    setMinimumWidth(420);
}

QString AboutBox::firmwareText() const { return findChild<QLineEdit*>("Text1")->text(); }

std::optional<QString> RunAbout(ViewWindow& from, bool running,
                                const std::function<std::optional<std::string>()>& readVersion, AboutSetup setup,
                                const std::function<void(AboutBox&)>& present)
{
    // The version is read by restarting or stopping the sensor: never under a running loop.
    if (running) {
        from.showMessage({"About Function Error", "Compass Output Must be Stopped!", demo_link::MessageIcon::None});
        return std::nullopt;
    }
    from.setBusy(true);
    from.setCommandsEnabled(false);
    // readVersion runs to completion while the view is busy and its commands are off, so no second
    // exchange can start from this view in the meantime.
    const std::optional<std::string> version = readVersion();
    if (!version)
        return std::nullopt;  // the program is ending
    from.setCommandsEnabled(true);
    from.setBusy(false);
    // The text is set before the box is built because the constructor copies it into the read-only
    // field.
    setup.firmwareText = QString::fromStdString("Firmware Version " + *version);
    AboutBox box(setup, &from);
    box.centre();
    present(box);
    // The shown text is returned so the caller keeps the version after the box, a local, is
    // destroyed.
    return setup.firmwareText;
}

void AboutBox::centre()
{
    // The dialog is sized to its layout first, so the width and height given to CentreIn are
    // final.
    adjustSize();
    // Without a primary screen the box stays wherever Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        const demo_views::Rect r = demo_views::CentreIn({width(), height()}, {g.x(), g.y(), g.width(), g.height()});
        move(r.x, r.y);
    }
}

}  // namespace demo_ui

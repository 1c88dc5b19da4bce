#pragma once
// The about box: the program's frame caption, the sensor's firmware version,
// the demo's version, the maker's logo and contact, and "Back to Demo".

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace demo_ui {

class ViewWindow;

struct AboutSetup {
    QString frameCaption;   // "Kessom's Wendry Compass Demo"
    QString demoVersion;    // "Demo version 3.0"
    QString firmwareText;   // "Firmware Version 2.13"
    int helpTopic = 0;      // what F1 opens
};

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(const AboutSetup& setup, QWidget* parent = nullptr);
    QString firmwareText() const;

    // Centred on the screen.
    void centre();
};

// The About menu of every view: refused while the output runs ("Compass
// Output Must be Stopped!"); otherwise the window busy while `readVersion`
// asks the sensor, then the box with "Firmware Version " and the version,
// shown by `present`. Returns the text shown; nothing when refused or when
// the program is ending.
std::optional<QString> RunAbout(ViewWindow& from, bool running,
                                const std::function<std::optional<std::string>()>& readVersion, AboutSetup setup,
                                const std::function<void(AboutBox&)>& present);

}  // namespace demo_ui

#pragma once
// The about box: the program's frame caption, the sensor's firmware version,
// the demo's version, the maker's logo and contact, and "Back to Demo".

#include <QDialog>

class QLineEdit;

namespace demo_ui {

struct AboutSetup {
    QString frameCaption;   // "Kessom's Wendry Compass Demo"
    QString demoVersion;    // "Demo version 3.0"
    QString firmwareText;   // "Firmware Version 2.13"
};

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(const AboutSetup& setup, QWidget* parent = nullptr);
    QString firmwareText() const;

    // Centred on the screen.
    void centre();
};

}  // namespace demo_ui

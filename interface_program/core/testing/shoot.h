#pragma once
// With VANTOR_TEST_SHOTS set to a directory, saves a picture of a window
// there, to look at what a test left on the screen.

#include <QString>
#include <QWidget>

namespace vantor::test {

inline void shoot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VANTOR_TEST_SHOTS");
    if (!dir.isEmpty() && window)
        window->grab().save(dir + "/" + name + ".png");
}

}  // namespace vantor::test

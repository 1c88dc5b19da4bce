#pragma once
// The splash window shown while the program starts.

#include <QWidget>

namespace vantor {

class Program;

class SplashWindow final : public QWidget {
    Q_OBJECT
public:
    // `title` is " " + text 101; `version` "Version 2.05". Before the text
    // store is checked, so the texts come from the caller.
    SplashWindow(const QString& title, const QString& version, const QString& copyright, const QString& trademark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title, m_version, m_copyright, m_trademark;
};

}  // namespace vantor

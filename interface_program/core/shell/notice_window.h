#pragma once
// frmMessage: the non-modal notice window. Each new text is appended below
// the ones shown; the window grows with every text and stays centred in the
// main window. A click on "Close" or on its background closes it.

#include <QWidget>

class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;

namespace vantor {

class Program;

class NoticeWindow final : public QWidget {
    Q_OBJECT
public:
    explicit NoticeWindow(Program& program);
    ~NoticeWindow() override;

    // Appends a text, grows by 90 twips per line of it and centres the window.
    void append(const QString& text);
    QString text() const;
    QSize sizeHint() const override;
    void setSubWindow(QMdiSubWindow* sub);
    // Centres the window in the main window's client area.
    void recentre();

    // The window's starting size.
    static constexpr int kWidthTwips = 5400;
    static constexpr int kHeightTwips = 1800;
    static constexpr int kGrowthTwips = 90;       // per line of a new text
    static constexpr int kButtonBottomTwips = 144;  // the button's distance from the bottom edge

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();

    Program& m_program;
    QMdiSubWindow* m_sub = nullptr;
    QSize m_wanted;  // the size the texts so far have grown the window to
    QPlainTextEdit* m_text;
    QPushButton* m_close;
};

// Lines of a text for the window's growth: one more than its line breaks.
int noticeLineCount(const QString& text);

}  // namespace vantor

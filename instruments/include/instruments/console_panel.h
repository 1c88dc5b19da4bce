#pragma once
// The black panel behind a console of instruments: a container whose
// children are placed by a layout, painted as a black plate with a bevelled
// edge and a screw in each corner.

#include <QWidget>

namespace instruments {

class ConsolePanel : public QWidget {
    Q_OBJECT

public:
    explicit ConsolePanel(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {480, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace instruments

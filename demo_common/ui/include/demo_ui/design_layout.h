#pragma once
// A layout that places each widget at its designed rectangle, scaled to the
// space the layout has: the views' layout rule (demo_views/layout_rule.h).

#include <QLayout>
#include <QList>
#include <QRect>

#include "demo_views/layout_rule.h"

namespace demo_ui {

class DesignLayout : public QLayout {
public:
    DesignLayout(QWidget* parent, demo_views::Size design);
    ~DesignLayout() override;

    // `widget` at `designed` in the design's coordinates.
    void place(QWidget* widget, demo_views::Rect designed);

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }

private:
    struct Entry {
        QLayoutItem* item;
        demo_views::Rect designed;
    };
    demo_views::Size m_design;
    QList<Entry> m_items;
};

}  // namespace demo_ui

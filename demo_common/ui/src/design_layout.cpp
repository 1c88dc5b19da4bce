/*
 * Places each widget at a rectangle given in design coordinates and rescales every rectangle to
 * the layout's real size on each setGeometry. The preferred size is the design, the minimum is
 * half of it. Items added through addItem get an empty designed rectangle.
 */
#include "demo_ui/design_layout.h"

#include <QWidget>
#include <QWidgetItem>

namespace demo_ui {

DesignLayout::DesignLayout(QWidget* parent, demo_views::Size design) : QLayout(parent), m_design(design)
{
    setContentsMargins(0, 0, 0, 0);
}

DesignLayout::~DesignLayout()
{
    // takeAt hands over ownership of each item, so the destructor deletes them; the widgets
    // themselves stay with their parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void DesignLayout::place(QWidget* widget, demo_views::Rect designed)
{
    addChildWidget(widget);
    // The designed rectangle is the size: a button is as tall as designed.
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_items.append({new QWidgetItem(widget), designed});
    invalidate();
}

void DesignLayout::addItem(QLayoutItem* item)
{
    m_items.append({item, {0, 0, 0, 0}});
}

QSize DesignLayout::sizeHint() const { return {m_design.width, m_design.height}; }

// Half the design: below that the controls become too small to use.
QSize DesignLayout::minimumSize() const { return {m_design.width / 2, m_design.height / 2}; }

void DesignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    for (const Entry& e : m_items) {
        // ScaleToView maps from m_design to the current size and gives a rectangle relative to the
        // layout, so the layout's origin is added.
        const demo_views::Rect r = demo_views::ScaleToView(e.designed, m_design, {rect.width(), rect.height()});
        e.item->setGeometry(QRect(rect.x() + r.x, rect.y() + r.y, r.width, r.height));
    }
}

QLayoutItem* DesignLayout::itemAt(int index) const
{
    // Out-of-range indexes give null, which QLayout reads as the end of the items.
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem* DesignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index).item;
}

}  // namespace demo_ui

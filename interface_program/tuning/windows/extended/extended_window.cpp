/*
 * Provides a window for reading and writing single compass parameters, grouped into categories, as
 * a thin Qt view over ExtendedModel. The constructor builds up to kMaxExtCategories hidden radio
 * buttons, a setting combo box, a value box, minimum, maximum and description cells, and Apply and
 * Close buttons, then connects their signals. onLoad shows one button per category and chooses the
 * starting one. From there, choosing a category fills the combo with the model's rows, and
 * choosing a row refreshes the cells and the value. Edits pass through the model, and Apply asks
 * the model to write. Controls changed from code are changed inside UpdatingControls guards over
 * the shared ProgramState, whose updatingControls flag makes the handlers return at once.
 */
#include "tuning/windows/extended/extended_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/config/program_state.h"
#include "core/link/compass_link.h"
#include "core/texts/messages.h"

namespace vantor {

// m_messages and m_state are bound from deps before deps is moved into m_model. This relies on the
// header declaring them before m_model, because members are initialised in declaration order, not
// in the order of this list.
ExtendedWindow::ExtendedWindow(ChildFrame& frame, ExtendedDeps deps)
    : ChildWindow(frame, ChildKind::Extended),
      m_frame(frame),
      m_messages(deps.messages),
      m_state(deps.state),
      m_model(std::move(deps))
{
    setWindowTitle(qtext(TextId::ExtendedCaption));
    auto* categories = new QGroupBox(QString::fromStdString(m_messages.text(TextId::CategoryLabel)), this);
    auto* categoryRow = new QHBoxLayout(categories);
    // Every button is created hidden and named optCategory0, optCategory1 and so on. onLoad later
    // labels and shows only those that have a category.
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        m_categories[i] = new QRadioButton(categories);
        m_categories[i]->setObjectName(QString("optCategory%1").arg(i));
        m_categories[i]->setVisible(false);
        categoryRow->addWidget(m_categories[i]);
    }
    categoryRow->addStretch();

    m_property = new QComboBox(this);
    m_property->setObjectName("cboProperty");
    m_property->setToolTip(qtext(TextId::SettingTip));
    m_value = new QLineEdit(this);
    m_value->setObjectName("txtValue");
    m_value->setToolTip(qtext(TextId::ValueTip));
    // The filter sends the value box's key presses through eventFilter, where Return and Enter are
    // consumed.
    m_value->installEventFilter(this);
    m_min = new QLabel(this);
    m_min->setObjectName("lblMin");
    m_min->setToolTip(qtext(TextId::MinimumTip));
    m_max = new QLabel(this);
    m_max->setObjectName("lblMax");
    m_max->setToolTip(qtext(TextId::MaximumTip));
    m_description = new QLabel(this);
    m_description->setObjectName("lblDescription");
    m_description->setToolTip(qtext(TextId::DescriptionTip));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* cell : {m_min, m_max, m_description})
        cell->setFrameShape(QFrame::StyledPanel);

    auto* grid = new QGridLayout;
    // The grid has four columns. The value, the setting and the description span columns 1 to 3,
    // while the minimum and maximum take columns 1 and 3 of row 2.
    const auto label = [this](TextId id) { return new QLabel(QString::fromStdString(m_messages.text(id)), this); };
    grid->addWidget(label(TextId::SettingLabel), 0, 0);
    grid->addWidget(m_property, 0, 1, 1, 3);
    grid->addWidget(label(TextId::ValueLabel), 1, 0);
    grid->addWidget(m_value, 1, 1, 1, 3);
    grid->addWidget(label(TextId::MinimumLabel), 2, 0);
    grid->addWidget(m_min, 2, 1);
    grid->addWidget(label(TextId::MaximumLabel), 2, 2);
    grid->addWidget(m_max, 2, 3);
    grid->addWidget(label(TextId::DescriptionLabel), 3, 0, Qt::AlignTop);
    grid->addWidget(m_description, 3, 1, 1, 3);
    // The description row takes any spare height, and the minimum and maximum columns share the
    // spare width equally.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_apply = new QPushButton(qtext(TextId::ApplyButton), this);
    m_apply->setObjectName("cmdApply");
    m_apply->setDefault(true);
    m_close = new QPushButton(qtext(TextId::CloseButton), this);
    m_close->setObjectName("cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(categories);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    // Connecting is left until every widget pointer exists.
    wire();
}

ExtendedWindow::~ExtendedWindow() = default;

QString ExtendedWindow::qtext(TextId id) const
{
    return QString::fromStdString(m_messages.text(id));
}

void ExtendedWindow::wire()
{
    for (std::size_t i = 0; i < m_categories.size(); ++i)
        connect(m_categories[i], &QRadioButton::clicked, this, [this, i] { categoryChosen(static_cast<int>(i)); });
    connect(m_property, &QComboBox::currentIndexChanged, this, &ExtendedWindow::propertyChosen);
    connect(m_value, &QLineEdit::textEdited, this, &ExtendedWindow::valueEdited);
    connect(m_apply, &QPushButton::clicked, this, &ExtendedWindow::applyValue);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void ExtendedWindow::onLoad()
{
    // GetFormText: one visible option per category (at most six).
    const auto& categories = m_model.categories();
    // The loop stops at whichever runs out first. Categories beyond the array get no button, and
    // buttons without a category stay hidden.
    for (std::size_t i = 0; i < m_categories.size() && i < categories.size(); ++i) {
        m_categories[i]->setText(QString::fromStdString(categories[i].name));
        m_categories[i]->setVisible(true);
    }
    // A starting position past the last button checks nothing and chooses no category, so the
    // combo stays empty.
    const int start = m_model.startingCategory();
    if (start < static_cast<int>(m_categories.size())) {
        {
            // The button is checked under the guard, and the guard ends before categoryChosen
            // runs, because categoryChosen returns at once while the flag is set.
            UpdatingControls guard(m_state);
            m_categories[static_cast<std::size_t>(start)]->setChecked(true);
        }
        categoryChosen(start);
    }
}

bool ExtendedWindow::queryUnload()
{
    return m_model.mayClose();
}

void ExtendedWindow::categoryChosen(int position)
{
    if (m_state.updatingControls)
        return;
    m_frame.closeNotice();
    // The model returns the row indices of the properties this category lists, in the order they
    // are shown; the test sees them sorted by name.
    const std::vector<std::size_t> rows = m_model.chooseCategory(position);
    {
        UpdatingControls guard(m_state);
        m_property->clear();
        for (std::size_t row : rows)
            m_property->addItem(QString::fromStdString(m_model.propertyName(row)), static_cast<int>(row));
        // Setting the index under the guard keeps currentIndexChanged from running propertyChosen
        // while the list is half built. An empty list gives index -1, so currentData is invalid.
        m_property->setCurrentIndex(rows.empty() ? -1 : 0);
    }
    // Called once, explicitly, after the guard ends, so the model and the cells follow the new
    // first row.
    propertyChosen();
}

void ExtendedWindow::propertyChosen()
{
    if (m_state.updatingControls)
        return;
    const QVariant data = m_property->currentData();
    // No current item means no valid data, and then nullopt clears the model's property, so p is
    // null and all three cells become empty.
    m_model.chooseProperty(data.isValid() ? std::optional<std::size_t>(data.toInt()) : std::nullopt);
    const ExtProperty* p = m_model.property();
    UpdatingControls guard(m_state);
    m_description->setText(p ? QString::fromStdString(p->description) : QString());
    m_min->setText(p ? QString::fromStdString(p->minimum) : QString());
    m_max->setText(p ? QString::fromStdString(p->maximum) : QString());
    m_value->setText(QString::fromStdString(m_model.value()));
    // The box now shows the model's value, so the modified colour is cleared.
    m_value->setStyleSheet(QString());
}

void ExtendedWindow::valueEdited()
{
    if (m_state.updatingControls)
        return;
    // The model may hand back other text than was typed. For example, typing x into a numeric
    // setting that loaded 0 comes back as 0, and the box is rewritten under the guard only when
    // the two differ.
    const std::string shown = m_model.edit(m_value->text().toStdString());
    if (shown != m_value->text().toStdString()) {
        UpdatingControls guard(m_state);
        m_value->setText(QString::fromStdString(shown));
    }
    // The text stays blue for as long as the model reports an unwritten edit.
    m_value->setStyleSheet(m_model.modified() ? "color: #0000ff;" : QString());
}

bool ExtendedWindow::applyValue()
{
    m_frame.closeNotice();
    // On a refusal the focus returns to the value box, except when the write itself failed or no
    // setting is chosen.
    const bool ok = m_model.apply();
    if (ok)
        m_value->setStyleSheet(QString());
    else if (m_model.lastRefusal() != ExtendedModel::Refusal::WriteFailed &&
             m_model.lastRefusal() != ExtendedModel::Refusal::NoSetting)
        m_value->setFocus();
    return ok;
}

bool ExtendedWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the value box is swallowed: it neither applies nor closes.
    if (watched == m_value && event->type() == QEvent::KeyPress) {
        // The cast is sound because the event type is KeyPress. Other keys, and events for other
        // objects, go to the base filter.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return ChildWindow::eventFilter(watched, event);
}

ChildWindow* buildExtendedWindow(const WindowServices& s)
{
    ChildFrame& frame = s.frame;
    // The pause callback keeps a reference to the frame to pause it. The last callback, which the
    // test counts as a rate notice, does nothing here.
    ExtendedDeps deps{s.link, s.messages, s.state, s.config, s.tuneLog, s.extCategories, s.extProperties,
                      [&frame](double seconds) { frame.pauseSeconds(seconds); }, [] {}};
    return new ExtendedWindow(s.frame, std::move(deps));
}

}  // namespace vantor

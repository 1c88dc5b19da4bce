#pragma once
// frmExtendedProperties: raw access to the compass parameters that the
// configuration file's [Extended Properties] lists, by category — a thin
// view over ExtendedModel.

#include <array>
#include <memory>

#include "core/shell/child_window.h"
#include "tuning/windows/extended/extended_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantor {

class ExtendedWindow final : public ChildWindow {
    Q_OBJECT
public:
    ExtendedWindow(ChildFrame& frame, ExtendedDeps deps);
    ~ExtendedWindow() override;

    ExtendedModel& model() { return m_model; }

protected:
    void onLoad() override;
    bool queryUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void categoryChosen(int position);
    void propertyChosen();
    void valueEdited();
    bool applyValue();
    QString qtext(TextId id) const;

    ChildFrame& m_frame;
    Messages& m_messages;
    ProgramState& m_state;
    ExtendedModel m_model;
    std::array<QRadioButton*, kMaxExtCategories> m_categories{};
    QComboBox* m_property = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_min = nullptr;
    QLabel* m_max = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_close = nullptr;
};

// The builder registered for ChildKind::Extended (app/window_builders.cpp).
ChildWindow* buildExtendedWindow(const WindowServices& services);

}  // namespace vantor

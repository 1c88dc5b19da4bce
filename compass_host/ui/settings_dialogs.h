/*
 * Declares four Qt dialogs and a row widget that two of them share. Each dialog holds its run
 * object by value, builds child widgets, and keeps raw pointers to them that it hands out through
 * accessors. SettingsFields works on a SettingsForm held by reference; both InitialValuesDialog
 * and StartupDefaultsDialog embed one. Widget arrays are indexed by casting a Field or int to
 * size_t, so callers must pass values within the array sizes. StartupDefaultsDialog and
 * CompensationDialog override exec, and every dialog overrides reject.
 */
#pragma once
// The settings dialogs: "Initializations", "Start-Up Defaults", "Compass
// Compensation" and "Magnetic Declination (WMM)". Each is a view over its
// plain run (model/*_run.h): it forwards what the user does, shows what the
// run holds, and closes when the run ends.

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

#include "model/compensation_run.h"
#include "model/initial_values_run.h"
#include "model/startup_defaults_run.h"
#include "model/wmm_run.h"

// Forward declarations are enough because only pointers to these widgets appear here; any file
// that calls through those pointers needs the Qt headers.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace orbisk {

// The five rows shared by "Initializations" and "Start-Up Defaults".
class SettingsFields final : public QWidget {
    Q_OBJECT
public:
    SettingsFields(SettingsForm& form, QWidget* parent = nullptr);

    void refresh();
    // The field that has the keyboard focus, if any.
    std::optional<Field> focusedField() const;
    void focusField(Field field);

    // Indexes by the Field's underlying value, so it must lie in 0..4 to fit the five-element
    // arrays; for example, a Field with value 2 selects the third row.
    QLineEdit* edit(Field f) const { return m_edits[static_cast<std::size_t>(f)]; }
    QCheckBox* load(Field f) const { return m_loads[static_cast<std::size_t>(f)]; }
    QRadioButton* east() const { return m_east; }
    QRadioButton* west() const { return m_west; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void edited(Field field, const QString& text);

    // A reference member, so the form passed to the constructor must outlive this widget.
    SettingsForm& m_form;
    // One slot per row in Field order; the {} initialiser leaves each slot null until the widget
    // is built.
    std::array<QLineEdit*, 5> m_edits{};
    std::array<QCheckBox*, 5> m_loads{};
    QRadioButton* m_east;
    QRadioButton* m_west;
    // Groups the two radio buttons, which by QButtonGroup's default makes them exclusive, so
    // checking east unchecks west.
    QButtonGroup* m_eastWest;
};

class InitialValuesDialog final : public QDialog {
    Q_OBJECT
public:
    InitialValuesDialog(CompassHost& host, const InitialValues& values, QWidget* parent = nullptr);
    InitialValuesRun& run() { return m_run; }
    SettingsFields* fields() const { return m_fields; }
    QPushButton* okButton() const { return m_ok; }

    void accept() override;
    void reject() override;

private:
    // Held by value, so the run is created and destroyed with the dialog, and run() returns a
    // reference that is valid only while the dialog exists.
    InitialValuesRun m_run;
    SettingsFields* m_fields;
    QPushButton* m_ok;
    QLabel* m_sending;
};

class StartupDefaultsDialog final : public QDialog {
    Q_OBJECT
public:
    StartupDefaultsDialog(CompassHost& host, QWidget* parent = nullptr);
    StartupDefaultsRun& run() { return m_run; }
    SettingsFields* fields() const { return m_fields; }
    QPushButton* okButton() const { return m_ok; }
    // Sends the read request once shown, and runs the dialog.
    int exec() override;

    void accept() override;
    void reject() override;

private:
    void refresh();

    StartupDefaultsRun m_run;
    SettingsFields* m_fields;
    QPushButton* m_ok;
    QLabel* m_state;
};

class CompensationDialog final : public QDialog {
    Q_OBJECT
public:
    CompensationDialog(CompassHost& host, QWidget* parent = nullptr);
    CompensationRun& run() { return m_run; }
    // i must lie in 0..7 to fit the eight bin bars; the index is cast to size_t without a range
    // check.
    QProgressBar* bin(int i) const { return m_bins[static_cast<std::size_t>(i)]; }
    QProgressBar* computation() const { return m_computation; }
    QLabel* result() const { return m_result; }
    QPushButton* button() const { return m_button; }
    int exec() override;

    void reject() override;  // Escape and the close box abort a running routine too

private:
    void refresh();

    CompensationRun m_run;
    std::array<QProgressBar*, 8> m_bins{};
    QProgressBar* m_computation;
    QLabel* m_result;
    QPushButton* m_button;
};

class WmmDialog final : public QDialog {
    Q_OBJECT
public:
    // The model arrives as a shared_ptr to const, so the dialog can read it but not change it.
    WmmDialog(CompassHost& host, std::shared_ptr<const wmm::MagneticModel> model, QWidget* parent = nullptr);
    WmmRun& run() { return m_run; }
    QLineEdit* latitude() const { return m_lat; }
    QLineEdit* longitude() const { return m_lon; }
    QLineEdit* day() const { return m_day; }
    QLineEdit* year() const { return m_year; }
    QLineEdit* altitude() const { return m_alt; }
    QComboBox* month() const { return m_month; }
    QRadioButton* north() const { return m_north; }
    QRadioButton* south() const { return m_south; }
    QRadioButton* east() const { return m_east; }
    QRadioButton* west() const { return m_west; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* ownEvaluation() const { return m_own; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void refresh();
    void fieldLeft(QLineEdit* edit);

    WmmRun m_run;
    QLineEdit *m_lat, *m_lon, *m_day, *m_year, *m_alt;
    QComboBox* m_month;
    QRadioButton *m_north, *m_south, *m_east, *m_west;
    QPushButton *m_submit, *m_cancel;
    QLabel* m_own;
    QLabel* m_waiting;
};

}  // namespace orbisk

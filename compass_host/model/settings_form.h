#pragma once
// The five fields that "Initializations" and "Start-Up Defaults" share:
// declination (shown as its absolute value with "E" or "W"), azimuth, roll
// and pitch offsets in degrees, and the orientation rate in Hz (kept as the
// module's interval in ms), each with its "Load" box.
//
// The dialog forwards what the user does (an edit, leaving a field, a click
// on "E", "W" or a "Load" box) and shows what the form then holds. Text the
// form writes itself (filling, reformatting, restoring) is not an edit and
// never changes a "Load" box, so the dialog must only forward edits made by
// the user (QLineEdit::textEdited, QAbstractButton::clicked).
//
// A good value typed into a field checks its "Load" box; a bad one shows
// "Numbers only, please." (a negative rate "Negative frequency?") and the
// field takes the focus back with its text selected. Unchecking "Load"
// restores the value the dialog was opened with (or read from the module).

#include <array>
#include <optional>
#include <string>

#include "model/message_service.h"

namespace orbisk {

enum class Field { Declination, Azimuth, Roll, Pitch, Rate };
inline constexpr std::array kAllFields = {Field::Declination, Field::Azimuth, Field::Roll, Field::Pitch, Field::Rate};
inline constexpr std::array kAngleFields = {Field::Declination, Field::Azimuth, Field::Roll, Field::Pitch};

struct FormValues {
    double declination = 0;  // degrees, east positive
    double azimuthOffset = 0;
    double rollOffset = 0;
    double pitchOffset = 0;
    int intervalMs = 0;
};

class SettingsForm {
public:
    enum class East { Unset, East, West };
    enum class OkCheck { Proceed, Ignore, Refused };

    explicit SettingsForm(MessageService& messages) : m_messages(messages) {}

    // Fills every field from values read from the module; they become the
    // values that an unchecked "Load" box restores. No "Load" box changes.
    void fill(const FormValues& values);
    // Clears the "Load" box of a field (its group was sent).
    void clearLoad(Field field) { at(field).load = false; }

    const std::string& text(Field field) const { return at(field).text; }
    bool load(Field field) const { return at(field).load; }
    East eastWest() const { return m_east; }
    const FormValues& values() const { return m_values; }

    // ---- what the user did. False: the field takes the focus back, its text selected.
    bool edited(Field field, const std::string& text);
    void focusLeft(Field field);
    void eastClicked();
    void westClicked();
    void loadClicked(Field field, bool checked);
    // OK pressed while `focused` has the focus. Refused: `focusTo` should take it.
    OkCheck checkForOk(std::optional<Field> focused, Field& focusTo);

private:
    struct State {
        std::string text;
        bool load = false;
    };
    State& at(Field f) { return m_fields[static_cast<std::size_t>(f)]; }
    const State& at(Field f) const { return m_fields[static_cast<std::size_t>(f)]; }
    double& angle(FormValues& v, Field f);
    void showDeclination();
    void showField(Field field);
    bool numbersOnly();

    MessageService& m_messages;
    std::array<State, 5> m_fields;
    FormValues m_values;
    FormValues m_opened;
    East m_east = East::Unset;
    std::optional<double> m_typedRate;  // Hz, until the rate field is left
};

}  // namespace orbisk

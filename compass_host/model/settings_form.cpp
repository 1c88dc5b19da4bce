#include "model/settings_form.h"

#include <cmath>

#include "model/number_entry.h"

namespace orbisk {

double& SettingsForm::angle(FormValues& v, Field f)
{
    switch (f) {
    case Field::Declination: return v.declination;
    case Field::Azimuth: return v.azimuthOffset;
    case Field::Roll: return v.rollOffset;
    case Field::Pitch: return v.pitchOffset;
    case Field::Rate: break;
    }
    return v.declination;  // not reached: the rate is no angle
}

void SettingsForm::showDeclination()
{
    at(Field::Declination).text = angleText(std::fabs(m_values.declination));
    m_east = m_values.declination < 0 || std::signbit(m_values.declination) ? East::West : East::East;
}

void SettingsForm::showField(Field field)
{
    if (field == Field::Declination)
        showDeclination();
    else if (field == Field::Rate)
        at(field).text = rateTextForModuleInterval(m_values.intervalMs);
    else
        at(field).text = angleText(angle(m_values, field));
}

void SettingsForm::fill(const FormValues& values)
{
    m_values = m_opened = values;
    m_typedRate.reset();
    for (Field f : kAllFields)
        showField(f);
}

bool SettingsForm::numbersOnly()
{
    m_messages.show({"Tsk, Tsk!", "Numbers only, please.", MessageIcon::Error});
    return false;
}

bool SettingsForm::edited(Field field, const std::string& text)
{
    at(field).text = text;
    const std::optional<double> value = parseNumber(text);
    if (!value)
        return numbersOnly();
    if (field == Field::Rate) {
        if (*value < 0) {
            m_messages.show({"Huh!?", "Negative frequency?", MessageIcon::Error});
            return false;
        }
        m_typedRate = *value;
        at(field).load = true;
        return true;
    }
    angle(m_values, field) = *value;
    at(field).load = true;
    return true;
}

void SettingsForm::focusLeft(Field field)
{
    if (field == Field::Rate) {
        // A rate the parser refuses (or a negative one) is forgotten: the
        // field shows the interval it held before.
        const std::optional<double> typed = parseNumber(at(field).text);
        if (m_typedRate && typed && *typed >= 0) {
            m_values.intervalMs = rateToInterval(*typed);
            at(field).text = rateTextForTypedInterval(m_values.intervalMs);
        } else if (at(field).load || m_typedRate) {
            at(field).text = rateTextForTypedInterval(m_values.intervalMs);
        }
        m_typedRate.reset();
        return;
    }
    if (field != Field::Declination || !at(field).load)
        return;
    // Leading characters that are no part of a number choose the side: a
    // '-' west, anything else east; without any the side stays.
    const std::string& text = at(field).text;
    std::size_t i = 0;
    bool sawSign = false, west = false;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && text[i] != '.') {
        sawSign = true;
        west = west || text[i] == '-';
        ++i;
    }
    if (sawSign)
        m_east = west ? East::West : East::East;
    else if (m_east == East::Unset)
        m_east = m_values.declination < 0 ? East::West : East::East;
    if (const std::optional<double> rest = parseNumber(text.substr(i)))
        m_values.declination = std::fabs(*rest);
    else
        m_values.declination = std::fabs(m_values.declination);
    if (m_east == East::West)
        m_values.declination = -m_values.declination;
    at(field).text = angleText(std::fabs(m_values.declination));
}

void SettingsForm::eastClicked()
{
    const bool wasWest = m_east == East::West;
    m_east = East::East;
    if (m_values.declination < 0 || (wasWest && std::signbit(m_values.declination))) {
        m_values.declination = std::fabs(m_values.declination);
        at(Field::Declination).load = true;
        at(Field::Declination).text = angleText(m_values.declination);
    }
}

void SettingsForm::westClicked()
{
    m_east = East::West;
    if (m_values.declination >= 0 && !std::signbit(m_values.declination)) {
        m_values.declination = -m_values.declination;
        at(Field::Declination).load = true;
        at(Field::Declination).text = angleText(std::fabs(m_values.declination));
    }
}

void SettingsForm::loadClicked(Field field, bool checked)
{
    at(field).load = checked;
    if (checked)
        return;
    if (field == Field::Rate) {
        m_values.intervalMs = m_opened.intervalMs;
        m_typedRate.reset();
    } else {
        angle(m_values, field) = angle(m_opened, field);
    }
    showField(field);
}

SettingsForm::OkCheck SettingsForm::checkForOk(std::optional<Field> focused, Field& focusTo)
{
    if (focused == Field::Declination && at(Field::Declination).load)
        return OkCheck::Ignore;
    // Enter in the rate field: the rate typed counts, not the one before it.
    if (focused == Field::Rate)
        focusLeft(Field::Rate);
    for (Field f : kAngleFields) {
        const double v = angle(m_values, f);
        if (at(f).load && !(v > -180 && v < 180)) {
            m_messages.show({"Please Do Better", "Should be +/-180, please.", MessageIcon::Error});
            focusTo = f;
            return OkCheck::Refused;
        }
    }
    return OkCheck::Proceed;
}

}  // namespace orbisk

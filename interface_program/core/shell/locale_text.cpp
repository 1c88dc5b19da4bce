#include "core/shell/locale_text.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace vantor {

namespace {

QDateTime local(std::chrono::system_clock::time_point when)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// The locale's long time format without its time zone ("t"): a time of day
// stamped on every line needs no zone name, and the short date beside it
// has none either.
QString longTimeFormat()
{
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

}  // namespace

std::string localeShortDate(std::chrono::system_clock::time_point when)
{
    return QLocale().toString(local(when).date(), QLocale::ShortFormat).toStdString();
}

std::string localeLongTime(std::chrono::system_clock::time_point when)
{
    return QLocale().toString(local(when).time(), longTimeFormat()).toStdString();
}

std::string localeDateTime(std::chrono::system_clock::time_point when)
{
    return localeShortDate(when) + " " + localeLongTime(when);
}

}  // namespace vantor

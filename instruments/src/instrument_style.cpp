/*
 * Builds the fonts for instrument markings, sized in logical pixels, and for charts, sized in
 * points.
 */
#include "instruments/instrument_style.h"

namespace instruments::style {

QFont font(FontRole role, qreal logicalPixelSize)
{
    QFont f(role == FontRole::Numeral ? QStringLiteral("DejaVu Sans Condensed")
                                      : QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Rounded to whole pixels and at least 1, so 0.4 becomes 1; the Small role is DemiBold and the
    // others Bold.
    f.setPixelSize(qMax(1, qRound(logicalPixelSize)));
    f.setWeight(role == FontRole::Small ? QFont::DemiBold : QFont::Bold);
    return f;
}

QFont chartFont(qreal pointSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    return f;
}

} // namespace instruments::style

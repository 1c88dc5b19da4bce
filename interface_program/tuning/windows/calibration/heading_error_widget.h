#pragma once
// A small chart of the heading errors a calibration predicts over a full
// turn: with the old offsets, with the new ones and, after a soft-iron fit,
// with the matrix too. Empty until results exist.

#include <QWidget>

#include <array>
#include <optional>

#include "tuning/windows/calibration/heading_error.h"

namespace vantor {

class HeadingErrorWidget final : public QWidget {
    Q_OBJECT
public:
    explicit HeadingErrorWidget(QWidget* parent = nullptr);

    void setCurve(const std::optional<HeadingErrorCurve>& curve);
    // Title and the three legend entries.
    void setTexts(const QString& title, const std::array<QString, 3>& legend);
    const std::optional<HeadingErrorCurve>& curve() const { return m_curve; }
    // The vertical half-range [deg] the chart uses for the curve now shown.
    double scaleDegrees() const;

    QSize sizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<HeadingErrorCurve> m_curve;
    QString m_title;
    std::array<QString, 3> m_legend;
};

}  // namespace vantor

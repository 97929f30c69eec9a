// The pie chart of availability tracking: the downtime shares as slices of a Qt Charts pie, each
// slice in a colour that colour-blind operators can tell apart, with its own hatching and a label,
// and under the pie the two legend lines in the colours of their slices.
#pragma once

#include <QColor>
#include <QWidget>

#include "gui_availtrack.h"

class QChart;
class QChartView;
class QLabel;
class QPieSeries;

class gui_AvailTracking_Chart_c : public QWidget {
public:
    // Fills the placeholder: the chart and its legend lines go into it.
    explicit gui_AvailTracking_Chart_c(QWidget* placeholder);

    // Clears the chart and draws the figures' slices and legends; figures that could not be
    // calculated leave it empty.
    void Show(const GUI_AT_Figures& figures);
    void Clear();

    QChart* Chart() const { return chart_; }
    QPieSeries* Series() const { return series_; }
    QString UnplannedLegend() const;
    QString PlannedLegend() const;

    // The colour and the label of a slice kind.
    static QColor Colour(GUI_AT_SliceKind kind);
    static QString SliceName(GUI_AT_SliceKind kind);
    // A brush of the kind's colour with its hatching (none for the no-downtime slice).
    static QBrush Brush(GUI_AT_SliceKind kind);

private:
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QPieSeries* series_ = nullptr;
    QLabel* unplannedLegend_ = nullptr;
    QLabel* plannedLegend_ = nullptr;
};

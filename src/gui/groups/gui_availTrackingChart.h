// The pie chart of availability tracking: the downtime shares as slices of a Qt Charts pie, each
// slice in a colour that colour-blind operators can tell apart, with its own hatching and a label,
// and under the pie the two legend lines in the colours of their slices (made legible on the
// window's colour, light or dark).
#pragma once

#include <QBrush>
#include <QColor>
#include <QPalette>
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
    // A brush of the kind's colour with its hatching (none for the no-downtime slice), drawn for a
    // screen of that device pixel ratio.
    static QBrush Brush(GUI_AT_SliceKind kind, qreal dpr = 1);
    // The legend text's colour: the slice's, made legible on the palette's window colour.
    static QColor LegendColour(GUI_AT_SliceKind kind, const QPalette& pal);

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ApplyColours();

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QPieSeries* series_ = nullptr;
    QLabel* unplannedLegend_ = nullptr;
    QLabel* plannedLegend_ = nullptr;
    QLabel* unplannedSwatch_ = nullptr;
    QLabel* plannedSwatch_ = nullptr;
};

#include "gui_availTrackingChart.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Colours from a palette chosen to stay distinct under the common colour-vision deficiencies:
// vermilion, blue and bluish green.
const QColor kUnplanned(0xD5, 0x5E, 0x00);
const QColor kPlanned(0x00, 0x72, 0xB2);
const QColor kNone(0x00, 0x9E, 0x73);

// A swatch of the slice's brush for the legend line.
QPixmap swatch(GUI_AT_SliceKind kind, qreal dpr) {
    const int side = 14;
    QPixmap p(QSize(side, side) * dpr);
    p.setDevicePixelRatio(dpr);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(gui_AvailTracking_Chart_c::Brush(kind));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    return p;
}

QLabel* legendLine(QWidget* parent, GUI_AT_SliceKind kind, QLabel** text) {
    auto* row = new QWidget(parent);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* box = new QLabel(row);
    box->setPixmap(swatch(kind, parent->devicePixelRatioF()));
    *text = new QLabel(row);
    (*text)->setObjectName(kind == GUI_AT_SLICE_UNPLANNED ? QStringLiteral("unplannedLegend")
                                                          : QStringLiteral("plannedLegend"));
    // The text in the slice's colour, darkened enough to read on the window's background.
    (*text)->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                               .arg(gui_AvailTracking_Chart_c::Colour(kind).darker(130).name()));
    lay->addWidget(box);
    lay->addWidget(*text, 1);
    return box;
}

} // namespace

QColor gui_AvailTracking_Chart_c::Colour(GUI_AT_SliceKind kind) {
    switch (kind) {
    case GUI_AT_SLICE_UNPLANNED:
        return kUnplanned;
    case GUI_AT_SLICE_PLANNED:
        return kPlanned;
    default:
        return kNone;
    }
}

QString gui_AvailTracking_Chart_c::SliceName(GUI_AT_SliceKind kind) {
    switch (kind) {
    case GUI_AT_SLICE_UNPLANNED:
        return QStringLiteral("Unplanned");
    case GUI_AT_SLICE_PLANNED:
        return QStringLiteral("Planned");
    default:
        return QStringLiteral("No Downtime");
    }
}

QBrush gui_AvailTracking_Chart_c::Brush(GUI_AT_SliceKind kind) {
    const QColor c = Colour(kind);
    if (kind == GUI_AT_SLICE_NONE) return QBrush(c);
    // A tile of the colour with white lines: diagonal for unplanned, crossing for planned, so the
    // slices differ in pattern as well as in colour (and in a grey print).
    const int side = 12;
    QImage tile(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(c);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 170), 3));
    if (kind == GUI_AT_SLICE_UNPLANNED) {
        for (int o = -side * 2; o <= side * 2; o += side)
            p.drawLine(o, side * 2, o + side * 2, 0);
    } else {
        p.drawLine(0, side, side * 2, side);
        p.drawLine(side, 0, side, side * 2);
    }
    p.end();
    return QBrush(tile);
}

gui_AvailTracking_Chart_c::gui_AvailTracking_Chart_c(QWidget* placeholder) : QWidget(placeholder) {
    setObjectName(QStringLiteral("availTrackingChart"));
    chart_ = new QChart();
    chart_->legend()->hide(); // the legend lines below say what every slice is, present or not
    chart_->setBackgroundVisible(false);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setAnimationOptions(QChart::NoAnimation);
    series_ = new QPieSeries();
    series_->setPieSize(0.62);
    chart_->addSeries(series_);
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(260, 200);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_, 1);
    auto* legends = new QWidget(this);
    auto* ll = new QVBoxLayout(legends);
    ll->setContentsMargins(8, 0, 8, 4);
    legendLine(legends, GUI_AT_SLICE_UNPLANNED, &unplannedLegend_);
    legendLine(legends, GUI_AT_SLICE_PLANNED, &plannedLegend_);
    ll->addWidget(unplannedLegend_->parentWidget());
    ll->addWidget(plannedLegend_->parentWidget());
    lay->addWidget(legends);

    if (placeholder) {
        auto* host = placeholder->layout();
        if (!host) host = new QVBoxLayout(placeholder);
        host->setContentsMargins(0, 0, 0, 0);
        host->addWidget(this);
    }
}

void gui_AvailTracking_Chart_c::Clear() {
    series_->clear();
    unplannedLegend_->clear();
    plannedLegend_->clear();
}

void gui_AvailTracking_Chart_c::Show(const GUI_AT_Figures& f) {
    Clear();
    if (!f.calculable) return;
    for (const GUI_AT_Slice& s : f.slices) {
        // The slice says what it is; its share stands in the legend lines below the pie.
        auto* slice = new QPieSlice(SliceName(s.kind), qreal(s.value));
        slice->setBrush(Brush(s.kind));
        slice->setPen(QPen(Qt::white, 1.5));
        slice->setLabelVisible(true);
        // A lone slice carries its label inside; beside others each label stands outside its slice.
        const bool alone = f.slices.size() == 1;
        slice->setLabelPosition(alone ? QPieSlice::LabelInsideHorizontal : QPieSlice::LabelOutside);
        slice->setLabelColor(alone ? QColor(Qt::white) : palette().color(QPalette::WindowText));
        QFont font = slice->labelFont();
        font.setBold(true);
        slice->setLabelFont(font);
        series_->append(slice);
    }
    unplannedLegend_->setText(QString::fromStdString(f.unplannedLegend));
    plannedLegend_->setText(QString::fromStdString(f.plannedLegend));
}

QString gui_AvailTracking_Chart_c::UnplannedLegend() const {
    return unplannedLegend_->text();
}
QString gui_AvailTracking_Chart_c::PlannedLegend() const {
    return plannedLegend_->text();
}

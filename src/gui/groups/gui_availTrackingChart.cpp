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

#include <algorithm>
#include <tuple>

#include "tk_widgets.h"

namespace {

// Colours from a palette chosen to stay distinct under the common colour-vision deficiencies:
// vermilion, blue and bluish green.
const QColor kUnplanned(0xD5, 0x5E, 0x00);
const QColor kPlanned(0x00, 0x72, 0xB2);
const QColor kNone(0x00, 0x9E, 0x73);

// The hatching: lines every kHatchPeriod pixels along a row, kHatchWidth wide, a light tint of
// the slice's colour.
constexpr int kHatchPeriod = 7;
constexpr qreal kHatchWidth = 1.6;

// A swatch of the slice's brush for the legend line, framed in the text colour.
QPixmap swatch(GUI_AT_SliceKind kind, const QColor& frame, qreal dpr) {
    const int side = 14;
    QPixmap p(QSize(side, side) * dpr);
    p.setDevicePixelRatio(dpr);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(gui_AvailTracking_Chart_c::Brush(kind, dpr));
    painter.setPen(QPen(frame, 1));
    painter.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    return p;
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

QBrush gui_AvailTracking_Chart_c::Brush(GUI_AT_SliceKind kind, qreal dpr) {
    const QColor c = Colour(kind);
    if (kind == GUI_AT_SLICE_NONE) return QBrush(c);
    // Fine diagonal hatching over the colour, rising for unplanned and falling for planned, so
    // that the slices differ in pattern as well as in colour (and in a grey print). The tile is
    // drawn at the screen's resolution and repeats without a seam: each line leaves the tile
    // where its continuation enters the next one.
    dpr = std::max<qreal>(dpr, 1);
    const int side = std::max(4, qRound(kHatchPeriod * dpr));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(c);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QColor line = c.lighter(165);
    line.setAlpha(200);
    p.setPen(QPen(line, kHatchWidth * dpr, Qt::SolidLine, Qt::FlatCap));
    const bool rising = kind == GUI_AT_SLICE_UNPLANNED;
    for (int k = -1; k <= 1; k++) {
        const qreal o = k * side;
        if (rising)
            p.drawLine(QPointF(o - 1, side + 1), QPointF(o + side + 1, -1));
        else
            p.drawLine(QPointF(o - 1, -1), QPointF(o + side + 1, side + 1));
    }
    p.end();
    QBrush brush(tile);
    // The tile is in device pixels: scaled back to logical ones, so it is not enlarged again.
    if (dpr != 1) brush.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    return brush;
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
    for (GUI_AT_SliceKind kind : {GUI_AT_SLICE_UNPLANNED, GUI_AT_SLICE_PLANNED}) {
        auto* row = new QWidget(legends);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* box = new QLabel(row);
        auto* text = new QLabel(row);
        QFont bold = text->font();
        bold.setBold(true);
        text->setFont(bold);
        rl->addWidget(box);
        rl->addWidget(text, 1);
        ll->addWidget(row);
        if (kind == GUI_AT_SLICE_UNPLANNED) {
            text->setObjectName(QStringLiteral("unplannedLegend"));
            unplannedSwatch_ = box;
            unplannedLegend_ = text;
        } else {
            text->setObjectName(QStringLiteral("plannedLegend"));
            plannedSwatch_ = box;
            plannedLegend_ = text;
        }
    }
    lay->addWidget(legends);
    ApplyColours();

    if (placeholder) {
        auto* host = placeholder->layout();
        if (!host) host = new QVBoxLayout(placeholder);
        host->setContentsMargins(0, 0, 0, 0);
        host->addWidget(this);
    }
}

QColor gui_AvailTracking_Chart_c::LegendColour(GUI_AT_SliceKind kind, const QPalette& pal) {
    return tk_LegibleOn(Colour(kind), pal.color(QPalette::Window));
}

void gui_AvailTracking_Chart_c::ApplyColours() {
    // Everything drawn here that is not the slices' own colour follows the palette, and is drawn
    // again when the palette changes (a desktop switched between light and dark).
    const QPalette pal = palette();
    const qreal dpr = devicePixelRatioF();
    const QColor text = pal.color(QPalette::WindowText);
    for (auto [kind, box, label] : {std::tuple{GUI_AT_SLICE_UNPLANNED, unplannedSwatch_, unplannedLegend_},
                                    std::tuple{GUI_AT_SLICE_PLANNED, plannedSwatch_, plannedLegend_}}) {
        box->setPixmap(swatch(kind, text, dpr));
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, LegendColour(kind, pal));
        label->setPalette(lp);
    }
    const bool alone = series_->count() == 1;
    for (QPieSlice* slice : series_->slices()) {
        const auto kind = GUI_AT_SliceKind(slice->property("sliceKind").toInt());
        slice->setBrush(Brush(kind, dpr));
        // Slices are set apart by a gap of the window's colour.
        slice->setPen(QPen(pal.color(QPalette::Window), 1.5));
        // A lone slice's label stands on the slice (in black or white, whichever reads better on
        // its colour), the others' beside it on the window.
        const QColor c = Colour(kind);
        const QColor onSlice =
            tk_Contrast(Qt::white, c) >= tk_Contrast(Qt::black, c) ? QColor(Qt::white) : QColor(Qt::black);
        slice->setLabelColor(alone ? onSlice : text);
    }
}

void gui_AvailTracking_Chart_c::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) ApplyColours();
}

void gui_AvailTracking_Chart_c::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ApplyColours(); // on its screen now: the hatching at that screen's resolution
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
        slice->setProperty("sliceKind", int(s.kind));
        slice->setLabelVisible(true);
        // A lone slice carries its label inside; beside others each label stands outside its slice.
        slice->setLabelPosition(f.slices.size() == 1 ? QPieSlice::LabelInsideHorizontal
                                                     : QPieSlice::LabelOutside);
        QFont font = slice->labelFont();
        font.setBold(true);
        slice->setLabelFont(font);
        series_->append(slice);
    }
    ApplyColours();
    unplannedLegend_->setText(QString::fromStdString(f.unplannedLegend));
    plannedLegend_->setText(QString::fromStdString(f.plannedLegend));
}

QString gui_AvailTracking_Chart_c::UnplannedLegend() const {
    return unplannedLegend_->text();
}
QString gui_AvailTracking_Chart_c::PlannedLegend() const {
    return plannedLegend_->text();
}

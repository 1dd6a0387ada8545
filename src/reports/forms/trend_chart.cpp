// The trend charts, drawn once through the report canvas: the page, the PDF
// and the comparison window all replay this routine, so every output shows
// the same picture. Text keeps its size; labels that would run into each
// other are spread over two rows or thinned, never shrunk.
#include "reports/forms/changes.h"

#include "kit/look.h"
#include "kit/money.h"
#include "reports/engine/canvas.h"

#include <algorithm>
#include <cmath>

namespace nettora::reports {

namespace {

// A size above the forms' 8 points: the window shows the charts scaled
// down to its width.
const FontSpec TitleFont{12, true};
const FontSpec AxisFont{9, false};
const FontSpec LegendFont{10, false};
const QColor GridGrey{0xDD, 0xE1, 0xE6};
const QColor AxisGrey{0x80, 0x89, 0x93};

// A step of 1, 2, 2.5 or 5 times a power of ten, at least raw.
double niceStep(double raw)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * magnitude >= raw - 1e-9)
            return f * magnitude;
    return 10 * magnitude;
}

void textAt(PageCanvas &canvas, double x, double top, const QString &text, const FontSpec &font, Align align,
            const QColor &color = look::Ink)
{
    const double w = metrics::width(text, font);
    const double left = align == Align::Left ? x : align == Align::Right ? x - w : x - w / 2;
    canvas.text(left, top + metrics::ascent(font), text, font, color);
}

// Wrapped text from top in the width; returns its foot.
double paragraph(PageCanvas &canvas, double x, double top, double width, const QString &text, const FontSpec &font,
                 const QColor &color = look::Ink)
{
    const double lh = metrics::lineHeight(font);
    for (const QString &line : metrics::wrap(text, width, font)) {
        canvas.text(x, top + metrics::ascent(font), line, font, color);
        top += lh;
    }
    return top;
}

// The line chart in r; returns the foot of its legend.
double lineChart(PageCanvas &canvas, const QRectF &r, const std::vector<TrendPoint> &points)
{
    double top = paragraph(canvas, r.left(), r.top(), r.width(),
                           QStringLiteral("Total assets, total liabilities and net worth by statement date"),
                           TitleFont) + 10;
    if (points.empty())
        return paragraph(canvas, r.left(), top, r.width(),
                         QStringLiteral("No statement of this client has a date to chart."), LegendFont);

    double lo = 0, hi = 0;
    for (const TrendPoint &p : points)
        for (double v : {p.totalAssets, p.totalLiabilities, p.netWorth}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (hi - lo < 10)
        hi = lo + 10;
    const double step = niceStep((hi - lo) / 5);
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;

    // The money labels set the plot's left edge.
    double labelWidth = 0;
    for (double v = lo; v <= hi + step / 2; v += step)
        labelWidth = std::max(labelWidth, metrics::width(axisMoney(v), AxisFont));
    const double lh = metrics::lineHeight(AxisFont);
    const double plotLeft = r.left() + labelWidth + 8, plotRight = r.right() - 30;
    const double plotTop = top + lh / 2, plotBottom = r.top() + r.height() * 0.58;
    const auto yOf = [&](double v) { return plotBottom - (v - lo) / (hi - lo) * (plotBottom - plotTop); };

    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yOf(v);
        canvas.line(QPointF(plotLeft, y), QPointF(plotRight, y), std::abs(v) < step / 2 ? 1 : 0.5, PenStyle::Solid,
                    std::abs(v) < step / 2 ? AxisGrey : GridGrey);
        textAt(canvas, plotLeft - 6, y - lh / 2, axisMoney(v), AxisFont, Align::Right, look::Slate);
    }
    canvas.line(QPointF(plotLeft, plotTop), QPointF(plotLeft, plotBottom), 1, PenStyle::Solid, AxisGrey);

    // The dates evenly spaced; their labels on one row, else on two, else
    // every so many of them.
    const size_t n = points.size();
    const double span = plotRight - plotLeft - 40;
    const auto xOf = [&](size_t i) { return n == 1 ? (plotLeft + plotRight) / 2 : plotLeft + 20 + span * i / (n - 1); };
    const double spacing = n == 1 ? span : span / double(n - 1);
    const double dateWidth = metrics::width(QStringLiteral("00/00/0000"), AxisFont) + 8;
    const int rows = dateWidth <= spacing ? 1 : 2;
    const size_t every = std::max<size_t>(1, size_t(std::ceil(dateWidth / (spacing * rows))));
    for (size_t i = 0; i < n; ++i) {
        const double x = xOf(i);
        canvas.line(QPointF(x, plotBottom), QPointF(x, plotBottom + 4), 0.75, PenStyle::Solid, AxisGrey);
        if (i % every != 0)
            continue;
        const double row = double((i / every) % size_t(rows));
        textAt(canvas, x, plotBottom + 6 + row * (lh + 3), points[i].date.toString(QStringLiteral("MM/dd/yyyy")),
               AxisFont, Align::Center, look::Slate);
    }

    for (int series = 0; series < 3; ++series) {
        const auto value = [series](const TrendPoint &p) {
            return series == 0 ? p.totalAssets : series == 1 ? p.totalLiabilities : p.netWorth;
        };
        const QColor colour = seriesColor(series);
        const double pen = series == 2 ? 2.25 : 1.75;
        for (size_t i = 1; i < n; ++i)
            canvas.line(QPointF(xOf(i - 1), yOf(value(points[i - 1]))), QPointF(xOf(i), yOf(value(points[i]))),
                        pen, PenStyle::Solid, colour);
        for (size_t i = 0; i < n; ++i)
            canvas.fill(QRectF(xOf(i) - 3, yOf(value(points[i])) - 3, 6, 6), colour);
    }

    // The legend, with each series' newest figure.
    double y = plotBottom + 6 + rows * (lh + 3) + 12;
    const TrendPoint &last = points.back();
    const QString names[] = {QStringLiteral("Total assets"), QStringLiteral("Total liabilities"),
                             QStringLiteral("Net worth")};
    const double values[] = {last.totalAssets, last.totalLiabilities, last.netWorth};
    double x = plotLeft;
    const double llh = metrics::lineHeight(LegendFont);
    for (int series = 0; series < 3; ++series) {
        const QString text = QStringLiteral("%1 %2").arg(names[series], formatMoney(values[series]));
        const double w = 22 + metrics::width(text, LegendFont) + 24;
        if (x + w > r.right() && x > plotLeft) {
            x = plotLeft;
            y += llh + 4;
        }
        canvas.line(QPointF(x, y + llh / 2), QPointF(x + 16, y + llh / 2), series == 2 ? 2.25 : 1.75,
                    PenStyle::Solid, seriesColor(series));
        textAt(canvas, x + 22, y, text, LegendFont, Align::Left);
        x += w;
    }
    return y + llh;
}

// The stacked bar of the assets by kind from top, with its legend.
void kindsBar(PageCanvas &canvas, const QRectF &r, double top, const TrendChart &chart)
{
    if (!chart.kindsDate.isValid())
        return;
    top = paragraph(canvas, r.left(), top, r.width(),
                    QStringLiteral("Assets by kind on %1").arg(chart.kindsDate.toString(QStringLiteral("MM/dd/yyyy"))),
                    TitleFont) + 10;
    double total = 0;
    for (double v : chart.kinds)
        total += std::max(0.0, v);
    const double barHeight = 34;
    if (total <= 0.005) {
        paragraph(canvas, r.left(), top, r.width(), QStringLiteral("No assets are recorded on this date."),
                  LegendFont);
        return;
    }
    double x = r.left();
    for (int k = 0; k < AssetKindCount; ++k) {
        const double v = std::max(0.0, chart.kinds[size_t(k)]);
        const double w = r.width() * v / total;
        if (w > 0)
            canvas.fill(QRectF(x, top, w, barHeight), kindColor(AssetKind(k)));
        x += w;
    }
    canvas.frame(QRectF(r.left(), top, r.width(), barHeight), 0.75, PenStyle::Solid, AxisGrey);
    top += barHeight + 14;

    // Two columns of four: the colour, the kind, its amount and share.
    const double llh = metrics::lineHeight(LegendFont) + 6;
    const double column = r.width() / 2;
    for (int k = 0; k < AssetKindCount; ++k) {
        const double cx = r.left() + (k / 4) * column, cy = top + (k % 4) * llh;
        canvas.fill(QRectF(cx, cy + 1, 12, 12), kindColor(AssetKind(k)));
        const double v = chart.kinds[size_t(k)];
        textAt(canvas, cx + 18, cy, assetKindWords(AssetKind(k)), LegendFont, Align::Left);
        const QString figure = QStringLiteral("%1  (%2%)").arg(formatMoney(v)).arg(
            QString::number(std::max(0.0, v) / total * 100, 'f', 1));
        textAt(canvas, cx + column - 14, cy, figure, LegendFont, Align::Right);
    }
    const double foot = top + 4 * llh + 4;
    textAt(canvas, r.right() - 14, foot, QStringLiteral("Total assets %1").arg(formatMoney(total)),
           {LegendFont.size, true}, Align::Right);
}

}  // namespace

TrendChart trendChartOf(Database &db, qint64 clientId)
{
    TrendChart chart;
    chart.points = netWorthTrend(db, clientId);
    if (!chart.points.empty()) {
        chart.kinds = assetsByKind(db, chart.points.back().statementId);
        chart.kindsDate = chart.points.back().date;
    }
    return chart;
}

QString axisMoney(double amount)
{
    const qint64 whole = qint64(std::llround(amount));
    const QString digits = groupThousands(QString::number(whole < 0 ? -whole : whole));
    return (whole < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

QColor seriesColor(int series)
{
    switch (series) {
    case 0: return look::Green;
    case 1: return look::Orange;
    default: return look::Ink;
    }
}

QColor kindColor(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Cash: return look::Green;
    case AssetKind::Securities: return look::Orange;
    case AssetKind::RealEstate: return look::Ink;
    case AssetKind::Automobiles: return QColor(0xC9, 0xDE, 0x7A);   // a light green
    case AssetKind::LifeInsuranceCash: return QColor(0xFF, 0xC6, 0x8C);  // a light orange
    case AssetKind::Personal: return look::Slate;
    case AssetKind::Business: return look::GreenDeep;
    case AssetKind::Other: return QColor(0xB8, 0xBE, 0xC5);  // a calm grey
    }
    return look::MutedText;
}

void drawTrendChart(PageCanvas &canvas, const QRectF &area, const TrendChart &chart)
{
    const double foot = lineChart(canvas, area, chart.points);
    kindsBar(canvas, area, std::max(foot + 36, area.top() + area.height() * 0.68), chart);
}

}  // namespace nettora::reports

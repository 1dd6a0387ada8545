#include "reports/trend_view.h"

#include "reports/engine/canvas.h"

#include <QPainter>
#include <cmath>

namespace nettora::reports {

TrendChartView::TrendChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrendChartView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setChart(TrendChart());
}

void TrendChartView::setChart(const TrendChart &chart)
{
    m_chart = chart;
    m_picture = QPicture();
    PageSetup area;
    area.width = TrendChartWidth;
    area.height = TrendChartHeight;
    area.margin = 0;
    {
        PageCanvas canvas(m_picture, area);
        drawTrendChart(canvas, QRectF(0, 0, TrendChartWidth, TrendChartHeight), m_chart);
    }
    m_image = QImage();
    update();
}

int TrendChartView::heightForWidth(int width) const
{
    return int(std::ceil(width * TrendChartHeight / TrendChartWidth));
}

void TrendChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image = QImage();
}

void TrendChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull() && width() > 0 && height() > 0) {
        const double ratio = devicePixelRatioF();
        m_image = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.setDotsPerMeterX(3780);  // 96 dpi: the picture replays in layout units
        m_image.setDotsPerMeterY(3780);
        m_image.fill(Qt::white);
        QPainter ip(&m_image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::TextAntialiasing);
        const double scale = width() / TrendChartWidth;
        ip.scale(scale, scale);
        ip.drawPicture(QPointF(0, 0), m_picture);
    }
    p.drawImage(QPointF(0, 0), m_image);
}

}  // namespace nettora::reports

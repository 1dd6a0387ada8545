#pragma once
// The trend charts on screen: the same drawing routine as the printed Net
// Worth Trend page, recorded through the report canvas and shown scaled to
// the widget's width, so the window and the paper show one picture.

#include "reports/forms/changes.h"

#include <QImage>
#include <QPicture>
#include <QWidget>

namespace nettora::reports {

class TrendChartView : public QWidget {
    Q_OBJECT
public:
    explicit TrendChartView(QWidget *parent = nullptr);

    void setChart(const TrendChart &chart);
    const TrendChart &chart() const { return m_chart; }
    // The recorded drawing, in layout units.
    const QPicture &picture() const { return m_picture; }
    // The widget's height for a width: the charts keep their proportions.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TrendChart m_chart;
    QPicture m_picture;
    QImage m_image;  // the picture at the widget's size
};

}  // namespace nettora::reports

#pragma once
// The comparison of two statements of one client on paper: the Statement of
// Changes in Net Worth (the summary by cause per section, the totals, the
// identity line, then every row), and the Net Worth Trend page with its two
// charts. The charts have one drawing routine, which the page, the PDF and
// the comparison window all call, so they show the same picture.

#include "calc/compare.h"
#include "reports/forms/forms.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace nettora::reports {

class PageCanvas;

// What the trend charts show: the client's statements by date, and the
// assets by kind at the newest of them.
struct TrendChart {
    std::vector<TrendPoint> points;              // oldest first
    std::array<double, AssetKindCount> kinds{};  // at the newest point
    QDate kindsDate;                             // invalid: no point
};
TrendChart trendChartOf(Database &db, qint64 clientId);

// The charts' own size in layout units: the printable width of a page and
// most of its height. The window draws the same routine and scales it.
inline constexpr double TrendChartWidth = 720;
inline constexpr double TrendChartHeight = 780;
// Draws the line chart of total assets, total liabilities and net worth by
// statement date above the stacked bar of the assets by kind, each with its
// legend, into area (of TrendChartWidth x TrendChartHeight).
void drawTrendChart(PageCanvas &canvas, const QRectF &area, const TrendChart &chart);
// The series' and the kinds' colours: the program's green and orange, ink
// and calm greys.
QColor seriesColor(int series);  // 0 assets, 1 liabilities, 2 net worth
QColor kindColor(AssetKind kind);
// Whole dollars for an axis: "$1,250,000", "-$3,000".
QString axisMoney(double amount);

// Everything the printed comparison shows, read once.
struct ChangesDocument {
    Comparison comparison;
    QString clientNames;  // with the spouse's when filing jointly, as the footer
    TrendChart trend;
};
// Throws EngineError as compareStatements does.
ChangesDocument changesDocument(Database &db, qint64 fromId, qint64 toId, const QString &clientNames);

// A cause's effect with its sign: "+$1,000.00", "-$250.00", "$0.00".
QString signedMoney(double amount);
// "12/31/2025 - Annual", or the date alone without a description.
QString statementWords(const StatementSide &side);
// "Net worth 12/31/2024 $10,000.00 + changes $1,500.00 = net worth
// 12/31/2025 $11,500.00".
QString identityLine(const Comparison &c);
// What keeps the identity from being relied on, a sentence each: a
// statement whose stored totals are not its rows', or changes that do not
// add up. None: it checks.
QStringList comparisonWarnings(const Comparison &c);
// How a row was matched: the match words, or "added" / "removed".
QString rowMatchText(const RowChange &row);
// The mark after an identity that checks.
QString identityChecksText();

QString changesFormName(Style style);     // TqrChanges, TqrCont_Changes, TqrPro_Changes
QString changeRowsFormName(Style style);  // TqrChangeRows, ...
QString trendFormName(Style style);       // TqrTrend, ...
inline constexpr const char *ChangesTitle = "Statement of Changes in Net Worth";
inline constexpr const char *TrendTitle = "Net Worth Trend";

// The summary: title, client, the two statements, the table of causes by
// section with the totals, the net worths and the identity line.
std::unique_ptr<Report> buildChangesStatement(Style style, const ChangesDocument &doc);
// Every row with its match, its values then and now and its effect; the
// column heads are part of the page head, so every page repeats them.
std::unique_ptr<Report> buildChangeRows(Style style, const ChangesDocument &doc);
// The trend charts on a page of their own.
std::unique_ptr<Report> buildTrendPage(Style style, const ChangesDocument &doc);

}  // namespace nettora::reports

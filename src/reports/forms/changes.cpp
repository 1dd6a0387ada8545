// The Statement of Changes in Net Worth and the Net Worth Trend page. The
// summary fits a page (fourteen sections and a total); the rows may run to
// many pages, so they are a report of their own whose page head carries the
// column heads, repeated on every page the rows continue on.
#include "reports/forms/changes.h"
#include "reports/forms/form_parts.h"

#include "kit/money.h"

#include <algorithm>
#include <cmath>

namespace nettora::reports {

using namespace parts;

namespace {

struct Column {
    QString heading;
    double x, width;
    Align align;
};

// The summary: the section, each cause, the section's change.
std::vector<Column> summaryColumns()
{
    std::vector<Column> out{{QStringLiteral("Section"), 4, 134, Align::Left}};
    double x = 140;
    for (Cause c : AllCauses) {
        out.push_back({causeWords(c), x, 78, Align::Right});
        x += 82;
    }
    out.push_back({QStringLiteral("Change"), x, 78, Align::Right});
    return out;
}

// The rows: section, row, how it was matched, its value then and now, its
// effect on net worth.
const std::vector<Column> &rowColumns()
{
    static const std::vector<Column> columns{{QStringLiteral("Section"), 4, 80, Align::Left},
                                             {QStringLiteral("Row"), 88, 218, Align::Left},
                                             {QStringLiteral("Match"), 310, 92, Align::Left},
                                             {QStringLiteral("Value then"), 406, 100, Align::Right},
                                             {QStringLiteral("Value now"), 510, 100, Align::Right},
                                             {QStringLiteral("Effect"), 614, 100, Align::Right}};
    return columns;
}

QString styledName(Style style, const char *base)
{
    const QString b = QString::fromLatin1(base);
    switch (style) {
    case Style::Standard: return QStringLiteral("Tqr") + b;
    case Style::Contemporary: return QStringLiteral("TqrCont_") + b;
    case Style::Professional: return QStringLiteral("TqrPro_") + b;
    }
    return QString();
}

// The title at the head of every page, as the review page sets it, with a
// subtitle under it when given; returns the foot of the rules.
double pageTitle(Band &header, Style style, const QString &title, const QString &subtitle)
{
    if (style == Style::Professional) {
        const double width = metrics::width(title, {14, true});
        header.label(714 - width, 6, title, 14, true, width).right().named(QStringLiteral("Title"));
    } else {
        header.label(0, 2, title, 16, true, Width).centered().named(QStringLiteral("Title"));
    }
    double y = 31;
    if (!subtitle.isEmpty()) {
        const FontSpec font{10, true};
        header.label(0, 30, subtitle, font.size, true, Width)
            .aligned(style == Style::Professional ? Align::Right : Align::Center)
            .named(QStringLiteral("Subtitle"));
        y = 30 + metrics::lineHeight(font) + 3;
    }
    header.hline(0, Width, y, 0.75);
    header.hline(0, Width, y + 6, 3);
    return y + 7.5;
}

// A row of column headings from y, each word of a heading on a line of its
// own so that the narrow amount columns read alike; returns its foot.
double columnHeads(Band &b, Style style, const std::vector<Column> &columns, double y)
{
    qsizetype lines = 1;
    for (const Column &c : columns)
        lines = std::max(lines, c.heading.split(QLatin1Char(' ')).size());
    const double row = double(lines) * lineHeight(SmallBold) + 6;
    if (style == Style::Contemporary)
        looks::greyBar(b, y, 0, Width, row);
    for (const Column &c : columns)
        columnHeading(b, c.x, y + 3, c.width, c.heading.split(QLatin1Char(' ')), c.align);
    y += row;
    if (style != Style::Contemporary)
        b.hline(0, Width, y, 0.75);
    return y + 1;
}

// A section heading in the style's look; returns its foot.
double sectionHeading(Band &b, Style style, double y, const QString &caption)
{
    switch (style) {
    case Style::Standard: return standard::sectionHeading(b, y, caption);
    case Style::Contemporary: return looks::blackBar(b, y, caption, 12);
    case Style::Professional: looks::insetBarHeading(b, y, caption, 12); return y + looks::BarHeight;
    }
    return y;
}

constexpr double RowTop = 4;

// One row of wrapped texts with a dotted rule under it that moves down as
// the texts grow.
void tableRow(Report &r, const std::vector<Column> &columns, const QStringList &texts, const QString &name,
              bool bold = false)
{
    Band &b = r.addBand(BandKind::Title, 0, name);
    const double h = lineHeight();
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        b.label(c.x, RowTop, texts.value(qsizetype(i)), Small.size, bold, c.width, h)
            .named(QStringLiteral("%1_%2").arg(name).arg(i + 1))
            .aligned(c.align)
            .wrapped();
    }
    b.height = RowTop + h + 4;
    b.hline(4, 716, b.height - 0.5, 0.75, bold ? PenStyle::Solid : PenStyle::Dotted);
}

// A line of wrapped text across the page.
void sentence(Report &r, const QString &text, const QString &name, bool bold = false, const QColor &color = Qt::black)
{
    Band &b = r.addBand(BandKind::Title, 0, name);
    const FontSpec font{10, bold};
    b.label(8, 6, text, font.size, bold, Width - 16, metrics::lineHeight(font))
        .named(name)
        .colored(color)
        .wrapped();
    b.height = 6 + metrics::lineHeight(font) + 2;
}

// The client and the two statements, captions in bold.
void particulars(Report &r, const ChangesDocument &doc)
{
    Band &b = r.addBand(BandKind::Title, 0, QStringLiteral("Particulars"));
    const FontSpec font{10, false};
    const double h = metrics::lineHeight(font);
    const struct {
        const char *caption;
        QString value;
    } lines[] = {{"Client:", doc.clientNames},
                 {"From statement:", statementWords(doc.comparison.from)},
                 {"To statement:", statementWords(doc.comparison.to)}};
    constexpr double CaptionWidth = 110, Step = 4;
    double y = 6;
    for (const auto &l : lines) {
        b.label(8, y, QString::fromLatin1(l.caption), font.size, true, CaptionWidth, h);
        b.label(8 + CaptionWidth, y, l.value, font.size, false, Width - 8 - CaptionWidth, h).wrapped();
        y += h + Step;
    }
    b.height = y + 6;
}

QString valueText(qint64 row, double value)
{
    return row == 0 ? QString() : formatMoney(value);
}

}  // namespace

QString signedMoney(double amount)
{
    bool negative = false;
    const QString digits = unsignedMoneyText(amount, 1, &negative);
    if (negative)
        return QStringLiteral("-$") + digits;
    if (digits == QLatin1String("0.00"))
        return QStringLiteral("$0.00");
    return QStringLiteral("+$") + digits;
}

QString statementWords(const StatementSide &side)
{
    const QString description = side.description.trimmed();
    return description.isEmpty() ? side.date : side.date + QStringLiteral(" - ") + description;
}

QString identityLine(const Comparison &c)
{
    return QStringLiteral("Net worth %1 %2 + changes %3 = net worth %4 %5")
        .arg(c.from.date, formatMoney(c.from.netWorth), signedMoney(c.causes.total()), c.to.date,
             formatMoney(c.to.netWorth));
}

QStringList comparisonWarnings(const Comparison &c)
{
    QStringList out;
    for (const StatementSide *side : {&c.from, &c.to})
        if (!side->totalsCurrent())
            out << QStringLiteral("The stored totals of the statement %1 are not current: they give a net worth of "
                                  "%2, its rows %3. The figures here are worked out from the rows; recalculate "
                                  "the statement before it is printed.")
                       .arg(statementWords(*side), formatMoney(side->storedNetWorth), formatMoney(side->netWorth));
    if (!c.identityHolds())
        out << QStringLiteral("The changes do not add up to the difference between the two net worths.");
    return out;
}

QString identityChecksText()
{
    return QStringLiteral("Checks: the changes add up to the difference.");
}

QString rowMatchText(const RowChange &row)
{
    const QString words = matchWords(row.match);
    if (!words.isEmpty())
        return words;
    if (row.fromRow == 0)
        return QStringLiteral("added");
    if (row.toRow == 0)
        return QStringLiteral("removed");
    return QString();
}

ChangesDocument changesDocument(Database &db, qint64 fromId, qint64 toId, const QString &clientNames)
{
    ChangesDocument doc;
    doc.comparison = compareStatements(db, fromId, toId);
    doc.clientNames = clientNames;
    doc.trend = trendChartOf(db, doc.comparison.clientId);
    return doc;
}

QString changesFormName(Style style) { return styledName(style, "Changes"); }
QString changeRowsFormName(Style style) { return styledName(style, "ChangeRows"); }
QString trendFormName(Style style) { return styledName(style, "Trend"); }

std::unique_ptr<Report> buildChangesStatement(Style style, const ChangesDocument &doc)
{
    auto r = std::make_unique<Report>(changesFormName(style));
    const Comparison &c = doc.comparison;
    Band &header = r->addBand(BandKind::PageHeader, 0, QStringLiteral("PageHeader"));
    header.height = pageTitle(header, style, QString::fromLatin1(ChangesTitle), QString()) + 4;
    particulars(*r, doc);

    const std::vector<Column> columns = summaryColumns();
    {
        Band &b = r->addBand(BandKind::Title, 0, QStringLiteral("SummaryHeading"));
        b.keepWithNext = true;
        const double y = sectionHeading(b, style, 8, QStringLiteral("Summary by cause")) + 4;
        b.height = columnHeads(b, style, columns, y);
    }
    int n = 0;
    for (const SectionChange &s : c.sections) {
        QStringList texts{sectionWords(s.section)};
        for (Cause cause : AllCauses)
            texts << signedMoney(s.causes[cause]);
        texts << signedMoney(s.causes.total());
        tableRow(*r, columns, texts, QStringLiteral("Section%1").arg(++n));
    }
    QStringList totals{QStringLiteral("Total")};
    for (Cause cause : AllCauses)
        totals << signedMoney(c.causes[cause]);
    totals << signedMoney(c.causes.total());
    tableRow(*r, columns, totals, QStringLiteral("Totals"), true);

    {
        Band &b = r->addBand(BandKind::Title, 0, QStringLiteral("NetWorthHeading"));
        b.keepWithNext = true;
        b.height = sectionHeading(b, style, 14, QStringLiteral("Net worth")) + 2;
    }
    sentence(*r, QStringLiteral("Net worth %1: %2").arg(statementWords(c.from), formatMoney(c.from.netWorth)),
             QStringLiteral("NetWorthFrom"));
    sentence(*r, QStringLiteral("Net worth %1: %2").arg(statementWords(c.to), formatMoney(c.to.netWorth)),
             QStringLiteral("NetWorthTo"));
    sentence(*r, identityLine(c), QStringLiteral("Identity"), true);
    const QStringList warnings = comparisonWarnings(c);
    if (warnings.isEmpty())
        sentence(*r, identityChecksText(), QStringLiteral("Checks"));
    for (qsizetype i = 0; i < warnings.size(); ++i)
        sentence(*r, QStringLiteral("Warning: ") + warnings[i], QStringLiteral("Warning%1").arg(i + 1), true);
    return r;
}

std::unique_ptr<Report> buildChangeRows(Style style, const ChangesDocument &doc)
{
    auto r = std::make_unique<Report>(changeRowsFormName(style));
    Band &header = r->addBand(BandKind::PageHeader, 0, QStringLiteral("PageHeader"));
    const double y = pageTitle(header, style, QString::fromLatin1(ChangesTitle), QStringLiteral("Changes by row")) + 4;
    header.height = doc.comparison.rows.empty() ? y : columnHeads(header, style, rowColumns(), y);
    if (doc.comparison.rows.empty())
        sentence(*r, QStringLiteral("Neither statement has a row."), QStringLiteral("NoRows"));
    int n = 0;
    for (const RowChange &row : doc.comparison.rows)
        tableRow(*r, rowColumns(),
                 {sectionWords(row.section), row.words, rowMatchText(row), valueText(row.fromRow, row.valueFrom),
                  valueText(row.toRow, row.valueTo), signedMoney(row.effect())},
                 QStringLiteral("Row%1").arg(++n));
    return r;
}

std::unique_ptr<Report> buildTrendPage(Style style, const ChangesDocument &doc)
{
    auto r = std::make_unique<Report>(trendFormName(style));
    Band &header = r->addBand(BandKind::PageHeader, 0, QStringLiteral("PageHeader"));
    header.height = pageTitle(header, style, QString::fromLatin1(TrendTitle), doc.clientNames) + 8;
    Band &b = r->addBand(BandKind::Title, TrendChartHeight, QStringLiteral("Charts"));
    const TrendChart chart = doc.trend;
    b.drawing(QRectF(0, 0, TrendChartWidth, TrendChartHeight),
              [chart](PageCanvas &canvas, const QRectF &area) { drawTrendChart(canvas, area, chart); })
        .named(QStringLiteral("Charts"));
    return r;
}

}  // namespace nettora::reports

// The printed comparison: the Statement of Changes in Net Worth and the Net
// Worth Trend page read back from real PDF files in the three styles, long
// row tables continuing under repeated column heads, and the drawing that
// never breaks across pages.
#include "pdf_tools.h"

#include "support/compare_fixture.h"
#include "support/testsupport.h"

#include "reports/engine/output.h"
#include "reports/print.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

using namespace nettora;
using namespace nettora::reports;
using namespace nettora::test;

namespace {

const Style Styles[] = {Style::Standard, Style::Contemporary, Style::Professional};

QString joined(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

class ChangesPage : public DataDirTest {
protected:
    void SetUp() override
    {
        DataDirTest::SetUp();
        ann = addClient("Ann", "Able");
        setClient({{"FullName2", "Ann Able"}});
        s = seedComparedStatements(ann);
    }

    ChangesDocument document() { return changesDocument(dm1->db(), s.older, s.newer, QStringLiteral("Ann Able")); }

    // The document's pages as text where it stands, read back from a PDF
    // file, each run of blanks and line ends one blank.
    QStringList pages(Style style, const ChangesDocument &doc)
    {
        const QString file = m_out.filePath(QStringLiteral("changes.pdf"));
        writePdf(file, prepareComparisonDocument(style, doc));
        QStringList out = pdfPages(file);
        for (QString &page : out)
            page = page.simplified();
        return out;
    }

    qint64 ann = 0;
    ComparedStatements s;
    QTemporaryDir m_out;
};

}  // namespace

TEST_F(ChangesPage, PrintsTheSummaryTheIdentityTheRowsAndTheTrendInEveryStyle)
{
    const ChangesDocument doc = document();
    for (Style style : Styles) {
        const QStringList text = pages(style, doc);
        ASSERT_EQ(text.size(), 3);
        const QString summary = text[0];
        for (const char *line : {"Statement of Changes in Net Worth", "Client: Ann Able",
                                 "From statement: 12/31/2024 - Annual", "To statement: 12/31/2025 - Annual",
                                 "Summary by cause", "Net worth 12/31/2024 - Annual: $1,000.00",
                                 "Net worth 12/31/2025 - Annual: $2,700.00"})
            EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << line << "\n" << summary.toStdString();
        // Each word of a heading on its own line.
        for (Cause c : AllCauses)
            for (const QString &word : causeWords(c).split(' '))
                EXPECT_TRUE(summary.contains(word)) << causeWords(c).toStdString();
        // Each section on its line with its causes and its change; the totals.
        EXPECT_TRUE(summary.contains(QRegularExpression(
            QStringLiteral("Cash\\s+\\+\\$700\\.00\\s+-\\$500\\.00\\s+\\+\\$1,000\\.00\\s+\\$0\\.00\\s+\\$0\\.00\\s+"
                           "\\$0\\.00\\s+\\+\\$1,200\\.00"))))
            << summary.toStdString();
        EXPECT_TRUE(summary.contains(QRegularExpression(
            QStringLiteral("Credit Cards\\s+\\$0\\.00\\s+\\$0\\.00\\s+\\$0\\.00\\s+\\+\\$500\\.00\\s+\\$0\\.00\\s+"
                           "\\$0\\.00\\s+\\+\\$500\\.00"))))
            << summary.toStdString();
        EXPECT_TRUE(summary.contains(QRegularExpression(
            QStringLiteral("Total\\s+\\+\\$700\\.00\\s+-\\$500\\.00\\s+\\+\\$1,000\\.00\\s+\\+\\$500\\.00\\s+\\$0\\.00\\s+"
                           "\\$0\\.00\\s+\\+\\$1,700\\.00"))))
            << summary.toStdString();
        for (int i = 0; i < SectionCount; ++i)
            EXPECT_TRUE(joined(summary).contains(joined(sectionWords(Section(i)))))
                << sectionWords(Section(i)).toStdString();
        EXPECT_TRUE(joined(summary).contains(joined(identityLine(doc.comparison))));
        EXPECT_TRUE(summary.contains(identityChecksText()));

        const QString rows = text[1];
        for (const char *head : {"Changes by row", "Section", "Row", "Match", "Value", "then", "now", "Effect"})
            EXPECT_TRUE(rows.contains(QString::fromUtf8(head))) << head;
        for (const RowChange &r : doc.comparison.rows)
            EXPECT_TRUE(joined(rows).contains(joined(r.words))) << r.words.toStdString();
        EXPECT_TRUE(rows.contains(QRegularExpression(QStringLiteral("copied\\s+\\$2,000\\.00\\s+\\$3,000\\.00\\s+"
                                                                    "\\+\\$1,000\\.00"))))
            << rows.toStdString();
        EXPECT_TRUE(rows.contains(QRegularExpression(QStringLiteral("removed\\s+\\$500\\.00\\s+-\\$500\\.00"))));

        const QString trend = text[2];
        for (const char *words : {"Net Worth Trend", "Total assets, total liabilities and net worth by statement date",
                                  "12/31/2023", "12/31/2024", "12/31/2025", "Total assets $3,700.00",
                                  "Total liabilities $1,000.00", "Net worth $2,700.00",
                                  "Assets by kind on 12/31/2025", "Real estate", "$0"})
            EXPECT_TRUE(trend.contains(QString::fromUtf8(words))) << words << "\n" << trend.toStdString();
        for (int k = 0; k < AssetKindCount; ++k)
            EXPECT_TRUE(trend.contains(assetKindWords(AssetKind(k)))) << assetKindWords(AssetKind(k)).toStdString();

        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(text[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1)));
            EXPECT_TRUE(text[i].contains("Statement dates: 12/31/2024 and 12/31/2025"));
        }
    }
}

TEST_F(ChangesPage, StoredTotalsNotCurrentPrintAWarningInsteadOfTheCheck)
{
    ChangesDocument doc = document();
    doc.comparison.to.storedNetWorth = doc.comparison.to.netWorth + 25;
    const QString summary = pages(Style::Standard, doc).value(0);
    EXPECT_FALSE(summary.contains(identityChecksText()));
    EXPECT_TRUE(joined(summary).contains(
        joined("Warning: The stored totals of the statement 12/31/2025 - Annual are not current: they give a net "
               "worth of $2,725.00, its rows $2,700.00.")))
        << summary.toStdString();
}

TEST_F(ChangesPage, ALongTableOfRowsContinuesUnderItsColumnHeads)
{
    // Sixty accounts opened, each named at such length that it wraps.
    FilterStatementTables(QString::number(ann), QString::number(s.newer));
    for (int i = 1; i <= 60; ++i)
        appendRow(dm1->tblCash, ann, s.newer,
                  {{"RegisteredName", "Ann Able"}, {"Type", "Savings Account"},
                   {"Bank", QStringLiteral("Bank%1 of Northern Counties").arg(i)},
                   {"AccountNumber", QStringLiteral("Account%1").arg(i)}, {"Balance", "10"}});
    ClearAllFilters();
    recalculate(ann, s.newer);
    const ChangesDocument doc = document();
    ASSERT_GE(doc.comparison.rows.size(), 64u);
    for (Style style : Styles) {
        const QStringList text = pages(style, doc);
        ASSERT_GE(text.size(), 4);  // the summary, two pages of rows or more, the trend
        QString rows;
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            for (const char *head : {"Changes by row", "Value", "then", "now", "Effect"})
                EXPECT_TRUE(text[i].contains(QString::fromUtf8(head))) << head << " on page " << i + 1;
            rows += text[i];
        }
        // Every row is there, whole.
        QList<int> numbers;
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("Bank(\\d+)")).globalMatch(rows))
            numbers << m.captured(1).toInt();
        std::sort(numbers.begin(), numbers.end());
        QList<int> all;
        for (int i = 1; i <= 60; ++i)
            all << i;
        EXPECT_EQ(numbers, all);
        EXPECT_EQ(rows.count(QRegularExpression(QStringLiteral("\\+\\$10\\.00"))), 60);
        EXPECT_TRUE(text.back().contains("Net Worth Trend"));
    }
}

TEST_F(ChangesPage, ADrawingIsNeverCutAcrossPages)
{
    // A band taller than a page breaks; the drawing in it goes whole onto
    // the next page instead of being painted in two halves.
    Report r(QStringLiteral("Drawing"));
    std::vector<QRectF> painted;
    Band &b = r.addBand(BandKind::Title, 1000, QStringLiteral("Chart"));
    b.label(0, 0, QStringLiteral("Chart"), 10);
    b.drawing(QRectF(0, 700, 400, 300), [&painted](PageCanvas &, const QRectF &area) { painted.push_back(area); });
    r.prepare();
    EXPECT_EQ(r.pageCount(), 2);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], QRectF(r.page.margin, r.page.margin, 400, 300));
}

TEST_F(ChangesPage, ManyStatementDatesOnTheTrendNeverRunIntoEachOther)
{
    // Four years of month ends, besides the three statements.
    for (int i = 0; i < 48; ++i)
        appendStatement(ann, QDate(2019, 1, 1).addMonths(i + 1).addDays(-1).toString(QStringLiteral("MM/dd/yyyy")),
                        QStringLiteral("Month"));
    const ChangesDocument doc = document();
    ASSERT_EQ(doc.trend.points.size(), 51u);
    const QString file = m_out.filePath(QStringLiteral("trend.pdf"));
    writePdf(file, prepareComparisonDocument(Style::Standard, doc));
    const int trendPage = pdfPageCount(file);
    std::vector<PdfWord> dates;
    for (const PdfWord &w : pdfWords(file, trendPage))
        if (QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(w.text).hasMatch())
            dates.push_back(w);
    EXPECT_GE(dates.size(), 8u);
    EXPECT_TRUE(std::any_of(dates.begin(), dates.end(), [](const PdfWord &w) { return w.text == "01/31/2019"; }));
    for (size_t i = 0; i < dates.size(); ++i)
        for (size_t j = i + 1; j < dates.size(); ++j) {
            const PdfWord &a = dates[i], &b = dates[j];
            const bool apart = a.xMax <= b.xMin || b.xMax <= a.xMin || a.yMax <= b.yMin || b.yMax <= a.yMin;
            EXPECT_TRUE(apart) << a.text.toStdString() << " and " << b.text.toStdString();
        }
}

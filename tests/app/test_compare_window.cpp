// The comparison window as real widgets over a real data directory: the
// workspace's link and its refusal, the choosers, the summary by cause, the
// rows, the trend charts, Preview in the three styles, and the way back.
#include "support/compare_fixture.h"
#include "support/window_fixture.h"
#include "reports/pdf_tools.h"

#include "app/compare_window.h"
#include "clients/client_fields.h"
#include "reports/engine/canvas.h"
#include "reports/engine/output.h"
#include "reports/engine/preview_window.h"
#include "reports/trend_view.h"

#include "kit/money.h"

#include <QFontMetrics>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace nettora;
using namespace nettora::test;

namespace {

QStringList comboTexts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QString joined(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

class CompareWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        makeHome();
        ann = addClient("Ann", "Able");
        setClient({{"FullName2", composeFullName2("Ann", QString(), "Able")}});
    }

    // The workspace in mode with the compare link clicked; the window that
    // opened, or null.
    TfrmCompare *compare(const QString &mode = QStringLiteral("Print"))
    {
        workspace = openWorkspace(ann, mode);
        click(workspace->compareLink);
        QApplication::processEvents();
        return shownWindow<TfrmCompare>();
    }

    // Presses Preview (or the key) and reads every page the preview shows
    // back from a real PDF of them; none when no preview came up.
    QStringList preview(TfrmCompare *w, bool byEnter = false)
    {
        QStringList pages;
        const int before = reports::Report::liveCount();
        QTimer::singleShot(0, [&] {
            auto *p = qobject_cast<reports::PreviewWindow *>(QApplication::activeModalWidget());
            if (!p)
                return;
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("preview.pdf"));
            reports::writePdf(file, p->pages());
            pages = pdfTextPages(file);
            p->close();
        });
        if (byEnter)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            click(w->bPreview);
        EXPECT_EQ(reports::Report::liveCount(), before) << "released after the preview closed";
        return pages;
    }

    qint64 ann = 0;
    QPointer<TfrmFSMain> workspace;
};

}  // namespace

TEST_F(CompareWindow, WithoutTwoStatementsTheLinkRefusesAndTheWorkspaceStays)
{
    const struct {
        int statements;
        const char *mode;
    } cases[] = {{0, "Delete"}, {1, "Print"}, {1, "Add"}};
    for (const auto &c : cases) {
        ClearAllFilters();
        if (c.statements > countRows(QStringLiteral("Nettora")))
            addStatement(ann, "12/31/2025", "Annual");
        m_dialogs->clear();
        TfrmCompare *w = compare(c.mode);
        EXPECT_EQ(w, nullptr) << c.mode;
        EXPECT_EQ(m_dialogs->texts(),
                  QStringList{"There are not two financial statements of this client to \"Compare\""})
            << c.mode;
        ASSERT_FALSE(m_dialogs->shown().empty());
        EXPECT_EQ(m_dialogs->shown().front().kind, "error");
        ASSERT_TRUE(workspace);
        EXPECT_TRUE(workspace->isVisible()) << c.mode;
        workspace->close();
        QApplication::processEvents();
    }
}

TEST_F(CompareWindow, TheLinkShowsInEveryModeBelowReview)
{
    addStatement(ann, "12/31/2025", "Annual");
    for (const char *mode : {"Add", "Edit", "Update", "Delete", "Print", "Email", "PDF"}) {
        TfrmFSMain *fs = openWorkspace(ann, mode);
        EXPECT_TRUE(fs->compareLink->isVisible()) << mode;
        EXPECT_EQ(fs->compareLink->text(), "   Compare");
        EXPECT_EQ(fs->compareLink->objectName(), "sCompare");
        EXPECT_EQ(fs->compareLink->y(), fs->reviewLink->y() + look::SideLinkStep) << mode;
        fs->close();
    }
}

TEST_F(CompareWindow, ShowsTheNewestTwoStatementsExplainedByCause)
{
    const ComparedStatements s = seedComparedStatements(ann);
    // A description as long as the field holds, with wide letters.
    appendStatement(ann, QStringLiteral("06/30/2022"), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    TfrmCompare *w = compare();
    ASSERT_NE(w, nullptr) << m_dialogs->texts().join("|").toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(workspace) << "the workspace closes";
    EXPECT_TRUE(m_dialogs->shown().empty()) << m_dialogs->texts().join("|").toStdString();
    EXPECT_EQ(w->size(), QSize(752, 519));
    EXPECT_EQ(w->currentPage(), w->tsCompare);
    EXPECT_EQ(w->lblClientName->text(), composeFullName2("Ann", QString(), "Able"));

    // Oldest first, by date and not by the order they were made; the
    // newest two chosen.
    const QStringList listed{"06/30/2022 - WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "12/31/2023 - Start",
                             "12/31/2024 - Annual", "12/31/2025 - Annual"};
    EXPECT_EQ(comboTexts(w->cbFrom), listed);
    EXPECT_EQ(comboTexts(w->cbTo), listed);
    // Every statement shows whole in the closed chooser too.
    for (QComboBox *box : {w->cbFrom, w->cbTo})
        EXPECT_LT(QFontMetrics(box->font()).horizontalAdvance(listed[0]), box->width() - 40);
    EXPECT_EQ(w->cbFrom->currentData().toLongLong(), s.older);
    EXPECT_EQ(w->cbTo->currentData().toLongLong(), s.newer);

    const QStringList amounts{"+$700.00", "-$500.00", "+$1,000.00", "+$500.00", "$0.00", "$0.00"};
    for (size_t i = 0; i < AllCauses.size(); ++i) {
        EXPECT_EQ(w->causeCaptions[i]->text(), causeWords(AllCauses[i]) + ":");
        EXPECT_EQ(w->causeAmounts[i]->text(), amounts[qsizetype(i)]) << causeKey(AllCauses[i]).toStdString();
        EXPECT_TRUE(w->causeAmounts[i]->isVisible());
    }
    // Pointing at an amount tells the sections it comes from.
    const QStringList bySection{"Cash: +$700.00", "Cash: -$500.00", "Cash: +$1,000.00", "Credit Cards: +$500.00",
                                "$0.00", "$0.00"};
    for (size_t i = 0; i < AllCauses.size(); ++i)
        EXPECT_EQ(w->causeAmounts[i]->toolTip(), bySection[qsizetype(i)]);
    EXPECT_EQ(w->lblNetWorthFrom->text(), "Net worth 12/31/2024 - Annual: $1,000.00");
    EXPECT_EQ(w->lblNetWorthTo->text(), "Net worth 12/31/2025 - Annual: $2,700.00");
    EXPECT_EQ(w->lblIdentity->text(),
              "Net worth 12/31/2024 $1,000.00 + changes +$1,700.00 = net worth 12/31/2025 $2,700.00");
    EXPECT_TRUE(w->lblChecks->isVisible());
    EXPECT_TRUE(w->lblChecks->text().endsWith("Checks: the changes add up to the difference."));
    EXPECT_FALSE(w->lblWarnings->isVisible());

    // Every row of either statement, as the engine matched it: the rolled
    // forward ones by their lineage.
    const Comparison &c = w->document().comparison;
    ASSERT_EQ(w->rowsList->rowCount(), int(c.rows.size()));
    const QStringList rows = rowTexts(w->rowsList);
    for (size_t i = 0; i < c.rows.size(); ++i) {
        const RowChange &r = c.rows[i];
        EXPECT_EQ(rows[qsizetype(i)], QStringList({sectionWords(r.section), r.words, reports::rowMatchText(r),
                                                   r.fromRow ? formatMoney(r.valueFrom) : QString(),
                                                   r.toRow ? formatMoney(r.valueTo) : QString(),
                                                   reports::signedMoney(r.effect())})
                                          .join('|'));
    }
    QStringList effects;
    for (const QString &row : rows)
        effects << row.section('|', 2);  // match, then, now, effect
    effects.sort();
    EXPECT_EQ(effects, (QStringList{"added||$700.00|+$700.00", "copied|$1,500.00|$1,000.00|+$500.00",
                                    "copied|$2,000.00|$3,000.00|+$1,000.00", "removed|$500.00||-$500.00"}));

    // Nothing is cut off: every text wraps within its cell's height, shows
    // in its tooltip, and the list scrolls.
    const int margin = 2 * (w->rowsList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w->rowsList) + 1);
    for (int row = 0; row < w->rowsList->rowCount(); ++row)
        for (int col = 0; col < w->rowsList->columnCount(); ++col) {
            const QString text = w->rowsList->item(row, col)->text();
            EXPECT_EQ(w->rowsList->item(row, col)->toolTip(), text);
            const QRect need = QFontMetrics(w->rowsList->font())
                                   .boundingRect(QRect(0, 0, w->rowsList->columnWidth(col) - margin, 10000),
                                                 Qt::TextWordWrap, text);
            EXPECT_LE(need.height(), w->rowsList->rowHeight(row)) << text.toStdString();
            EXPECT_LE(need.width(), w->rowsList->columnWidth(col) - margin + 1) << text.toStdString();
        }
    EXPECT_NE(w->rowsList->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    saveScreenshot(w, "compare_window");

    // Another "from": worked out again, and it still adds up.
    w->cbFrom->setCurrentIndex(1);
    EXPECT_EQ(w->document().comparison.from.id, s.early);
    EXPECT_EQ(w->lblIdentity->text(),
              "Net worth 12/31/2023 $800.00 + changes +$1,900.00 = net worth 12/31/2025 $2,700.00");
    EXPECT_TRUE(w->lblChecks->isVisible());
}

TEST_F(CompareWindow, StoredTotalsNotCurrentAreWarnedAboutInsteadOfTheCheck)
{
    const ComparedStatements s = seedComparedStatements(ann);
    Statement st = dm1->db().prepare(QStringLiteral("UPDATE Nettora SET NetWorth = ? WHERE Id = ?"));
    st.bind(1, qint64(900 * 10000));
    st.bind(2, s.older);
    st.run();
    dm1->tblNettora->invalidate();
    TfrmCompare *w = compare();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->lblChecks->isVisible());
    EXPECT_TRUE(w->lblWarnings->isVisible());
    EXPECT_EQ(w->lblWarnings->text(),
              "The stored totals of the statement 12/31/2024 - Annual are not current: they give a net worth of "
              "$900.00, its rows $1,000.00. The figures here are worked out from the rows; recalculate the "
              "statement before it is printed.");
}

TEST_F(CompareWindow, TheTrendTabDrawsEveryStatementAndTheNewestAssets)
{
    seedComparedStatements(ann);
    TfrmCompare *w = compare();
    ASSERT_NE(w, nullptr);
    const reports::TrendChart &chart = w->trendView->chart();
    ASSERT_EQ(chart.points.size(), 3u);
    EXPECT_EQ(chart.points.front().date, QDate(2023, 12, 31));
    EXPECT_EQ(chart.points.back().date, QDate(2025, 12, 31));
    EXPECT_DOUBLE_EQ(chart.points.back().netWorth, 2700);
    EXPECT_EQ(chart.kindsDate, QDate(2025, 12, 31));
    EXPECT_DOUBLE_EQ(chart.kinds[size_t(AssetKind::Cash)], 3700);
    EXPECT_FALSE(w->trendView->picture().isNull());
    // The window shows what the printed page's drawing paints, stroke for
    // stroke.
    const std::unique_ptr<reports::Report> page = reports::buildTrendPage(reports::Style::Standard, w->document());
    const reports::Control *charts = page->control(QStringLiteral("Charts"));
    ASSERT_NE(charts, nullptr);
    ASSERT_EQ(charts->kind, reports::Control::Kind::Drawing);
    QPicture printed;
    reports::PageSetup area;
    area.width = reports::TrendChartWidth;
    area.height = reports::TrendChartHeight;
    area.margin = 0;
    {
        reports::PageCanvas canvas(printed, area);
        charts->paint(canvas, QRectF(0, 0, reports::TrendChartWidth, reports::TrendChartHeight));
    }
    EXPECT_EQ(QByteArray(printed.data(), printed.size()),
              QByteArray(w->trendView->picture().data(), w->trendView->picture().size()));
    w->tabs->setCurrentWidget(w->tsTrend);
    QApplication::processEvents();
    EXPECT_TRUE(w->trendView->isVisible());
    EXPECT_EQ(w->trendView->height(), w->trendView->heightForWidth(w->trendView->width()));
    saveScreenshot(w, "compare_window_trend");
}

TEST_F(CompareWindow, PreviewPrintsTheComparisonAndTheTrendInTheChosenStyle)
{
    seedComparedStatements(ann);
    TfrmCompare *w = compare();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->rbStandard->isChecked());
    for (QRadioButton *style : {w->rbStandard, w->rbContemporary, w->rbProfessional}) {
        style->setChecked(true);
        const QStringList pages = preview(w);
        ASSERT_EQ(pages.size(), 3) << style->text().toStdString();
        EXPECT_TRUE(pages[0].contains("Statement of Changes in Net Worth"));
        EXPECT_TRUE(pages[0].contains("From statement: 12/31/2024 - Annual"));
        EXPECT_TRUE(joined(pages[0]).contains(joined(w->lblIdentity->text())));
        EXPECT_TRUE(pages[1].contains("Changes by row"));
        EXPECT_TRUE(pages[2].contains("Net Worth Trend"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1)));
            EXPECT_TRUE(pages[i].contains("Statement dates: 12/31/2024 and 12/31/2025"));
        }
    }
    EXPECT_TRUE(m_dialogs->shown().empty()) << m_dialogs->texts().join("|").toStdString();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CompareWindow, EnterPreviewsAndTabRunsThroughThePage)
{
    seedComparedStatements(ann);
    TfrmCompare *w = compare();
    ASSERT_NE(w, nullptr);
    w->cbTo->setFocus();
    EXPECT_EQ(preview(w, true).size(), 3);

    // From the "from" chooser the keyboard reaches the "to" chooser, then
    // the tabs, and Preview after Back.
    std::vector<QWidget *> order;
    QWidget *at = w->cbFrom;
    for (int i = 0; i < 40 && (order.empty() || at != w->cbFrom); ++i) {
        order.push_back(at);
        at = at->nextInFocusChain();
        while (at && (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(w)))
            at = at->nextInFocusChain();
    }
    const auto pos = [&](QWidget *x) { return std::find(order.begin(), order.end(), x) - order.begin(); };
    EXPECT_LT(pos(w->cbFrom), pos(w->cbTo));
    EXPECT_LT(pos(w->cbTo), pos(w->bBack));
    EXPECT_LT(pos(w->bBack), pos(w->bPreview));
    EXPECT_LT(pos(w->bPreview), std::ptrdiff_t(order.size()));
}

TEST_F(CompareWindow, BackAndClosingReturnToTheWorkspaceOfTheClient)
{
    seedComparedStatements(ann);
    const struct {
        const char *how;
        std::function<void(TfrmCompare *)> leave;
    } cases[] = {{"Back", [](TfrmCompare *w) { click(w->bBack); }},
                 {"Escape", [](TfrmCompare *w) { QTest::keyClick(w, Qt::Key_Escape); }},
                 {"close", [](TfrmCompare *w) { w->close(); }}};
    for (const auto &c : cases) {
        TfrmCompare *w = compare();
        ASSERT_NE(w, nullptr) << c.how;
        QPointer<TfrmCompare> alive(w);
        c.leave(w);
        QApplication::processEvents();
        EXPECT_TRUE(!alive || !alive->isVisible()) << c.how;
        TfrmFSMain *fs = shownWindow<TfrmFSMain>();
        ASSERT_NE(fs, nullptr) << c.how;
        EXPECT_EQ(fs->lblClientName->text(), composeFullName2("Ann", QString(), "Able"));
        EXPECT_EQ(fs->dbClient->rowTexts().size(), 3) << c.how;
        fs->close();
        QApplication::processEvents();
    }
}

TEST_F(CompareWindow, HomeLeavesWithoutTheWorkspace)
{
    seedComparedStatements(ann);
    TfrmCompare *w = compare();
    ASSERT_NE(w, nullptr);
    click(w->mExit);
    QApplication::processEvents();
    EXPECT_EQ(shownWindow<TfrmCompare>(), nullptr);
    EXPECT_EQ(shownWindow<TfrmFSMain>(), nullptr);
    EXPECT_TRUE(home->isVisible());
}

TEST_F(CompareWindow, TypingOnTheAddPageIsAskedAboutFirst)
{
    seedComparedStatements(ann);
    TfrmFSMain *fs = openWorkspace(ann, "Add");
    ASSERT_EQ(fs->currentPage(), fs->tsAdd);
    type(fs->addDate, "12/31/2026");
    m_dialogs->answerSaveQuestions({SaveChoice::Cancel});
    click(fs->compareLink);
    EXPECT_EQ(m_dialogs->texts(), QStringList{"Save the changes to Add Financial Statement?"});
    EXPECT_EQ(shownWindow<TfrmCompare>(), nullptr);
    EXPECT_EQ(fs->currentPage(), fs->tsAdd);
    EXPECT_EQ(fs->addDate->text(), "12/31/2026");
}

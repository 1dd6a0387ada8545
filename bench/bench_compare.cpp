// The comparison of two statements of 500 balance-sheet rows each: a client
// whose statement was rolled forward 19 times, with rows revalued, paid
// down, removed and added each time, in a data file of 50 other such
// clients' statements. Compared: the last with the one before (lineage one
// step back) and the last with the first (lineage followed through 18
// statements in between), 21 runs each in turn after a warm-up, against
// reading both statements' rows alone with plain SQL. Goal: under 50 ms
// (median). Then the trend over the client's 20 statements as the compare
// window shows it: the totals read, both charts drawn by their one drawing
// routine, the picture painted at the window's size; goal under 100 ms.

#include "bench_util.h"

#include "calc/compare.h"
#include "calc/section_totals.h"
#include "data/db_functions.h"
#include "data/schema.h"
#include "reports/engine/canvas.h"
#include "reports/forms/changes.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <cstdio>

using namespace nettora;
using namespace nettora::bench;

namespace {

constexpr int Generations = 20;
constexpr int OtherClients = 50;
constexpr int Runs = 21;
constexpr double GoalMs = 50;
constexpr double TrendGoalMs = 100;

// The trend as the compare window shows it, painted at its size there.
qint64 drawTrend(Database &db, qint64 clientId)
{
    const reports::TrendChart chart = reports::trendChartOf(db, clientId);
    QPicture picture;
    reports::PageSetup area;
    area.width = reports::TrendChartWidth;
    area.height = reports::TrendChartHeight;
    area.margin = 0;
    {
        reports::PageCanvas canvas(picture, area);
        reports::drawTrendChart(canvas, QRectF(0, 0, reports::TrendChartWidth, reports::TrendChartHeight), chart);
    }
    QImage image(700, 758, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(700 / reports::TrendChartWidth, 700 / reports::TrendChartWidth);
    painter.drawPicture(QPointF(0, 0), picture);
    painter.end();
    return qint64(chart.points.size()) + image.pixel(350, 379);
}

// 500 rows over the balance-sheet schedules; k is the row within the
// statement.
const ScheduleFill Schedules[] = {
    {"Cash", "Type, Bank, AccountNumber, Balance", "'Checking Account', 'Bank ' || k, 'A' || k, 10000000 + k * 1234", 80},
    {"Investments", "InvestmentType, Description, MarketValue", "'Stock', 'Holding ' || k, 61000000 + k * 777", 100},
    {"RealEstate", "Type, Description, PercentOwned, MarketValue, PercentLiability, CurrentBalance",
     "'Rental', 'Property ' || k, 50 + k % 50, 4500000000, 100, 2100000000", 40},
    {"Auto", "Model, Year, Description, CurrentValue", "'Model ' || k, '2022', 'Car ' || k, 90000000", 20},
    {"LifeInsurance", "Insured, Company, CashValue", "'Ann', 'Life Co ' || k, 50000000", 20},
    {"PersonalAssets", "Description, Value", "'Item ' || k, 10000000", 40},
    {"BusinessAssets", "Description, Value", "'Share ' || k, 20000000", 20},
    {"OtherAssets", "Type, Description, Value", "'All Other Assets', 'Other ' || k, 10000000", 20},
    {"Auto2", "Description, LoanBalance, LienHolder", "'Car loan ' || k, 50000000, 'Bank'", 20},
    {"Bank", "Description, Bank, Amount", "'Note ' || k, 'Bank', 100000000", 40},
    {"CreditCards", "Description, CurrentBalance, CreditLimit", "'Card ' || k, 6000000, 9000000", 60},
    {"Taxes", "Description, Amount", "'Tax ' || k, 30000000", 20},
    {"Other", "Description, Amount", "'Debt ' || k, 20000000", 20},
};

void addStatementRows(Database &db, const QString &clientId, qint64 statementId)
{
    for (const ScheduleFill &s : Schedules)
        insertScheduleRows(db, s, clientId, statementId);
}

qint64 newStatement(Database &db, const QString &clientId, int year)
{
    db.exec(QStringLiteral("INSERT INTO Nettora (ClientId, Date, Description) VALUES ('%1', '12/31/%2', 'Year end')")
                .arg(clientId)
                .arg(year));
    return db.lastInsertRowId();
}

// A year's changes: a third of the cash revalued, the cards paid down, a
// few rows gone and as many new ones.
void editYear(Database &db, qint64 statementId, int year)
{
    const QString s = QString::number(statementId);
    db.exec(QStringLiteral("UPDATE Cash SET Balance = Balance + %1 WHERE StatementId = '%2' AND rowid % 3 = 0")
                .arg(year * 100)
                .arg(s));
    db.exec(QStringLiteral("UPDATE CreditCards SET CurrentBalance = CurrentBalance - 10000 WHERE StatementId = '%1'").arg(s));
    for (const char *t : {"PersonalAssets", "Bank"}) {
        db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE StatementId = '%2' LIMIT 2)")
                    .arg(QLatin1String(t), s));
        db.exec(QStringLiteral("INSERT INTO %1 (ClientId, StatementId, Description, %3) VALUES "
                               "('1', '%2', 'New %4 a', 10000000), ('1', '%2', 'New %4 b', 20000000)")
                    .arg(QLatin1String(t), s, QLatin1String(QByteArray(t) == "Bank" ? "Amount" : "Value"))
                    .arg(year));
    }
}

// Both statements' rows of every balance-sheet schedule, every field read.
qint64 readRowsAlone(Database &db, qint64 a, qint64 b)
{
    qint64 check = 0;
    for (qint64 id : {a, b})
        for (const ScheduleFill &s : Schedules) {
            Statement st = db.prepare(
                QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE ClientId = ? AND StatementId = ?").arg(QLatin1String(s.table)));
            st.bindAll({QStringLiteral("1"), QString::number(id)});
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    check += st.column(c).toString().size();
        }
    return check;
}

}  // namespace

int main(int argc, char **argv)
{
    // The trend is painted as drawn, with no display needed.
    drawOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch directory\n");
        return 1;
    }
    try {
        auto dm = connect(dir.path());
        Database &db = dm->db();
        double t0 = nowMs();
        std::vector<qint64> ids;
        {
            Transaction tx(db);
            for (int c = 0; c <= OtherClients; ++c) {
                db.exec(QStringLiteral("INSERT INTO Client (FirstName, LastName) VALUES ('Client', 'Number %1')").arg(c));
                const QString clientId = QString::number(db.lastInsertRowId());
                const qint64 s = newStatement(db, clientId, 2006);
                addStatementRows(db, clientId, s);
                if (c == 0)
                    ids.push_back(s);
            }
            tx.commit();
        }
        // The cursors learn of the rows written behind them.
        const auto invalidate = [&] {
            for (Table *t : dm->statementAndSchedules())
                t->invalidate();
        };
        invalidate();
        // Totals worked out as the windows would, so that the trend has figures.
        const auto recalc = [&](qint64 statement) {
            FilterStatementTables(QStringLiteral("1"), QString::number(statement));
            RecalcAll();
            ClearAllFilters();
        };
        recalc(ids.front());
        for (int year = 2007; ids.size() < size_t(Generations); ++year) {
            FilterStatementTables(QStringLiteral("1"), QString::number(ids.back()));
            ids.push_back(CopyStatement(QStringLiteral("12/31/%1").arg(year), QStringLiteral("Year end")));
            ClearAllFilters();
            editYear(db, ids.back(), year);
            invalidate();
            recalc(ids.back());
        }
        std::printf("set-up: %d clients, the first with %d statements of 500 rows rolled forward, in %.0f ms\n",
                    OtherClients + 1, Generations, nowMs() - t0);

        const struct {
            const char *what;
            qint64 from, to;
        } pairs[] = {{"last with the one before", ids[ids.size() - 2], ids.back()},
                     {"last with the first", ids.front(), ids.back()}};
        bool met = true;
        for (const auto &p : pairs) {
            const Comparison first = compareStatements(db, p.from, p.to);
            readRowsAlone(db, p.from, p.to);
            std::vector<double> compares, reads;
            qint64 check = 0;
            for (int i = 0; i < Runs; ++i) {
                double s = nowMs();
                check += qint64(compareStatements(db, p.from, p.to).rows.size());
                compares.push_back(nowMs() - s);
                s = nowMs();
                check += readRowsAlone(db, p.from, p.to);
                reads.push_back(nowMs() - s);
            }
            std::printf("\n%s: %zu rows, causes %.2f, identity %s\n", p.what, first.rows.size(), first.causes.total(),
                        first.identityHolds() ? "holds" : "DOES NOT HOLD");
            std::printf("  compare:             min %7.2f  median %7.2f  max %7.2f\n", minimum(compares),
                        median(compares), maximum(compares));
            std::printf("  rows read alone:     min %7.2f  median %7.2f  max %7.2f\n", minimum(reads), median(reads),
                        maximum(reads));
            std::printf("  compare / read:      %.2f\n(check %lld)\n", median(compares) / median(reads),
                        static_cast<long long>(check));
            met = met && median(compares) < GoalMs && first.identityHolds();
        }
        printGoal(met, "comparing two statements of 500 rows each under 50 ms (median)");

        drawTrend(db, 1);
        std::vector<double> trends;
        qint64 check = 0;
        for (int i = 0; i < Runs; ++i) {
            const double s = nowMs();
            check += drawTrend(db, 1);
            trends.push_back(nowMs() - s);
        }
        std::printf("\nthe trend over %d statements (totals read, charts drawn, painted at 700 x 758):\n", Generations);
        std::printf("  trend:               min %7.2f  median %7.2f  max %7.2f\n(check %lld)\n", minimum(trends),
                    median(trends), maximum(trends), static_cast<long long>(check));
        printGoal(median(trends) < TrendGoalMs, "the trend over 20 statements rendered under 100 ms (median)");
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    dm1 = nullptr;
    return 0;
}

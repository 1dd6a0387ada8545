// Sharing and archiving: a client's ten statements (about 200 schedule rows
// each) written as one XLSX workbook, 21 runs after a warm-up, goal under
// 200 ms (median); and a statement's PDF locked with a password against the
// same PDF plain, 21 runs each in turn, goal at most 1.2x (medians).

#include "bench_util.h"

#include "calc/section_totals.h"
#include "cli/cli_pdf.h"
#include "data/db_functions.h"
#include "reports/sheets.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace nettora;
using namespace nettora::bench;

namespace {

constexpr int Statements = 10;
constexpr int Runs = 21;
constexpr double SheetGoalMs = 200;
constexpr double ProtectGoal = 1.2;

const ScheduleFill Schedules[] = {
    {"Cash", "Type, Bank, AccountNumber, Balance", "'Checking Account', 'Bank ' || k, 'A' || k, 10000000 + k * 1234", 40},
    {"Investments", "InvestmentType, Description, Shares, MarketValue", "'Stock', 'Holding ' || k, 100, 61000000 + k * 777", 40},
    {"RealEstate", "Type, Description, PercentOwned, MarketValue, TMarketValue, PercentLiability, CurrentBalance, "
     "TCurrentLiability",
     "'Rental', 'Property ' || k, 100, 4500000000, 4500000000, 100, 2100000000, 2100000000", 10},
    {"CreditCards", "Description, CurrentBalance, CreditLimit", "'Card ' || k, 6000000, 9000000", 30},
    {"Bank", "Description, Bank, Amount", "'Note ' || k, 'Bank', 100000000", 20},
    {"Incomes", "Type, Description, Amount", "'All Other Income', 'Income ' || k, 950000000", 30},
    {"Expenditure", "Type, Description, Amount", "'All Other Obligations', 'Payment ' || k, 240000000", 30},
};

}  // namespace

int main(int argc, char **argv)
{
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
        {
            Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO Client (FirstName, LastName, SSN) VALUES ('Ann', 'Lee', '123-45-6789')"));
            for (int s = 1; s <= Statements; ++s) {
                db.exec(QStringLiteral("INSERT INTO Nettora (ClientId, Date, Description) VALUES ('1', '12/31/%1', 'Year end')")
                            .arg(2015 + s));
                for (const ScheduleFill &t : Schedules)
                    insertScheduleRows(db, t, QStringLiteral("1"), s);
            }
            tx.commit();
        }
        for (Table *t : dm->statementAndSchedules())
            t->invalidate();
        for (int s = 1; s <= Statements; ++s) {
            FilterStatementTables(QStringLiteral("1"), QString::number(s));
            RecalcAll();
            ClearAllFilters();
        }
        int rows = 0;
        for (const ScheduleFill &t : Schedules)
            rows += t.rows;
        std::printf("set-up: one client with %d statements of %d schedule rows each\n", Statements, rows);

        const QString book = dir.filePath(QStringLiteral("client.xlsx"));
        writeWorkbook(db, {std::nullopt, 1}, book);
        std::vector<double> sheets;
        for (int i = 0; i < Runs; ++i) {
            const double s = nowMs();
            writeWorkbook(db, {std::nullopt, 1}, book);
            sheets.push_back(nowMs() - s);
        }
        std::printf("\nthe client's statements to XLSX, %d runs (ms):\n", Runs);
        std::printf("  workbook:            min %7.2f  median %7.2f  max %7.2f\n", minimum(sheets), median(sheets),
                    maximum(sheets));
        printGoal(median(sheets) < SheetGoalMs, "a client's ten statements to XLSX under 200 ms (median)");

        cli::PdfTreatment locked;
        locked.password = QStringLiteral("a password of some length");
        qint64 check = qint64(cli::statementPdf(Statements, QStringLiteral("standard")).size())
                       + qint64(cli::statementPdf(Statements, QStringLiteral("standard"), nullptr, locked).size());
        std::vector<double> plain, protectedPdf;
        for (int i = 0; i < Runs; ++i) {
            double s = nowMs();
            check += cli::statementPdf(Statements, QStringLiteral("standard")).size();
            plain.push_back(nowMs() - s);
            s = nowMs();
            check += cli::statementPdf(Statements, QStringLiteral("standard"), nullptr, locked).size();
            protectedPdf.push_back(nowMs() - s);
        }
        std::printf("\na statement's PDF, %d runs each, in turn (ms):\n", Runs);
        std::printf("  plain:               min %7.2f  median %7.2f  max %7.2f\n", minimum(plain), median(plain),
                    maximum(plain));
        std::printf("  protected:           min %7.2f  median %7.2f  max %7.2f\n", minimum(protectedPdf),
                    median(protectedPdf), maximum(protectedPdf));
        const double ratio = median(protectedPdf) / median(plain);
        std::printf("  protected / plain:   %.2f\n(check %lld)\n", ratio, static_cast<long long>(check));
        printGoal(ratio <= ProtectGoal, "the protected PDF at most 1.2x the plain one (medians)");
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    dm1 = nullptr;
    return 0;
}

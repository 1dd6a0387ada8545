// nettora-cli compare: the change in net worth by cause as lines and as
// JSON; and the roll-forward's lineage carried through export and import.
#include "cli/cli_process.h"

#include "calc/compare.h"
#include "calc/section_totals.h"
#include "data/db_functions.h"
#include "data/schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace nettora;
using namespace nettora::test;

namespace {

class CliCompare : public InProcessCliTest {
protected:
    CliCompare() : InProcessCliTest(QStringLiteral("compare")) {}

    void SetUp() override
    {
        InProcessCliTest::SetUp();
        client = addClient("Ann", "Lee");
        older = addStatement(client, QStringLiteral("12/31/2024"), QStringLiteral("Year end"));
        addRow(m_dm->tblCash, client, older, {{"Type", "Checking Account"}, {"Bank", "First Bank"}, {"Balance", "1000"}});
        addRow(m_dm->tblCreditCards, client, older, {{"Description", "Visa"}, {"CurrentBalance", "500"}});
        recalc(older);
        FilterStatementTables(QString::number(client), QString::number(older));
        newer = CopyStatement(QStringLiteral("12/31/2025"), QStringLiteral("Year end"));
        ClearAllFilters();
        exec(QStringLiteral("UPDATE \"Cash\" SET \"Balance\" = 12500000 WHERE \"StatementId\" = '%1'").arg(newer));
        exec(QStringLiteral("DELETE FROM \"CreditCards\" WHERE \"StatementId\" = '%1'").arg(newer));
        addRow(m_dm->tblTaxes, client, newer, {{"Description", "Property tax"}, {"Amount", "300"}});
        recalc(newer);
    }

    void exec(const QString &sql)
    {
        m_dm->db().exec(sql);
        for (Table *t : m_dm->statementAndSchedules())
            t->invalidate();
    }

    void recalc(qint64 s)
    {
        FilterStatementTables(QString::number(client), QString::number(s));
        RecalcAll();
        ClearAllFilters();
    }

    QStringList args(qint64 from, qint64 to) const
    {
        return {QStringLiteral("--from"), QString::number(from), QStringLiteral("--to"), QString::number(to)};
    }

    qint64 client = 0, older = 0, newer = 0;
};

}  // namespace

TEST_F(CliCompare, LinesGiveTheNetWorthsTheCausesAndTheRowsThatChanged)
{
    const CliRun r = cli(args(older, newer));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("from\t%1 12/31/2024 - Year end\t$500.00\n"
                                    "to\t%2 12/31/2025 - Year end\t$950.00\n"
                                    "added\t-$300.00\n"
                                    "removed\t$500.00\n"
                                    "revalued\t$250.00\n"
                                    "paid_down\t$0.00\n"
                                    "borrowed\t$0.00\n"
                                    "share_changed\t$0.00\n"
                                    "change\t$450.00\tchecked\n"
                                    "section\tCash\t$1,000.00\t$1,250.00\t$250.00\n"
                                    "section\tCredit Cards\t$500.00\t$0.00\t$500.00\n"
                                    "section\tTaxes Payable\t$0.00\t$300.00\t-$300.00\n"
                                    "row\tCash\tChecking Account - First Bank\trevalued\t$1,000.00\t$1,250.00\t$250.00\tcopied\n"
                                    "row\tCredit Cards\tVisa\tremoved\t$500.00\t$0.00\t$500.00\t\n"
                                    "row\tTaxes Payable\tProperty tax\tadded\t$0.00\t$300.00\t-$300.00\t\n")
                         .arg(older)
                         .arg(newer));
}

TEST_F(CliCompare, JsonCausesAddUpToTheChange)
{
    const CliRun r = cli(args(older, newer) << QStringLiteral("--json"));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.rawOut).object();
    EXPECT_EQ(o.value("from").toInteger(), older);
    EXPECT_EQ(o.value("to").toInteger(), newer);
    EXPECT_DOUBLE_EQ(o.value("net_worth_from").toDouble(), 500);
    EXPECT_DOUBLE_EQ(o.value("net_worth_to").toDouble(), 950);
    const QJsonObject causes = o.value("causes").toObject();
    EXPECT_EQ(causes.keys(), (QStringList{"added", "borrowed", "paid_down", "removed", "revalued", "share_changed"}));
    double sum = 0;
    for (const QString &k : causes.keys())
        sum += causes.value(k).toDouble();
    EXPECT_NEAR(sum, 450, 1e-9);
    EXPECT_DOUBLE_EQ(causes.value("removed").toDouble(), 500);

    const QJsonArray rows = o.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject cash = rows.at(0).toObject();
    EXPECT_EQ(cash.value("table").toString(), "Cash");
    EXPECT_EQ(cash.value("match").toString(), "copied");
    EXPECT_GT(cash.value("from_row").toInteger(), 0);
    EXPECT_GT(cash.value("to_row").toInteger(), 0);
    EXPECT_DOUBLE_EQ(cash.value("effect").toDouble(), 250);
    const QJsonObject card = rows.at(1).toObject();
    EXPECT_TRUE(card.value("to_row").isNull());
    EXPECT_EQ(card.value("match").toString(), "none");
}

TEST_F(CliCompare, UsageErrorsAndRefusals)
{
    const qint64 other = addStatement(addClient("Bo", "Other"));
    const struct {
        QStringList args;
        int status;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--from"), QStringLiteral("1")}, 2, "compare needs --from ID and --to ID"},
        {{QStringLiteral("--from"), QStringLiteral("x"), QStringLiteral("--to"), QStringLiteral("2")}, 2,
         "--from needs a positive whole number"},
        {args(older, 999), 1, "There is no statement with the id 999."},
        {args(older, other), 1, "belong to different clients"},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
}

TEST_F(CliCompare, ExportAndImportKeepTheLineage)
{
    // The roll-forward's lineage goes out as "Row" and "From" ...
    const QByteArray document = cli::exportDocument(client);
    EXPECT_TRUE(document.contains("\"Row\": 1")) << document.toStdString();
    EXPECT_TRUE(document.contains("\"From\": 1")) << document.toStdString();

    // ... and comes back: imported again in place of the client, the copy
    // still descends from its source.
    for (const TableDef &t : allTables())
        if (t.schedule || t.name == QLatin1String("Nettora"))
            exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"ClientId\" = '%2'").arg(t.name).arg(client));
    exec(QStringLiteral("DELETE FROM \"Client\" WHERE \"Id\" = %1").arg(client));
    const std::vector<cli::ImportedClient> imported = cli::importDocument(document);
    ASSERT_EQ(imported.size(), 1u);
    ASSERT_EQ(imported[0].statementIds.size(), 2u);
    const Comparison c = compareStatements(m_dm->db(), imported[0].statementIds[0], imported[0].statementIds[1]);
    ASSERT_FALSE(c.rows.empty());
    EXPECT_EQ(c.rows.front().match, Match::Lineage);
    // The client's composed fields are made by the import; the statements
    // read the same.
    const auto statements = [](const QByteArray &doc) { return doc.mid(doc.indexOf("\"statements\"")).toStdString(); };
    EXPECT_EQ(statements(cli::exportDocument(imported[0].clientId)), statements(document));
}

TEST_F(CliCompare, TheImportRefusesALineageThatNamesNoEarlierRow)
{
    const auto doc = [](const char *firstRow, const char *secondRow) {
        return QStringLiteral(R"({"format": "nettora", "version": 1, "clients": [{"fields": {"FirstName": "Cy",
            "LastName": "Row"}, "statements": [{"fields": {"Date": "12/31/2024"}, "schedules": {"Cash": [%1]}},
            {"fields": {"Date": "12/31/2025"}, "schedules": {"Cash": [%2]}}]}]})")
            .arg(QLatin1String(firstRow), QLatin1String(secondRow))
            .toUtf8();
    };
    const struct {
        const char *first, *second, *message;
    } cases[] = {
        {R"({"Bank": "A", "Row": 1})", R"({"Bank": "A", "From": 2})",
         "clients[0].statements[1].schedules.Cash[0].From: no row of Cash in an earlier statement of this client has "
         "the \"Row\" 2"},
        {R"({"Bank": "A"})", R"({"Bank": "A", "Row": 1, "From": 1})", "no row of Cash in an earlier statement"},
        {R"({"Bank": "A", "Row": 1}, {"Bank": "B", "Row": 1})", R"({"Bank": "A"})", "the \"Row\" 1 is given twice"},
        {R"({"Bank": "A", "Row": 1.5})", R"({"Bank": "A"})", "a whole number from 1 is expected"},
        {R"({"Bank": "A", "Row": "1"})", R"({"Bank": "A"})", "a whole number from 1 is expected"},
        {R"({"Bank": "A", "CopiedFrom": "1"})", R"({"Bank": "A"})", "assigned by the import"},
    };
    for (const auto &c : cases) {
        try {
            cli::importDocument(doc(c.first, c.second));
            ADD_FAILURE() << c.message;
        } catch (const cli::CliError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
    EXPECT_EQ(countRows("Client", "LastName = 'Row'"), 0);
}

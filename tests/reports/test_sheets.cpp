// Statements as spreadsheets, read back with real readers (openpyxl for the
// XLSX workbook, Python's csv module for the CSV files) and compared cell by
// cell with what the data file holds.
#include "support/testsupport.h"

#include "calc/section_totals.h"
#include "data/db_functions.h"
#include "data/output_file.h"
#include "data/schema.h"
#include "reports/sheets.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace nettora;
using namespace nettora::test;

namespace {

QJsonObject readBack(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(NETTORA_TEST_SOURCE_DIR "/support/sheet_reader.py")} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject sheetNamed(const QJsonObject &book, const QString &name)
{
    for (const QJsonValue &s : book.value("sheets").toArray())
        if (s.toObject().value("name").toString() == name)
            return s.toObject();
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return {};
}

// Readable and writable by the owner alone.
bool privateFile(const QString &path)
{
    const QFile::Permissions p = QFile::permissions(path);
    return p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner)
           && !(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

// The fields a schedule sheet shows, in order.
QStringList sheetFields(const QString &table)
{
    QStringList out;
    for (const FieldDef &f : findTable(table)->fields)
        if (!QStringList{"ClientId", "StatementId", "Updated", "CopiedFrom"}.contains(f.name))
            out << f.name;
    return out;
}

class Sheets : public DataDirTest {
protected:
    void SetUp() override
    {
        DataDirTest::SetUp();
        client = addClient("Ann", "Lee");
        first = statement("12/31/2024", {{"Checking, \"main\"", "1000.25"}, {"Línea\nDos", "99.75"}});
        addRow(m_dm->tblRealEstate, client, first,
               {{"Type", "Homestead"}, {"Description", "House"}, {"PercentOwned", "50"}, {"MarketValue", "300000"},
                {"PercentLiability", "100"}, {"CurrentBalance", "200000"}});
        addRow(m_dm->tblCreditCards, client, first, {{"Description", "Visa"}, {"CurrentBalance", "500.10"}});
        addRow(m_dm->tblIncomes, client, first, {{"Type", "All Other Income"}, {"Amount", "12000"}});
        addRow(m_dm->tblContingent, client, first, {{"Description", "Guarantee"}, {"Amount", "700"}, {"Maturity", "06/30/2027"}});
        recalc(first);
        // Made second, dated earlier: the client's sheets go by date.
        earlier = statement("06/30/2024", {{"Savings", "5"}});
        recalc(earlier);
    }

    qint64 statement(const QString &date, std::initializer_list<std::pair<const char *, const char *>> cash)
    {
        const qint64 s = addStatement(client, date, "Year end");
        for (const auto &[bank, balance] : cash)
            addRow(m_dm->tblCash, client, s, {{"Bank", bank}, {"Balance", balance}});
        return s;
    }

    void recalc(qint64 s)
    {
        FilterStatementTables(QString::number(client), QString::number(s));
        RecalcAll();
        ClearAllFilters();
    }

    double stored(qint64 s, const QString &field)
    {
        Statement st = m_dm->db().prepare(QStringLiteral("SELECT \"%1\" FROM \"Nettora\" WHERE \"Id\" = ?").arg(field));
        st.bindAll({s});
        return st.step() ? st.column(0).toLongLong() / 10000.0 : -1;
    }

    // The rows of a schedule as the file holds them: numbers as numbers,
    // dates MM/dd/yyyy, empty as null.
    QJsonArray storedRows(const QString &table, qint64 s)
    {
        QJsonArray rows;
        const QStringList fields = sheetFields(table);
        for (Table *t : {m_dm->table(table)}) {
            t->setFilter(QStringLiteral("StatementId = \"%1\"").arg(s));
            t->setFiltered(true);
            t->setIndexName(QString());
            for (t->first(); !t->eof(); t->next()) {
                QJsonArray row;
                for (const QString &f : fields) {
                    const FieldDef &def = t->def().fields[size_t(t->fieldIndex(f))];
                    if (t->isNull(f) || t->asString(f).isEmpty())
                        row.append(QJsonValue());
                    else if (def.type == FieldType::Currency || def.type == FieldType::Float)
                        row.append(t->asFloat(f));
                    else if (def.type == FieldType::Date)
                        row.append(QDate::fromString(t->value(t->fieldIndex(f)).toString(), Qt::ISODate)
                                       .toString("MM/dd/yyyy"));
                    else
                        row.append(t->asString(f));
                }
                rows.append(row);
            }
            t->setFiltered(false);
        }
        return rows;
    }

    QTemporaryDir out;
    qint64 client = 0, first = 0, earlier = 0;
};

}  // namespace

TEST_F(Sheets, AStatementsWorkbookHoldsEveryRowAndTotalsThatAreTheStoredOnes)
{
    const QString path = out.filePath("statement.xlsx");
    writeWorkbook(m_dm->db(), {first, std::nullopt}, path);
    EXPECT_TRUE(privateFile(path));
    const QJsonObject book = readBack({"xlsx", path});

    QStringList names;
    for (const QJsonValue &s : book.value("sheets").toArray())
        names << s.toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"Summary", "Cash", "Securities", "Real Estate", "Automobiles", "Life Insurance",
                                  "Personal Property", "Business Interests", "Other Assets", "Notes Payable",
                                  "Credit Cards", "Automobile Loans", "Taxes", "Other Liabilities",
                                  "Contingent Liabilities", "Income", "Expenses"}));

    // Every schedule sheet: the header, every row as stored, then a total.
    const struct {
        const char *sheet, *table;
    } schedules[] = {{"Cash", "Cash"}, {"Real Estate", "RealEstate"}, {"Credit Cards", "CreditCards"},
                     {"Income", "Incomes"}, {"Contingent Liabilities", "Contingent"}, {"Taxes", "Taxes"}};
    for (const auto &s : schedules) {
        SCOPED_TRACE(s.sheet);
        const QJsonArray rows = sheetNamed(book, s.sheet).value("rows").toArray();
        const QJsonArray expected = storedRows(s.table, first);
        ASSERT_EQ(rows.size(), expected.size() + 2);
        QStringList header;
        for (const QJsonValue &v : rows.at(0).toArray())
            header << v.toString();
        EXPECT_EQ(header, sheetFields(s.table));
        for (qsizetype r = 0; r < expected.size(); ++r)
            EXPECT_EQ(rows.at(r + 1).toArray(), expected.at(r).toArray()) << r;
        EXPECT_EQ(rows.last().toArray().at(0).toString(), "Total");
    }

    // The summary's formulas give the stored totals, both as the workbook
    // cached them and as worked out again from the cells they name.
    const QJsonObject summary = sheetNamed(book, "Summary");
    const QJsonArray rows = summary.value("rows").toArray();
    EXPECT_EQ(rows.at(0).toArray(), (QJsonArray{"Client", "Ann Lee"}));
    EXPECT_EQ(rows.at(1).toArray(), (QJsonArray{"Statement", "12/31/2024 - Year end"}));
    const struct {
        const char *words, *field;
    } lines[] = {{"Cash", "CashOnHand"},           {"Real estate", "RealEstateTotals"},
                 {"Total Assets", "TotalAssets"},  {"Mortgages", "MortgageLiabilitiesTotals"},
                 {"Credit cards", "CreditCardLiability"}, {"Total Liabilities", "TotalLiabilities"},
                 {"Net Worth", "NetWorth"},        {"Contingent liabilities", "ContingentLiability"},
                 {"Annual income", "IncomeTotal"}, {"Annual expenses", "ExpenseTotal"}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.words);
        int at = -1;
        for (qsizetype r = 0; r < rows.size(); ++r)
            if (rows.at(r).toArray().at(0).toString() == l.words)
                at = int(r);
        ASSERT_GE(at, 0);
        const QString cell = QStringLiteral("B%1").arg(at + 1);
        EXPECT_TRUE(rows.at(at).toArray().at(1).toString().startsWith('='));
        EXPECT_DOUBLE_EQ(summary.value("results").toObject().value(cell).toDouble(), stored(first, l.field));
        EXPECT_NEAR(summary.value("worked").toObject().value(cell).toDouble(), stored(first, l.field), 1e-6);
        EXPECT_TRUE(summary.value("formats").toObject().value(cell).toString().contains("$"));
    }
    EXPECT_DOUBLE_EQ(stored(first, "NetWorth"), 1100 + 150000 - 200000 - 500.10);
}

TEST_F(Sheets, AClientsWorkbookSetsItsStatementsSideBySideByDate)
{
    const QString path = out.filePath("client.xlsx");
    writeWorkbook(m_dm->db(), {std::nullopt, client}, path);
    const QJsonObject book = readBack({"xlsx", path});
    const QJsonObject summary = sheetNamed(book, "Summary");
    const QJsonArray rows = summary.value("rows").toArray();
    EXPECT_EQ(rows.at(1).toArray(), (QJsonArray{"Statement", "06/30/2024 - Year end", "12/31/2024 - Year end"}));
    int netWorth = -1;
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (rows.at(r).toArray().at(0).toString() == "Net Worth")
            netWorth = int(r);
    ASSERT_GE(netWorth, 0);
    const QJsonObject worked = summary.value("worked").toObject();
    EXPECT_NEAR(worked.value(QStringLiteral("B%1").arg(netWorth + 1)).toDouble(), stored(earlier, "NetWorth"), 1e-6);
    EXPECT_NEAR(worked.value(QStringLiteral("C%1").arg(netWorth + 1)).toDouble(), stored(first, "NetWorth"), 1e-6);

    // The cash sheet: each row led by its statement, a total per statement.
    const QJsonArray cash = sheetNamed(book, "Cash").value("rows").toArray();
    QStringList lead;
    for (const QJsonValue &r : cash)
        lead << r.toArray().at(0).toString() + "|" + r.toArray().at(1).toString();
    EXPECT_EQ(lead, (QStringList{"Date|Statement", "06/30/2024|Year end", "06/30/2024|Total", "|",
                                 "12/31/2024|Year end", "12/31/2024|Year end", "12/31/2024|Total"}));
}

TEST_F(Sheets, CsvFilesAreOnePerScheduleAndReadBackAsStored)
{
    const QStringList written = writeCsvFiles(m_dm->db(), {std::nullopt, client}, out.path());
    EXPECT_EQ(written.size(), 16);
    const QJsonObject files = readBack(QStringList{"csv"} + written);
    const QJsonObject cash = files.value(out.filePath("Cash.csv")).toObject();
    EXPECT_TRUE(cash.value("crlf").toBool());
    const QJsonArray rows = cash.value("rows").toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).toArray(),
              (QJsonArray{"Date", "Statement", "Type", "RegisteredName", "Bank", "AccountNumber", "Balance", "Pledged",
                          "PledgedTo"}));
    EXPECT_EQ(rows.at(1).toArray(), (QJsonArray{"06/30/2024", "Year end", "", "", "Savings", "", "5", "", ""}));
    EXPECT_EQ(rows.at(2).toArray(), (QJsonArray{"12/31/2024", "Year end", "", "", "Checking, \"main\"", "", "1000.25", "", ""}));
    EXPECT_EQ(rows.at(3).toArray(), (QJsonArray{"12/31/2024", "Year end", "", "", QString::fromUtf8("Línea\nDos"), "", "99.75", "", ""}));
    const QJsonArray contingent = files.value(out.filePath("Contingent Liabilities.csv")).toObject().value("rows").toArray();
    ASSERT_EQ(contingent.size(), 2);
    EXPECT_EQ(contingent.at(1).toArray().at(6).toString(), "06/30/2027");
    // A schedule without rows has its header alone.
    EXPECT_EQ(files.value(out.filePath("Taxes.csv")).toObject().value("rows").toArray().size(), 1);
    for (const QString &f : written)
        EXPECT_TRUE(privateFile(f)) << f.toStdString();
}

TEST_F(Sheets, RefusalsLeaveNothingBehind)
{
    // A folder where the workbook should go, a missing folder for the CSV
    // files, an unknown statement and client.
    QDir(out.path()).mkdir("taken.xlsx");
    EXPECT_THROW(writeWorkbook(m_dm->db(), {first, std::nullopt}, out.filePath("taken.xlsx")), OutputFileError);
    EXPECT_THROW(writeCsvFiles(m_dm->db(), {first, std::nullopt}, out.filePath("missing")), OutputFileError);
    EXPECT_THROW(writeWorkbook(m_dm->db(), {999, std::nullopt}, out.filePath("a.xlsx")), EngineError);
    EXPECT_THROW(writeCsvFiles(m_dm->db(), {std::nullopt, 999}, out.path()), EngineError);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"taken.xlsx"});
}

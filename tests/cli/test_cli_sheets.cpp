// nettora-cli export-sheet: the spreadsheet and CSV files written where
// asked, and the usage errors.
#include "cli/cli_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace nettora;
using namespace nettora::test;

namespace {

class CliSheets : public InProcessCliTest {
protected:
    CliSheets() : InProcessCliTest(QStringLiteral("export-sheet")) {}

    void SetUp() override
    {
        InProcessCliTest::SetUp();
        client = addClient("Ann", "Lee");
        statement = addStatement(client);
        addRow(m_dm->tblCash, client, statement, {{"Bank", "First Bank"}, {"Balance", "10"}});
    }

    QTemporaryDir out;
    qint64 client = 0, statement = 0;
};

}  // namespace

TEST_F(CliSheets, WritesTheWorkbookOrTheCsvFilesAndNamesThem)
{
    const QString book = out.filePath("ann.xlsx");
    CliRun r = cli({"--statement", QString::number(statement), "--format", "xlsx", "-o", book});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, book + "\n");
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "PK");  // a zip archive, as every XLSX file is

    r = cli({"--client", QString::number(client), "--format", "csv", "-o", out.path()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(out.filePath("Cash.csv") + "\n"));
    EXPECT_EQ(r.out.count('\n'), 16);
    QFile cash(out.filePath("Cash.csv"));
    ASSERT_TRUE(cash.open(QIODevice::ReadOnly));
    EXPECT_EQ(cash.readAll(), "Date,Statement,Type,RegisteredName,Bank,AccountNumber,Balance,Pledged,PledgedTo\r\n"
                              "12/31/2025,Annual,,,First Bank,,10,,\r\n");
}

TEST_F(CliSheets, UsageErrorsAndRefusals)
{
    const QString file = out.filePath("x.xlsx");
    const QString id = QString::number(statement);
    const struct {
        QStringList args;
        int status;
        const char *message;
    } cases[] = {
        {{"--format", "xlsx", "-o", file}, 2, "export-sheet needs --statement ID or --client ID"},
        {{"--statement", id, "--client", "1", "--format", "xlsx", "-o", file}, 2, "needs --statement ID or --client ID"},
        {{"--statement", id, "--format", "ods", "-o", file}, 2, "--format must be xlsx or csv"},
        {{"--statement", id, "--format", "xlsx"}, 2, "export-sheet needs -o FILE"},
        {{"--statement", id, "--format", "xlsx", "-o", "-"}, 2, "writes a file, not standard output"},
        {{"--statement", "999", "--format", "xlsx", "-o", file}, 1, "There is no statement with the id 999."},
        {{"--client", "999", "--format", "csv", "-o", out.path()}, 1, "There is no client with the id 999."},
        {{"--statement", id, "--format", "csv", "-o", out.filePath("none")}, 1, "it is not a folder"},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

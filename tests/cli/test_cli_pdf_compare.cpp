// nettora-cli pdf --compare FROM,TO: the comparison of two statements as a
// PDF file, written as every output file is, and its refusals.
#include "cli/cli_process.h"
#include "reports/pdf_tools.h"
#include "support/compare_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace nettora;
using namespace nettora::test;

namespace {

class CliPdfCompare : public InProcessCliTest {
protected:
    CliPdfCompare() : InProcessCliTest(QStringLiteral("pdf")) {}

    void SetUp() override
    {
        InProcessCliTest::SetUp();
        ann = addClient("Ann", "Able");
        setClient({{"FullName2", "Ann Able"}});
        s = seedComparedStatements(ann);
        other = addClient("Bob", "Best");
        bobs = addStatement(other, QStringLiteral("12/31/2025"), QStringLiteral("Annual"));
    }

    QString out(const char *name = "compare.pdf") const { return QDir(m_out.path()).filePath(QString::fromLatin1(name)); }
    QString ids(qint64 a, qint64 b) const { return QStringLiteral("%1,%2").arg(a).arg(b); }

    qint64 ann = 0, other = 0, bobs = 0;
    ComparedStatements s;
    QTemporaryDir m_out;
};

}  // namespace

TEST_F(CliPdfCompare, WritesTheChangesAndTheTrendAsAPrivatePdf)
{
    for (const char *style : {"standard", "contemporary", "professional"}) {
        const CliRun r = cli({"--compare", ids(s.older, s.newer), "--style", QString::fromLatin1(style), "-o", out()});
        ASSERT_EQ(r.status, 0) << style << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        QFile f(out());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(QFileInfo(out()).permissions() & others, QFileDevice::Permissions());
        QStringList pages = pdfTextPages(out());
        for (QString &page : pages)
            page = page.simplified();
        ASSERT_EQ(pages.size(), 3) << style;
        EXPECT_TRUE(pages[0].contains("Statement of Changes in Net Worth"));
        EXPECT_TRUE(pages[0].contains("Client: Ann Able"));
        EXPECT_TRUE(pages[0].contains("From statement: 12/31/2024 - Annual"));
        EXPECT_TRUE(pages[1].contains("Changes by row"));
        EXPECT_TRUE(pages[2].contains("Net Worth Trend"));
    }
    // Either way round: the older may come second.
    const CliRun back = cli({"--compare", ids(s.newer, s.early), "-o", out("back.pdf")});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_TRUE(pdfTextPages(out("back.pdf")).value(0).contains("From statement: 12/31/2025 - Annual"));
}

TEST_F(CliPdfCompare, RefusesWhatIsNotTwoStatementsOfOneClientAndWritesNothing)
{
    const struct {
        QStringList args;
        int status;
        QString message;
    } cases[] = {
        {{"--compare", QString::number(s.older)}, 2, "--compare needs two statement ids as FROM,TO"},
        {{"--compare", "1,2,3"}, 2, "--compare needs two statement ids as FROM,TO"},
        {{"--compare", "one,two"}, 2, "--compare needs two statement ids as FROM,TO"},
        {{"--compare", "-1,2"}, 2, "--compare needs two statement ids as FROM,TO"},
        {{"--compare", ","}, 2, "--compare needs two statement ids as FROM,TO"},
        {{"--compare", ids(s.older, s.older)}, 2, "--compare needs two different statements"},
        {{"--compare", ids(s.older, s.newer), "--statement", "1"}, 2, "--compare takes no --statement or --blank"},
        {{"--compare", ids(s.older, s.newer), "--style", "fancy"}, 2, "--style must be standard"},
        {{"--compare", ids(s.older, 999)}, 1, "there is no statement with the id 999"},
        {{"--compare", ids(s.older, bobs)}, 1,
         QStringLiteral("the statements %1 and %2 belong to different clients").arg(s.older).arg(bobs)},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(c.args + QStringList{"-o", out()});
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out())) << c.args.join(' ').toStdString();
    }
    const CliRun noFile = cli({"--compare", ids(s.older, s.newer)});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_TRUE(noFile.err.contains("pdf needs -o FILE")) << noFile.err.toStdString();
}

TEST_F(CliPdfCompare, TheUsageTextTellsTheOption)
{
    const CliRun r = cli({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("pdf --compare FROM,TO [--style standard|contemporary|professional] -o FILE"));
}

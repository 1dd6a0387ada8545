// nettora-cli pdf with --redact, --protect and --archive: the copies read
// back with poppler's and qpdf's tools.
#include "cli/cli_process.h"

#include "reports/engine/redaction.h"
#include "reports/pdf_tools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace nettora;
using namespace nettora::test;

namespace {

class CliPdfTreatment : public InProcessCliTest {
protected:
    CliPdfTreatment() : InProcessCliTest(QStringLiteral("pdf")) {}

    void SetUp() override
    {
        InProcessCliTest::SetUp();
        client = addClient("Red", "Acted");
        setClient({{"SSN", "123-45-6789"}, {"Birthday", "01/02/1970"}, {"DriversLicense", "D1234567"},
                   {"DriversLicense_State", "IL"}, {"DriversLicenseandState", "D1234567 - IL"},
                   {"SFirstName", "Sue"}, {"SLastName", "Acted"}, {"SSSN", "987-65-4321"},
                   {"SDriversLicense", "S7654321"}, {"SBirthday", "03/04/1971"},
                   {"SDriversLicenseandState", "S7654321 - IL"}});
        statement = addStatement(client);
        addRow(m_dm->tblCash, client, statement, {{"Bank", "First"}, {"AccountNumber", "ACCT99887766"}, {"Balance", "10"}});
    }

    QStringList args(const QStringList &more) const
    {
        return QStringList{"--statement", QString::number(statement), "-o", file} + more;
    }

    QTemporaryDir out;
    const QString file = out.filePath("statement.pdf");
    qint64 client = 0, statement = 0;
};

}  // namespace

TEST(Redaction, KeepsTheLastFourCharactersAndTheSeparators)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"123-45-6789", "•••-••-6789"}, {"01/02/1970", "••/••/1970"}, {"ACCT99887766", "••••••••7766"},
                 {"D123", "D123"},               {"", ""},                   {"12 34 56", "•• 34 56"}};
    for (const auto &c : cases)
        EXPECT_EQ(reports::redactedText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(CliPdfTreatment, ARedactedCopyHoldsTheLastFourCharactersAloneAnywhere)
{
    const CliRun r = cli(args({"--redact"}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString text = pdfText(file);
    for (const char *shown : {"•••-••-6789", "••/••/1970", "••••4567 - IL", "•••-••-4321", "••••••••7766"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    // Nowhere in the text, the decompressed streams or the metadata.
    const QString flat = out.filePath("flat.pdf");
    ASSERT_EQ(runTool("qpdf", {"--qdf", "--object-streams=disable", file, flat}).status, 0);
    QFile f(flat);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    const QString info = pdfInfo(file);
    for (const char *hidden : {"123-45", "01/02/19", "D1234", "987-65", "S7654", "03/04/19", "ACCT9988"}) {
        EXPECT_FALSE(text.contains(QLatin1String(hidden))) << hidden;
        EXPECT_FALSE(raw.contains(hidden)) << hidden;
        EXPECT_FALSE(info.contains(QLatin1String(hidden))) << hidden;
    }
    // Without --redact the numbers print whole.
    ASSERT_EQ(cli(args({})).status, 0);
    EXPECT_TRUE(pdfText(file).contains("123-45-6789"));
}

TEST_F(CliPdfTreatment, AProtectedCopyOpensOnlyWithItsPassword)
{
    QFile pw(out.filePath("pw.txt"));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("open sesame\n");
    pw.close();
    pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const QStringList &way : {QStringList{"--pdf-password-file", pw.fileName()}, QStringList{"--pdf-password-stdin"}}) {
        SCOPED_TRACE(way.join(' ').toStdString());
        const CliRun r = cli(args(QStringList{"--protect"} + way), "open sesame\n");
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_NE(runTool("pdftotext", {file, "-"}).status, 0);
        const ToolRun opened = runTool("pdftotext", {"-upw", "open sesame", file, "-"});
        EXPECT_EQ(opened.status, 0);
        EXPECT_TRUE(opened.out.contains("PERSONAL FINANCIAL STATEMENT"));
        const ToolRun shown = runTool("qpdf", {"--show-encryption", "--password=open sesame", file});
        EXPECT_TRUE(shown.out.contains("R = 6")) << shown.out.toStdString();  // AES-256
        EXPECT_EQ(runTool("qpdf", {"--decrypt", "--password=open sesame", file, out.filePath("plain.pdf")}).status, 0);
    }
}

TEST_F(CliPdfTreatment, AnArchivalCopyIsPdfA1bWithItsFontsEmbedded)
{
    const CliRun r = cli(args({"--archive"}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString flat = out.filePath("flat.pdf");
    ASSERT_EQ(runTool("qpdf", {"--qdf", "--object-streams=disable", file, flat}).status, 0);
    QFile f(flat);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains("pdfaid:part=\"1\"")) << "no PDF/A identification";
    EXPECT_TRUE(raw.contains("pdfaid:conformance=\"B\""));
    EXPECT_TRUE(pdfInfo(file).contains(QRegularExpression("PDF version:\\s+1\\.4")));
    const QStringList fonts = runTool("pdffonts", {file}).out.split('\n').mid(2);
    ASSERT_FALSE(fonts.join("").trimmed().isEmpty());
    for (const QString &line : fonts) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(" yes ")) << "not embedded: " << line.toStdString();
        }
    }
}

TEST_F(CliPdfTreatment, UsageErrors)
{
    const struct {
        QStringList more;
        const char *message;
    } cases[] = {
        {{"--archive", "--protect", "--pdf-password-stdin"}, "--archive and --protect cannot go together"},
        {{"--pdf-password-stdin"}, "a PDF password is given without --protect"},
        {{"--protect", "--pdf-password-stdin", "--pdf-password-file", "x"}, "give the PDF password one way"},
        {{"--protect"}, "--protect needs the PDF password"},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(args(c.more));
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The workspace's export page: the statement or the client's statements to
// a workbook or to CSV files, as real widgets over a real data directory.
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace nettora;
using namespace nettora::test;

namespace {

class ExportPage : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        makeHome();
        ann = addClient("Ann", "Able");
        setClient({{"FullName2", "Ann Able"}});
        first = addStatement(ann, "12/31/2024", "Annual");
        addRow(dm1->tblCash, ann, first, {{"Bank", "First Bank"}, {"Balance", "100"}});
        addStatement(ann, "12/31/2025", "Annual");
    }

    TfrmFSMain *exportPage()
    {
        TfrmFSMain *fs = openWorkspace(ann, "Print");
        click(fs->exportLink);
        QApplication::processEvents();
        return fs;
    }

    qint64 ann = 0, first = 0;
    QTemporaryDir out;
};

}  // namespace

TEST_F(ExportPage, WritesTheWorkbookOfTheStatementOrTheCsvFilesOfTheClient)
{
    TfrmFSMain *fs = exportPage();
    ASSERT_EQ(fs->currentPage(), fs->tsExport);
    EXPECT_EQ(fs->edExportName->text(), "Ann Able");
    fs->edExportDir->setText(out.path());
    click(fs->bExportOk);
    const QString book = out.filePath("Ann Able.xlsx");
    EXPECT_EQ(m_dialogs->texts(), QStringList{"The workbook \"" + QDir::toNativeSeparators(book) + "\" was written."});
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), "PK");
    EXPECT_FALSE(QFile::permissions(book) & (QFile::ReadGroup | QFile::ReadOther));

    m_dialogs->clear();
    click(fs->exportClient);
    click(fs->exportCsv);
    EXPECT_FALSE(fs->edExportName->isEnabled());
    click(fs->bExportOk);
    EXPECT_EQ(m_dialogs->texts(), QStringList{"16 CSV files were written into \"" + QDir::toNativeSeparators(out.path()) + "\"."});
    QFile cash(out.filePath("Cash.csv"));
    ASSERT_TRUE(cash.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cash.readAll().contains("12/31/2024,Annual,,,First Bank,,100,,\r\n"));

    click(fs->bExportBack);
    EXPECT_EQ(fs->currentPage(), fs->tsSelect);
}

TEST_F(ExportPage, RefusesOnThePageKeepingTheChoices)
{
    TfrmFSMain *fs = exportPage();
    const struct {
        QString name, folder, message;
    } cases[] = {
        {"Ann Able", "", "Please enter the folder to export into."},
        {"Ann Able", out.filePath("none"), "The directory \"" + QDir::toNativeSeparators(out.filePath("none")) + "\" does not exist."},
        {"", out.path(), "Please enter a name for the workbook."},
        {"a/b", out.path(), "The name of the workbook cannot contain \"/\" or \"\\\"; choose the folder in step 4."},
    };
    for (const auto &c : cases) {
        m_dialogs->clear();
        fs->edExportName->setText(c.name);
        fs->edExportDir->setText(c.folder);
        click(fs->bExportOk);
        EXPECT_EQ(m_dialogs->texts(), QStringList{c.message});
        EXPECT_EQ(fs->currentPage(), fs->tsExport);
        EXPECT_EQ(fs->edExportName->text(), c.name);
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(ExportPage, WithoutAStatementTheLinkRefuses)
{
    TfrmFSMain *fs = openWorkspace(ann, "Add");
    click(fs->exportLink);
    EXPECT_EQ(m_dialogs->texts(), QStringList{"There is no financial statement available to \"Export\""});
    EXPECT_EQ(fs->currentPage(), fs->tsAdd);
}

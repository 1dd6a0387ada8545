// The workspace's export page: the selected statement, or every statement
// of its client side by side by date, as an XLSX workbook or as CSV files
// (one per schedule), into a folder the user chose.

#include "app/fsmain.h"

#include "backup/browseforfolder.h"
#include "data/datamodule.h"
#include "data/output_file.h"
#include "kit/app_state.h"
#include "kit/dialogs.h"
#include "kit/pagetext.h"
#include "reports/pdf_save.h"
#include "reports/sheets.h"

#include <QButtonGroup>
#include <QDir>

namespace nettora {

namespace {

QRadioButton *radio(QWidget *page, const QString &text, const char *name, int x, int y)
{
    auto *rb = new QRadioButton(text, page);
    rb->setObjectName(QString::fromLatin1(name));
    rb->setFont(pagetext::textFont());
    rb->move(x, y);
    rb->resize(rb->sizeHint());
    return rb;
}

}  // namespace

void TfrmFSMain::buildExportPage()
{
    using namespace pagetext;
    tsExport = newPage("tsExport");
    heading(tsExport, QStringLiteral("Export to a Spreadsheet"), 6);
    lblExportStatement = line(tsExport, QString(), 12, 40);
    lblExportStatement->setObjectName(QStringLiteral("lblExportStatement"));
    line(tsExport, QStringLiteral("1.  Select what to export."), 12, 66);
    exportStatement = radio(tsExport, QStringLiteral("This statement"), "rbExportStatement", 40, 86);
    exportClient = radio(tsExport, QStringLiteral("All statements of the client, side by side by date"),
                         "rbExportClient", 40, 108);
    auto *what = new QButtonGroup(tsExport);
    what->addButton(exportStatement);
    what->addButton(exportClient);
    exportStatement->setChecked(true);
    line(tsExport, QStringLiteral("2.  Select the format."), 12, 136);
    exportXlsx = radio(tsExport, QStringLiteral("Spreadsheet workbook (.xlsx): a summary and a sheet per schedule"),
                       "rbExportXlsx", 40, 156);
    exportCsv = radio(tsExport, QStringLiteral("CSV files, one per schedule, into the folder"), "rbExportCsv", 40, 178);
    auto *format = new QButtonGroup(tsExport);
    format->addButton(exportXlsx);
    format->addButton(exportCsv);
    exportXlsx->setChecked(true);
    line(tsExport, QStringLiteral("3.  Enter the file name of the workbook."), 12, 206);
    edExportName = editBox(tsExport, QStringLiteral("edExportName"), QRect(40, 226, 260, 22));
    lblExportSuffix = line(tsExport, QStringLiteral(".xlsx"), 304, 230, 60);
    line(tsExport, QStringLiteral("4.  Select the folder."), 12, 258);
    edExportDir = editBox(tsExport, QStringLiteral("edExportDir"), QRect(40, 278, 260, 22));
    bExportBrowse = button(tsExport, QStringLiteral("Browse"), QStringLiteral("bExportBrowse"), 308, 277);
    bExportBack = button(tsExport, QStringLiteral("Back"), QStringLiteral("bExportBack"), PageWidth - 180, 394);
    bExportOk = button(tsExport, QStringLiteral("OK"), QStringLiteral("bExportOk"), PageWidth - 92, 394);
    bExportOk->setDefault(true);

    // CSV files take the folder alone.
    connect(exportCsv, &QRadioButton::toggled, this, [this](bool csv) {
        edExportName->setEnabled(!csv);
        lblExportSuffix->setEnabled(!csv);
    });
    connect(bExportBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = SelectFolder(QStringLiteral("Select the Export Folder"), edExportDir->text(), this);
        if (!folder.isEmpty())
            edExportDir->setText(QDir::toNativeSeparators(folder));
    });
    connect(bExportOk, &QPushButton::clicked, this, &TfrmFSMain::exportOkClick);
    connect(bExportBack, &QPushButton::clicked, this, &TfrmFSMain::exportBackClick);
}

void TfrmFSMain::exportLinkClick()
{
    Table *statements = dm1->tblNettora;
    // A statement being added is no statement yet.
    if (statements->state() == RecordState::Insert || statements->asString("Id").isEmpty()) {
        dialogs().error(QStringLiteral("There is no financial statement available to \"Export\""));
        return;
    }
    m_reviewedRow = statements->bookmark();
    lblExportStatement->setText(QStringLiteral("Statement: %1 - %2")
                                    .arg(statements->asString("Date"), statements->asString("Description")));
    if (edExportName->text().isEmpty())
        edExportName->setText(dm1->tblClient->asString("FullName2").replace(QLatin1Char('/'), QLatin1Char('_')));
    if (edExportDir->text().isEmpty())
        edExportDir->setText(appState().lastPdfFolder);
    releaseRow();
    openPage(tsExport);
}

void TfrmFSMain::exportOkClick()
{
    const auto refuse = [](QLineEdit *box, const QString &message) {
        box->setFocus();
        box->selectAll();
        dialogs().error(message);
    };
    const bool csv = exportCsv->isChecked();
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(edExportDir->text()));
    if (edExportDir->text().isEmpty()) {
        refuse(edExportDir, QStringLiteral("Please enter the folder to export into."));
        return;
    }
    if (const QString problem = reports::pdfFolderProblem(folder); !problem.isEmpty()) {
        refuse(edExportDir, problem);
        return;
    }
    QString path = folder;
    if (!csv) {
        // The name is a name only: the file lands in the folder chosen.
        const QString problem = reports::fileNameProblem(edExportName->text(), QStringLiteral("workbook"),
                                                         QStringLiteral("choose the folder in step 4"));
        if (!problem.isEmpty()) {
            refuse(edExportName, problem);
            return;
        }
        const QString fileName = edExportName->text() + QStringLiteral(".xlsx");
        if (const QString refusal = reports::pdfFileProblem(folder, fileName); !refusal.isEmpty()) {
            refuse(edExportName, refusal);
            return;
        }
        path = QDir(folder).filePath(fileName);
    }
    SheetScope scope;
    if (exportClient->isChecked())
        scope.clientId = m_clientId.toLongLong();
    else
        scope.statementId = dm1->tblNettora->asInteger("Id");
    QStringList written;
    try {
        if (csv) {
            written = writeCsvFiles(dm1->db(), scope, folder);
        } else {
            writeWorkbook(dm1->db(), scope, path);
            written << path;
        }
    } catch (const Error &e) {
        dialogs().error(e.text());
        return;
    }
    appState().lastPdfFolder = edExportDir->text();
    dialogs().confirmation(csv ? QStringLiteral("%1 CSV files were written into \"%2\".")
                                     .arg(written.size())
                                     .arg(QDir::toNativeSeparators(folder))
                               : QStringLiteral("The workbook \"%1\" was written.").arg(QDir::toNativeSeparators(path)));
}

void TfrmFSMain::exportBackClick()
{
    // The same way back as the review page's: the list, on the statement.
    reviewBackClick();
}

}  // namespace nettora

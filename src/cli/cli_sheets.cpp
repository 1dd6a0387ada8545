// nettora-cli export-sheet: a statement, or a client's statements side by
// side, as a spreadsheet or as CSV files.
#include "cli/cli_commands.h"
#include "data/datamodule.h"
#include "data/engine_error.h"
#include "reports/sheets.h"

namespace nettora::cli {

QStringList exportSheets(bool statement, qint64 id, const QString &format, const QString &output)
{
    SheetScope scope;
    (statement ? scope.statementId : scope.clientId) = id;
    try {
        if (format == QLatin1String("csv"))
            return writeCsvFiles(dm1->db(), scope, output);
        writeWorkbook(dm1->db(), scope, output);
        return {output};
    } catch (const EngineError &e) {
        throw CliError(e.text());
    }
}

}  // namespace nettora::cli

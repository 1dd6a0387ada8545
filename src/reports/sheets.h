#pragma once
// A statement, or every statement of a client side by side by date, as a
// spreadsheet: an XLSX workbook with a summary sheet and one sheet per
// schedule (amounts as numbers in a currency format, each schedule's total
// and the summary's totals as formulas whose results are the stored
// totals), or one CSV file per schedule (RFC 4180, UTF-8, a header row).
// The rows are read straight from the data file, so the windows' tables keep
// their filters. Every file is written as the other output files are: under
// a temporary name, flushed, renamed into place, readable by its owner only.

#include <QString>
#include <QStringList>
#include <optional>

namespace nettora {

class Database;

// What goes out: one statement, or all statements of one client.
struct SheetScope {
    std::optional<qint64> statementId;
    std::optional<qint64> clientId;
};

// Throws Error (EngineError for an unknown statement or client,
// OutputFileError when the file may not be written).
void writeWorkbook(Database &db, const SheetScope &scope, const QString &path);

// One file per schedule, named after it ("Cash.csv", "Real Estate.csv",
// ...; a schedule without rows has its header alone), into the folder,
// which must exist; with a client's statements each row starts with its
// statement's date and description. Returns the paths written. No file is
// put in place before every one is written.
QStringList writeCsvFiles(Database &db, const SheetScope &scope, const QString &folder);

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a
// line break, its quotes doubled.
QString csvField(const QString &text);

}  // namespace nettora

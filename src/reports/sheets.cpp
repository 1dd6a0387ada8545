#include "reports/sheets.h"

#include "data/currency.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/engine_error.h"
#include "data/output_file.h"
#include "data/schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <memory>
#include <vector>

#include <xlsxwriter.h>

namespace nettora {

namespace {

// The schedules that go out, in the statement's order, each with the
// columns whose sums are stored totals.
struct TotalColumn {
    const char *field;
    const char *stored;
};

struct ScheduleSheet {
    const char *table;
    const char *name;
    std::vector<TotalColumn> totals;
};

const std::vector<ScheduleSheet> &scheduleSheets()
{
    static const std::vector<ScheduleSheet> sheets = {
        {"Cash", "Cash", {{"Balance", "CashOnHand"}}},
        {"Investments", "Securities", {{"MarketValue", "InvestmentTotals"}}},
        {"RealEstate", "Real Estate", {{"TMarketValue", "RealEstateTotals"}, {"TCurrentLiability", "MortgageLiabilitiesTotals"}}},
        {"Auto", "Automobiles", {{"CurrentValue", "AutoTotal"}}},
        {"LifeInsurance", "Life Insurance", {{"FaceValue", "LifeFace"}, {"CashValue", "LifeCash"}}},
        {"PersonalAssets", "Personal Property", {{"Value", "PersonalAssets"}}},
        {"BusinessAssets", "Business Interests", {{"Value", "BusinessAssets"}}},
        {"OtherAssets", "Other Assets", {{"Value", "OtherAssetsTotal"}}},
        {"Bank", "Notes Payable", {{"Amount", "BankLiability"}}},
        {"CreditCards", "Credit Cards", {{"CurrentBalance", "CreditCardLiability"}}},
        {"Auto2", "Automobile Loans", {{"LoanBalance", "AutoLiability"}}},
        {"Taxes", "Taxes", {{"Amount", "TaxLiability"}}},
        {"Other", "Other Liabilities", {{"Amount", "OtherLiability"}}},
        {"Contingent", "Contingent Liabilities", {{"Amount", "ContingentLiability"}}},
        {"Incomes", "Income", {{"Amount", "IncomeTotal"}}},
        {"Expenditure", "Expenses", {{"Amount", "ExpenseTotal"}}},
    };
    return sheets;
}

// The summary's lines: a stored total, or the sum or difference of lines
// above it.
struct SummaryLine {
    const char *words;
    const char *stored;  // null: worked out from the lines named below
    std::vector<const char *> plus, minus;
};

const std::vector<SummaryLine> &summaryLines()
{
    static const std::vector<SummaryLine> lines = {
        {"Cash", "CashOnHand", {}, {}},
        {"Securities", "InvestmentTotals", {}, {}},
        {"Real estate", "RealEstateTotals", {}, {}},
        {"Automobiles", "AutoTotal", {}, {}},
        {"Life insurance cash value", "LifeCash", {}, {}},
        {"Personal property", "PersonalAssets", {}, {}},
        {"Business interests", "BusinessAssets", {}, {}},
        {"Other assets", "OtherAssetsTotal", {}, {}},
        {"Total Assets", "TotalAssets",
         {"CashOnHand", "InvestmentTotals", "RealEstateTotals", "AutoTotal", "LifeCash", "PersonalAssets",
          "BusinessAssets", "OtherAssetsTotal"},
         {}},
        {"Notes payable", "BankLiability", {}, {}},
        {"Mortgages", "MortgageLiabilitiesTotals", {}, {}},
        {"Credit cards", "CreditCardLiability", {}, {}},
        {"Automobile loans", "AutoLiability", {}, {}},
        {"Taxes", "TaxLiability", {}, {}},
        {"Other liabilities", "OtherLiability", {}, {}},
        {"Total Liabilities", "TotalLiabilities",
         {"BankLiability", "MortgageLiabilitiesTotals", "CreditCardLiability", "AutoLiability", "TaxLiability",
          "OtherLiability"},
         {}},
        {"Net Worth", "NetWorth", {"TotalAssets"}, {"TotalLiabilities"}},
        {"Contingent liabilities", "ContingentLiability", {}, {}},
        {"Annual income", "IncomeTotal", {}, {}},
        {"Annual expenses", "ExpenseTotal", {}, {}},
    };
    return lines;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

struct SheetStatement {
    qint64 id = 0;
    QString date, description;
    QDate sortDate;
};

// A value as the sheet shows it: a number, or a text.
struct Cell {
    bool number = false;
    double value = 0;
    QString text;
};

struct Columns {
    std::vector<const FieldDef *> fields;
};

Columns columnsOf(const TableDef &def)
{
    Columns c;
    for (const FieldDef &f : def.fields) {
        const QString &n = f.name;
        if (n == QLatin1String("ClientId") || n == QLatin1String("StatementId") || n == QLatin1String("Updated")
            || n == QLatin1String("CopiedFrom"))
            continue;
        c.fields.push_back(&f);
    }
    return c;
}

Cell cellOf(const FieldDef &f, const QVariant &stored)
{
    Cell c;
    if (stored.isNull())
        return c;
    switch (f.type) {
    case FieldType::Currency:
        c.number = true;
        c.value = stored.toLongLong() / 10000.0;
        c.text = currencyText(stored.toLongLong());
        break;
    case FieldType::Float: {
        bool ok = false;
        const double d = stored.toDouble(&ok);
        if (ok) {
            c.number = true;
            c.value = d;
            c.text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        } else {
            c.text = stored.toString();
        }
        break;
    }
    case FieldType::Date: {
        const QDate d = QDate::fromString(stored.toString(), Qt::ISODate);
        c.text = d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : stored.toString();
        break;
    }
    default: c.text = stored.toString();
    }
    return c;
}

std::vector<std::vector<Cell>> rowsOf(Database &db, const TableDef &def, const Columns &cols, qint64 clientId,
                                      qint64 statementId)
{
    QStringList names;
    for (const FieldDef *f : cols.fields)
        names << quoted(f->name);
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"ClientId\" = ? AND \"StatementId\" = ? ORDER BY rowid")
                                  .arg(names.join(QStringLiteral(", ")), quoted(def.name)));
    st.bindAll({QString::number(clientId), QString::number(statementId)});
    std::vector<std::vector<Cell>> rows;
    while (st.step()) {
        std::vector<Cell> row;
        for (size_t i = 0; i < cols.fields.size(); ++i)
            row.push_back(cellOf(*cols.fields[i], st.column(int(i))));
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Scope {
    qint64 clientId = 0;
    QString clientName;
    std::vector<SheetStatement> statements;  // by date, then id
    bool wholeClient = false;
};

Scope readScope(Database &db, const SheetScope &scope)
{
    Scope s;
    if (scope.statementId) {
        Statement st = db.prepare(QStringLiteral("SELECT \"ClientId\" FROM \"Nettora\" WHERE \"Id\" = ?"));
        st.bindAll({*scope.statementId});
        if (!st.step())
            throw EngineError(QStringLiteral("There is no statement with the id %1.").arg(*scope.statementId));
        s.clientId = st.columnText(0).trimmed().toLongLong();
    } else if (scope.clientId) {
        s.clientId = *scope.clientId;
        s.wholeClient = true;
    } else {
        throw EngineError(QStringLiteral("No statement or client was chosen."));
    }
    Statement client = db.prepare(QStringLiteral("SELECT \"FirstName\", \"MiddleInitial\", \"LastName\" FROM \"Client\" WHERE \"Id\" = ?"));
    client.bindAll({s.clientId});
    if (client.step()) {
        QStringList parts;
        for (int i = 0; i < 3; ++i)
            if (const QString p = client.columnText(i).trimmed(); !p.isEmpty())
                parts << p;
        s.clientName = parts.join(QLatin1Char(' '));
    } else if (s.wholeClient) {
        throw EngineError(QStringLiteral("There is no client with the id %1.").arg(s.clientId));
    }
    Statement st = db.prepare(s.wholeClient
                                  ? QStringLiteral("SELECT \"Id\", \"Date\", \"Description\" FROM \"Nettora\" WHERE \"ClientId\" = ?")
                                  : QStringLiteral("SELECT \"Id\", \"Date\", \"Description\" FROM \"Nettora\" WHERE \"Id\" = ?"));
    st.bindAll({s.wholeClient ? QVariant(QString::number(s.clientId)) : QVariant(*scope.statementId)});
    while (st.step())
        s.statements.push_back({st.columnInt(0), st.columnText(1), st.columnText(2), dateOfText(st.columnText(1))});
    // By date; a date that is no date goes last, and ties keep the order made.
    std::stable_sort(s.statements.begin(), s.statements.end(), [](const SheetStatement &a, const SheetStatement &b) {
        if (a.sortDate.isValid() != b.sortDate.isValid())
            return a.sortDate.isValid();
        return a.sortDate.isValid() && a.sortDate != b.sortDate ? a.sortDate < b.sortDate : a.id < b.id;
    });
    return s;
}

// ---- XLSX ----

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QString columnLetters(int col)
{
    QString s;
    for (++col; col > 0; col = (col - 1) / 26)
        s.prepend(QChar(u'A' + (col - 1) % 26));
    return s;
}

QString cellName(int row, int col)
{
    return columnLetters(col) + QString::number(row + 1);
}

QString sheetCell(const QString &sheet, int row, int col)
{
    QString name = sheet;
    name.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("'%1'!%2").arg(name, cellName(row, col));
}

class Workbook {
public:
    explicit Workbook(const QString &path)
    {
        m_book = workbook_new(QFile::encodeName(path).constData());
        if (!m_book)
            throw EngineError(QStringLiteral("The spreadsheet could not be started."));
        m_money = workbook_add_format(m_book);
        format_set_num_format(m_money, "\"$\"#,##0.00;-\"$\"#,##0.00");
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_boldMoney = workbook_add_format(m_book);
        format_set_bold(m_boldMoney);
        format_set_num_format(m_boldMoney, "\"$\"#,##0.00;-\"$\"#,##0.00");
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }

    lxw_worksheet *sheet(const QString &name) { return workbook_add_worksheet(m_book, utf8(name).constData()); }

    void text(lxw_worksheet *ws, int row, int col, const QString &text, bool bold = false)
    {
        if (!text.isEmpty())
            check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), utf8(text).constData(), bold ? m_bold : nullptr));
    }
    void number(lxw_worksheet *ws, int row, int col, double value, bool money)
    {
        check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), value, money ? m_money : nullptr));
    }
    void formula(lxw_worksheet *ws, int row, int col, const QString &formula, double result, bool bold = true)
    {
        check(worksheet_write_formula_num(ws, lxw_row_t(row), lxw_col_t(col), utf8(formula).constData(),
                                          bold ? m_boldMoney : m_money, result));
    }

    void close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw EngineError(QStringLiteral("The spreadsheet could not be written: %1.").arg(QString::fromUtf8(lxw_strerror(e))));
    }

private:
    static void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw EngineError(QStringLiteral("The spreadsheet could not be written: %1.").arg(QString::fromUtf8(lxw_strerror(e))));
    }

    lxw_workbook *m_book = nullptr;
    lxw_format *m_money = nullptr, *m_bold = nullptr, *m_boldMoney = nullptr;
};

// Where each statement's stored total is worked out: the cell and its value.
struct TotalCell {
    QString ref;
    double value = 0;
};
using TotalCells = QHash<qint64, QHash<QString, TotalCell>>;

void writeScheduleSheet(Workbook &book, Database &db, const Scope &scope, const ScheduleSheet &sheet, TotalCells &totals)
{
    const TableDef &def = *findTable(QString::fromLatin1(sheet.table));
    const Columns cols = columnsOf(def);
    const QString name = QString::fromLatin1(sheet.name);
    lxw_worksheet *ws = book.sheet(name);
    const int lead = scope.wholeClient ? 2 : 0;  // the statement's date and description
    if (scope.wholeClient) {
        book.text(ws, 0, 0, QStringLiteral("Date"), true);
        book.text(ws, 0, 1, QStringLiteral("Statement"), true);
        worksheet_set_column(ws, 0, 1, 14, nullptr);
    }
    for (size_t c = 0; c < cols.fields.size(); ++c)
        book.text(ws, 0, lead + int(c), cols.fields[c]->name, true);
    worksheet_set_column(ws, lxw_col_t(lead), lxw_col_t(lead + int(cols.fields.size()) - 1), 18, nullptr);
    worksheet_freeze_panes(ws, 1, 0);

    int row = 1;
    for (const SheetStatement &st : scope.statements) {
        const auto rows = rowsOf(db, def, cols, scope.clientId, st.id);
        const int first = row;
        std::vector<double> sums(cols.fields.size(), 0);
        for (const auto &r : rows) {
            if (scope.wholeClient) {
                book.text(ws, row, 0, st.date);
                book.text(ws, row, 1, st.description);
            }
            for (size_t c = 0; c < r.size(); ++c) {
                const Cell &cell = r[c];
                if (cell.number) {
                    book.number(ws, row, lead + int(c), cell.value, cols.fields[c]->type == FieldType::Currency);
                    sums[c] += cell.value;
                } else {
                    book.text(ws, row, lead + int(c), cell.text);
                }
            }
            ++row;
        }
        // The total row: its formula sums the rows above (none: 0).
        if (scope.wholeClient)
            book.text(ws, row, 0, st.date, true);
        book.text(ws, row, scope.wholeClient ? 1 : 0, QStringLiteral("Total"), true);
        for (const TotalColumn &t : sheet.totals) {
            const int c = def.fieldIndex(QString::fromLatin1(t.field));
            const auto at = std::find(cols.fields.begin(), cols.fields.end(), &def.fields[size_t(c)]);
            const int col = lead + int(at - cols.fields.begin());
            const QString f = rows.empty() ? QStringLiteral("=0")
                                           : QStringLiteral("=SUM(%1:%2)").arg(cellName(first, col), cellName(row - 1, col));
            const double value = sums[size_t(at - cols.fields.begin())];
            book.formula(ws, row, col, f, value);
            totals[st.id].insert(QString::fromLatin1(t.stored), {sheetCell(name, row, col), value});
        }
        row += 2;  // a blank row between statements
    }
}

void writeSummary(Workbook &book, lxw_worksheet *ws, const Scope &scope, const TotalCells &totals)
{
    book.text(ws, 0, 0, QStringLiteral("Client"), true);
    book.text(ws, 0, 1, scope.clientName);
    book.text(ws, 1, 0, QStringLiteral("Statement"), true);
    worksheet_set_column(ws, 0, 0, 28, nullptr);
    worksheet_set_column(ws, 1, lxw_col_t(std::max<size_t>(1, scope.statements.size())), 22, nullptr);
    for (size_t s = 0; s < scope.statements.size(); ++s) {
        const SheetStatement &st = scope.statements[s];
        const int col = 1 + int(s);
        book.text(ws, 1, col, st.description.isEmpty() ? st.date : st.date + QStringLiteral(" - ") + st.description, true);
        QHash<QString, TotalCell> lines = totals.value(st.id);
        int row = 2;
        for (const SummaryLine &line : summaryLines()) {
            const bool worked = !line.plus.empty() || !line.minus.empty();
            if (s == 0)
                book.text(ws, row, 0, QString::fromLatin1(line.words), worked);
            if (worked) {
                QStringList terms;
                double value = 0;
                for (const char *p : line.plus) {
                    terms << (terms.isEmpty() ? QString() : QStringLiteral("+")) + lines.value(QLatin1String(p)).ref;
                    value += lines.value(QLatin1String(p)).value;
                }
                for (const char *m : line.minus) {
                    terms << QStringLiteral("-") + lines.value(QLatin1String(m)).ref;
                    value -= lines.value(QLatin1String(m)).value;
                }
                lines.insert(QString::fromLatin1(line.stored), {cellName(row, col), value});
                book.formula(ws, row, col, QLatin1Char('=') + terms.join(QString()), value);
            } else {
                const TotalCell t = lines.value(QString::fromLatin1(line.stored));
                book.formula(ws, row, col, QLatin1Char('=') + t.ref, t.value, false);
                lines.insert(QString::fromLatin1(line.stored), {cellName(row, col), t.value});
            }
            ++row;
        }
    }
}

// ---- CSV ----

QByteArray csvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << csvField(f);
    return (out.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void writeWorkbook(Database &db, const SheetScope &sheetScope, const QString &path)
{
    const Scope scope = readScope(db, sheetScope);
    OutputFile target(path);
    {
        Workbook book(target.temporaryPath());
        // The summary leads, but its formulas need the schedules' cells.
        lxw_worksheet *summary = book.sheet(QStringLiteral("Summary"));
        TotalCells totals;
        for (const ScheduleSheet &sheet : scheduleSheets())
            writeScheduleSheet(book, db, scope, sheet, totals);
        writeSummary(book, summary, scope, totals);
        book.close();
    }
    target.commit();
}

QStringList writeCsvFiles(Database &db, const SheetScope &sheetScope, const QString &folder)
{
    const Scope scope = readScope(db, sheetScope);
    if (!QFileInfo(folder).isDir())
        throw OutputFileError(folder, QStringLiteral("it is not a folder"));
    std::vector<std::unique_ptr<OutputFile>> files;
    QStringList paths;
    for (const ScheduleSheet &sheet : scheduleSheets()) {
        const TableDef &def = *findTable(QString::fromLatin1(sheet.table));
        const Columns cols = columnsOf(def);
        QStringList header;
        if (scope.wholeClient)
            header << QStringLiteral("Date") << QStringLiteral("Statement");
        for (const FieldDef *f : cols.fields)
            header << f->name;
        QByteArray text = csvLine(header);
        for (const SheetStatement &st : scope.statements)
            for (const auto &row : rowsOf(db, def, cols, scope.clientId, st.id)) {
                QStringList fields;
                if (scope.wholeClient)
                    fields << st.date << st.description;
                for (const Cell &c : row)
                    fields << c.text;
                text += csvLine(fields);
            }
        const QString path = QDir(folder).filePath(QString::fromLatin1(sheet.name) + QStringLiteral(".csv"));
        files.push_back(std::make_unique<OutputFile>(path));
        files.back()->write(text);
        paths << path;
    }
    for (auto &f : files)
        f->commit();
    return paths;
}

}  // namespace nettora

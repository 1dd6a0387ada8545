#pragma once
// A client with three statements for the comparison tests: one at the end
// of 2024, rolled forward to the end of 2025 and then edited (a balance
// revalued, an account closed, a card paid down, an account opened), and an
// unrelated one of 2023 made last, so that the order by date is not the
// order they were made in.

#include "calc/section_totals.h"
#include "data/datamodule.h"
#include "data/db_functions.h"
#include "data/engine.h"

#include <QString>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace nettora::test {

struct ComparedStatements {
    qint64 client = 0;
    qint64 early = 0;  // 12/31/2023 "Start"
    qint64 older = 0;  // 12/31/2024 "Annual"
    qint64 newer = 0;  // 12/31/2025 "Annual", rolled forward from older
};

inline void appendRow(Table *t, qint64 client, qint64 statement,
                      std::initializer_list<std::pair<const char *, QString>> fields)
{
    t->append();
    t->setAsString("ClientId", QString::number(client));
    t->setAsString("StatementId", QString::number(statement));
    for (const auto &[name, value] : fields)
        t->setAsString(QString::fromLatin1(name), value);
    t->post();
}

inline qint64 appendStatement(qint64 client, const QString &date, const QString &description)
{
    Table *s = dm1->tblNettora;
    s->append();
    s->setAsString("ClientId", QString::number(client));
    s->setAsString("Date", date);
    s->setAsString("Description", description);
    s->post();
    return dm1->db().lastInsertRowId();
}

// The statement's totals worked out from its rows, as saving in the windows does.
inline void recalculate(qint64 client, qint64 statement)
{
    FilterStatementTables(QString::number(client), QString::number(statement));
    RecalcAll();
    ClearAllFilters();
}

// The row of t in the statement whose field holds text, made current.
inline bool findRow(Table *t, const char *field, const QString &text)
{
    for (t->first(); !t->eof(); t->next())
        if (t->asString(QString::fromLatin1(field)) == text)
            return true;
    return false;
}

inline void setRow(Table *t, const char *field, const QString &text,
                   std::initializer_list<std::pair<const char *, QString>> fields)
{
    if (!findRow(t, field, text))
        throw std::runtime_error("no row to edit");
    t->edit();
    for (const auto &[name, value] : fields)
        t->setAsString(QString::fromLatin1(name), value);
    t->post();
}

// Net worth 1,000.00 at the end of 2024 (cash 2,500, a card owing 1,500),
// 2,700.00 at the end of 2025: checking revalued +1,000, savings removed
// -500, the card paid down +500, a money market account added +700.
inline ComparedStatements seedComparedStatements(qint64 client)
{
    ComparedStatements s;
    s.client = client;
    s.older = appendStatement(client, QStringLiteral("12/31/2024"), QStringLiteral("Annual"));
    appendRow(dm1->tblCash, client, s.older,
              {{"RegisteredName", "Ann Able"}, {"Type", "Checking Account"}, {"Bank", "First Bank"},
               {"Balance", "2000"}, {"Pledged", "No"}});
    appendRow(dm1->tblCash, client, s.older,
              {{"RegisteredName", "Ann Able"}, {"Type", "Savings Account"}, {"Bank", "Second Bank"},
               {"Balance", "500"}, {"Pledged", "No"}});
    appendRow(dm1->tblCreditCards, client, s.older,
              {{"Description", "Visa"}, {"CurrentBalance", "1500"}, {"CreditLimit", "5000"}});
    recalculate(client, s.older);

    FilterStatementTables(QString::number(client), QString::number(s.older));
    s.newer = CopyStatement(QStringLiteral("12/31/2025"), QStringLiteral("Annual"));
    FilterStatementTables(QString::number(client), QString::number(s.newer));
    setRow(dm1->tblCash, "Bank", QStringLiteral("First Bank"), {{"Balance", "3000"}});
    if (findRow(dm1->tblCash, "Bank", QStringLiteral("Second Bank")))
        dm1->tblCash->remove();
    setRow(dm1->tblCreditCards, "Description", QStringLiteral("Visa"), {{"CurrentBalance", "1000"}});
    appendRow(dm1->tblCash, client, s.newer,
              {{"RegisteredName", "Ann Able"}, {"Type", "Money Market"}, {"Bank", "Third Bank"},
               {"Balance", "700"}, {"Pledged", "No"}});
    ClearAllFilters();
    recalculate(client, s.newer);

    s.early = appendStatement(client, QStringLiteral("12/31/2023"), QStringLiteral("Start"));
    appendRow(dm1->tblCash, client, s.early,
              {{"RegisteredName", "Ann Able"}, {"Type", "Checking Account"}, {"Bank", "First Bank"},
               {"Balance", "800"}, {"Pledged", "No"}});
    recalculate(client, s.early);
    return s;
}

}  // namespace nettora::test

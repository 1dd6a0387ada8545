// nettora-cli compare: what changed in net worth between two statements and
// why, for people (tab-separated lines) or for a lender's tools (one JSON
// object whose causes add up to the change).
#include "calc/compare.h"
#include "cli/cli_commands.h"
#include "cli/cli_text.h"
#include "data/currency.h"
#include "data/datamodule.h"
#include "data/engine_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace nettora::cli {

namespace {

QJsonObject causesObject(const CauseSums &sums)
{
    QJsonObject o;
    for (Cause c : AllCauses)
        o.insert(causeKey(c), sums[c]);
    return o;
}

QJsonValue rowId(qint64 id)
{
    return id > 0 ? QJsonValue(double(id)) : QJsonValue();
}

QString matchKey(Match m)
{
    switch (m) {
    case Match::Lineage: return QStringLiteral("copied");
    case Match::Description: return QStringLiteral("description");
    case Match::None: break;
    }
    return QStringLiteral("none");
}

QByteArray asJson(const Comparison &c)
{
    QJsonArray sections;
    for (const SectionChange &s : c.sections)
        sections.append(QJsonObject{{QStringLiteral("section"), sectionWords(s.section)},
                                    {QStringLiteral("table"), tableOf(s.section)},
                                    {QStringLiteral("side"), sideOf(s.section) == Side::Asset ? QStringLiteral("asset")
                                                                                              : QStringLiteral("liability")},
                                    {QStringLiteral("from"), s.from},
                                    {QStringLiteral("to"), s.to},
                                    {QStringLiteral("causes"), causesObject(s.causes)}});
    QJsonArray rows;
    for (const RowChange &r : c.rows)
        rows.append(QJsonObject{{QStringLiteral("section"), sectionWords(r.section)},
                                {QStringLiteral("table"), tableOf(r.section)},
                                {QStringLiteral("from_row"), rowId(r.fromRow)},
                                {QStringLiteral("to_row"), rowId(r.toRow)},
                                {QStringLiteral("match"), matchKey(r.match)},
                                {QStringLiteral("description"), r.words},
                                {QStringLiteral("value_from"), r.valueFrom},
                                {QStringLiteral("value_to"), r.valueTo},
                                {QStringLiteral("effect"), r.effect()},
                                {QStringLiteral("causes"), causesObject(r.causes)}});
    const QJsonObject doc{{QStringLiteral("from"), double(c.from.id)},
                          {QStringLiteral("to"), double(c.to.id)},
                          {QStringLiteral("net_worth_from"), c.from.netWorth},
                          {QStringLiteral("net_worth_to"), c.to.netWorth},
                          {QStringLiteral("totals_current"), c.from.totalsCurrent() && c.to.totalsCurrent()},
                          {QStringLiteral("causes"), causesObject(c.causes)},
                          {QStringLiteral("sections"), sections},
                          {QStringLiteral("rows"), rows}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QString money(double amount)
{
    // Half a cent either way is no change, and says so without a sign.
    if (std::fabs(amount) < 0.005)
        amount = 0;
    return (amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + groupedNumber(std::fabs(amount), 2);
}

QString statementWords(const StatementSide &s)
{
    return QStringLiteral("%1 %2 - %3").arg(s.id).arg(printable(s.date), printable(s.description));
}

QByteArray asLines(const Comparison &c)
{
    QStringList lines;
    lines << QStringLiteral("from\t%1\t%2").arg(statementWords(c.from), money(c.from.netWorth));
    lines << QStringLiteral("to\t%1\t%2").arg(statementWords(c.to), money(c.to.netWorth));
    for (const StatementSide *s : {&c.from, &c.to})
        if (!s->totalsCurrent())
            lines << QStringLiteral("warning\tthe stored net worth of statement %1 (%2) is not that of its rows (%3): "
                                    "open the statement to bring its totals up to date")
                         .arg(s->id)
                         .arg(money(s->storedNetWorth), money(s->netWorth));
    for (Cause cause : AllCauses)
        lines << causeKey(cause) + QLatin1Char('\t') + money(c.causes[cause]);
    lines << QStringLiteral("change\t%1\t%2").arg(money(c.causes.total()),
                                                  c.identityHolds() ? QStringLiteral("checked") : QStringLiteral("does not add up"));
    for (const SectionChange &s : c.sections)
        if (s.from != s.to || s.causes.total() != 0)
            lines << QStringLiteral("section\t%1\t%2\t%3\t%4")
                         .arg(sectionWords(s.section), money(s.from), money(s.to), money(s.causes.total()));
    for (const RowChange &r : c.rows) {
        if (std::fabs(r.effect()) < 0.005 && r.fromRow && r.toRow)
            continue;
        QStringList causes;
        for (Cause cause : AllCauses)
            if (std::fabs(r.causes[cause]) >= 0.005)
                causes << causeKey(cause);
        lines << QStringLiteral("row\t%1\t%2\t%3\t%4\t%5\t%6\t%7")
                     .arg(sectionWords(r.section), printable(r.words), causes.join(QLatin1Char(',')), money(r.valueFrom),
                          money(r.valueTo), money(r.effect()), matchWords(r.match));
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

}  // namespace

QByteArray compareReport(qint64 fromId, qint64 toId, bool json)
{
    try {
        const Comparison c = compareStatements(dm1->db(), fromId, toId);
        return json ? asJson(c) : asLines(c);
    } catch (const EngineError &e) {
        throw CliError(e.text());
    }
}

}  // namespace nettora::cli

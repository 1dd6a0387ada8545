#include "calc/compare.h"

#include "data/dates.h"
#include "data/engine.h"
#include "data/engine_error.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <optional>

namespace nettora {

namespace {

// How a section reads its rows: the table, the amount and (for real estate)
// the share applied to it, and the fields that name a row.
struct SectionSource {
    Section section;
    const char *words;
    const char *table;
    const char *amount;
    const char *percent;  // null: the whole amount counts
    std::array<const char *, 3> naming;
};

const SectionSource Sources[SectionCount] = {
    // Account numbers are left out of the words: a redacted copy prints
    // them only in part, and the comparison's pages must not undo that.
    {Section::Cash, "Cash", "Cash", "Balance", nullptr, {"Type", "Bank", "RegisteredName"}},
    {Section::Securities, "Securities", "Investments", "MarketValue", nullptr, {"InvestmentType", "Description", nullptr}},
    {Section::RealEstate, "Real Estate", "RealEstate", "MarketValue", "PercentOwned", {"Type", "Description", nullptr}},
    {Section::Automobiles, "Automobiles", "Auto", "CurrentValue", nullptr, {"Description", "Model", "Year"}},
    {Section::LifeInsurance, "Life Insurance Cash Value", "LifeInsurance", "CashValue", nullptr,
     {"Insured", "Company", nullptr}},
    {Section::PersonalProperty, "Personal Property", "PersonalAssets", "Value", nullptr, {"Description", nullptr, nullptr}},
    {Section::Business, "Business Interests", "BusinessAssets", "Value", nullptr, {"Description", nullptr, nullptr}},
    {Section::OtherAssets, "Other Assets", "OtherAssets", "Value", nullptr, {"Type", "Description", nullptr}},
    {Section::Mortgages, "Mortgages", "RealEstate", "CurrentBalance", "PercentLiability", {"Type", "Description", nullptr}},
    {Section::AutoLoans, "Automobile Loans", "Auto2", "LoanBalance", nullptr, {"Description", "LienHolder", nullptr}},
    {Section::BankNotes, "Notes Payable to Banks", "Bank", "Amount", nullptr, {"Description", "Bank", nullptr}},
    {Section::CreditCards, "Credit Cards", "CreditCards", "CurrentBalance", nullptr, {"Description", nullptr, nullptr}},
    {Section::Taxes, "Taxes Payable", "Taxes", "Amount", nullptr, {"Description", nullptr, nullptr}},
    {Section::OtherLiabilities, "Other Liabilities", "Other", "Amount", nullptr, {"Description", nullptr, nullptr}},
};

const SectionSource &sourceOf(Section s)
{
    return Sources[int(s)];
}

QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// A share of a whole percentage as the totals take it: empty is none, a
// text that is no number the whole.
double shareOf(const QVariant &stored)
{
    if (stored.isNull())
        return 0;
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed * 0.01 : 1;
    }
    const double v = stored.toDouble();
    return std::isfinite(v) ? v * 0.01 : 1;
}

struct Line {
    qint64 id = 0;
    qint64 copiedFrom = 0;  // 0: typed by hand
    double full = 0;        // the amount before any share
    double share = 1;
    QString words;
    QString key;  // the words folded, for matching by description
    double value() const { return full * share; }
};

std::vector<Line> readLines(Database &db, const SectionSource &src, qint64 clientId, qint64 statementId)
{
    QStringList cols{quoted(src.amount), QStringLiteral("\"CopiedFrom\"")};
    cols << (src.percent ? quoted(src.percent) : QStringLiteral("NULL"));
    for (const char *f : src.naming)
        if (f)
            cols << quoted(f);
    Statement st = db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE \"ClientId\" = ? AND \"StatementId\" = ? "
                                             "ORDER BY rowid")
                                  .arg(cols.join(QStringLiteral(", ")), quoted(src.table)));
    st.bindAll({QString::number(clientId), QString::number(statementId)});
    std::vector<Line> out;
    while (st.step()) {
        Line l;
        l.id = st.columnInt(0);
        l.full = st.column(1).toLongLong() / 10000.0;
        l.copiedFrom = st.columnText(2).trimmed().toLongLong();
        l.share = src.percent ? shareOf(st.column(3)) : 1;
        QStringList words;
        for (int i = 4; i < st.columnCount(); ++i)
            if (const QString w = st.columnText(i).simplified(); !w.isEmpty())
                words << w;
        l.words = words.join(QStringLiteral(" - "));
        l.key = l.words.toCaseFolded();
        out.push_back(std::move(l));
    }
    return out;
}

// The ancestor of a row among the given rows: its lineage followed back
// through the statements in between. The client's lineage of the table is
// read once, and only when a row's source is not among the rows itself (a
// row is copied only from an older one, so the walk ends; the bound guards
// a file edited by hand).
class Lineage {
public:
    Lineage(Database &db, const char *table, qint64 clientId) : m_db(db), m_table(table), m_clientId(clientId) {}

    std::optional<qint64> ancestorIn(const Line &row, const QHash<qint64, size_t> &rows)
    {
        qint64 at = row.copiedFrom;
        for (int step = 0; at > 0 && step < 100000; ++step) {
            if (rows.contains(at))
                return at;
            at = parentOf(at);
        }
        return std::nullopt;
    }

private:
    qint64 parentOf(qint64 id)
    {
        if (!m_read) {
            m_read = true;
            Statement st = m_db.prepare(QStringLiteral("SELECT rowid, \"CopiedFrom\" FROM %1 WHERE \"ClientId\" = ? "
                                                       "AND \"CopiedFrom\" IS NOT NULL AND \"CopiedFrom\" <> ''")
                                            .arg(quoted(m_table)));
            st.bindAll({QString::number(m_clientId)});
            while (st.step())
                m_parents.insert(st.columnInt(0), st.columnText(1).trimmed().toLongLong());
        }
        return m_parents.value(id, 0);
    }

    Database &m_db;
    const char *m_table;
    qint64 m_clientId;
    bool m_read = false;
    QHash<qint64, qint64> m_parents;
};

StatementSide readSide(Database &db, qint64 id, qint64 *clientId)
{
    Statement st = db.prepare(
        QStringLiteral("SELECT \"ClientId\", \"Date\", \"Description\", \"NetWorth\" FROM \"Nettora\" WHERE \"Id\" = ?"));
    st.bindAll({id});
    if (!st.step())
        throw EngineError(QStringLiteral("There is no statement with the id %1.").arg(id));
    StatementSide s;
    s.id = id;
    *clientId = st.columnText(0).trimmed().toLongLong();
    s.date = st.columnText(1);
    s.description = st.columnText(2);
    s.storedNetWorth = st.column(3).toLongLong() / 10000.0;
    return s;
}

// The causes of a matched row's change. A changed share is valued at the
// older amount; the rest of the change is the amount's, at the newer share,
// so the two add up to the whole change.
CauseSums matchedCauses(Side side, const Line &from, const Line &to)
{
    CauseSums c;
    const double shareChange = from.full * (to.share - from.share);
    const double amountChange = (to.full - from.full) * to.share;
    if (side == Side::Asset) {
        c[Cause::ShareChanged] = shareChange;
        c[Cause::Revalued] = amountChange;
    } else {
        c[Cause::ShareChanged] = -shareChange;
        c[amountChange < 0 ? Cause::PaidDown : Cause::Borrowed] = -amountChange;
    }
    return c;
}

// Either statement may be the newer: the one whose rows descend from the
// other's is taken as such; without lineage either way, the later date (then
// the higher id).
bool toDescendsFromFrom(Database &db, const Comparison &c)
{
    const auto linked = [&](qint64 child, qint64 parent) {
        for (const SectionSource &src : Sources) {
            Statement st = db.prepare(
                QStringLiteral("SELECT 1 FROM %1 c JOIN %1 p ON p.rowid = CAST(c.\"CopiedFrom\" AS INTEGER) "
                               "WHERE c.\"StatementId\" = ? AND p.\"StatementId\" = ? LIMIT 1")
                    .arg(quoted(src.table)));
            st.bindAll({QString::number(child), QString::number(parent)});
            if (st.step())
                return true;
        }
        return false;
    };
    if (linked(c.to.id, c.from.id))
        return true;
    if (linked(c.from.id, c.to.id))
        return false;
    const QDate a = dateOfText(c.from.date);
    const QDate b = dateOfText(c.to.date);
    if (a.isValid() && b.isValid() && a != b)
        return a < b;
    return c.from.id < c.to.id;
}

void compareSection(Database &db, Comparison &c, Section section, bool forward)
{
    const SectionSource &src = sourceOf(section);
    const Side side = sideOf(section);
    const double sign = side == Side::Asset ? 1 : -1;
    std::vector<Line> older = readLines(db, src, c.clientId, forward ? c.from.id : c.to.id);
    std::vector<Line> newer = readLines(db, src, c.clientId, forward ? c.to.id : c.from.id);

    SectionChange sc;
    sc.section = section;
    double olderTotal = 0, newerTotal = 0;
    for (const Line &l : older)
        olderTotal += l.value();
    for (const Line &l : newer)
        newerTotal += l.value();
    sc.from = forward ? olderTotal : newerTotal;
    sc.to = forward ? newerTotal : olderTotal;

    QHash<qint64, size_t> olderAt;
    for (size_t i = 0; i < older.size(); ++i)
        olderAt.insert(older[i].id, i);
    std::vector<std::optional<size_t>> partner(newer.size());
    std::vector<bool> taken(older.size(), false);
    Lineage lineage(db, src.table, c.clientId);
    for (size_t i = 0; i < newer.size(); ++i)
        if (const auto a = lineage.ancestorIn(newer[i], olderAt); a && !taken[olderAt[*a]]) {
            partner[i] = olderAt[*a];
            taken[olderAt[*a]] = true;
        }
    // Rows typed by hand on the newer side meet the older rows left, by
    // their words, first with first.
    QHash<QString, std::vector<size_t>> leftByKey;
    for (size_t j = older.size(); j-- > 0;)
        if (!taken[j])
            leftByKey[older[j].key].push_back(j);
    std::vector<Match> how(newer.size(), Match::None);
    for (size_t i = 0; i < newer.size(); ++i) {
        if (partner[i]) {
            how[i] = Match::Lineage;
            continue;
        }
        if (newer[i].copiedFrom > 0)
            continue;
        auto it = leftByKey.find(newer[i].key);
        if (it == leftByKey.end() || it->empty())
            continue;
        partner[i] = it->back();
        it->pop_back();
        taken[*partner[i]] = true;
        how[i] = Match::Description;
    }

    // Effects as the caller's direction has them: going backwards every
    // cause is the forward one undone.
    const double direction = forward ? 1 : -1;
    const auto record = [&](RowChange &&r) {
        for (double &a : r.causes.amounts)
            a *= direction;
        if (!forward) {
            std::swap(r.fromRow, r.toRow);
            std::swap(r.valueFrom, r.valueTo);
        }
        sc.causes.add(r.causes);
        c.rows.push_back(std::move(r));
    };
    for (size_t i = 0; i < newer.size(); ++i) {
        const Line &n = newer[i];
        RowChange r;
        r.section = section;
        r.toRow = n.id;
        r.words = n.words;
        r.valueTo = n.value();
        r.match = how[i];
        if (partner[i]) {
            const Line &o = older[*partner[i]];
            r.fromRow = o.id;
            r.valueFrom = o.value();
            r.causes = matchedCauses(side, o, n);
            // A row whose value is the same both times says nothing.
            if (r.valueFrom == r.valueTo && o.full == n.full && o.share == n.share)
                r.causes = CauseSums{};
        } else {
            r.causes[Cause::Added] = sign * n.value();
        }
        record(std::move(r));
    }
    for (size_t j = 0; j < older.size(); ++j) {
        if (taken[j])
            continue;
        RowChange r;
        r.section = section;
        r.fromRow = older[j].id;
        r.words = older[j].words;
        r.valueFrom = older[j].value();
        r.causes[Cause::Removed] = -sign * older[j].value();
        record(std::move(r));
    }
    c.causes.add(sc.causes);
    c.sections.push_back(sc);
}

}  // namespace

QString causeKey(Cause c)
{
    switch (c) {
    case Cause::Added: return QStringLiteral("added");
    case Cause::Removed: return QStringLiteral("removed");
    case Cause::Revalued: return QStringLiteral("revalued");
    case Cause::PaidDown: return QStringLiteral("paid_down");
    case Cause::Borrowed: return QStringLiteral("borrowed");
    case Cause::ShareChanged: return QStringLiteral("share_changed");
    }
    return QString();
}

QString causeWords(Cause c)
{
    switch (c) {
    case Cause::Added: return QStringLiteral("Added");
    case Cause::Removed: return QStringLiteral("Removed");
    case Cause::Revalued: return QStringLiteral("Revalued");
    case Cause::PaidDown: return QStringLiteral("Paid down");
    case Cause::Borrowed: return QStringLiteral("Newly borrowed");
    case Cause::ShareChanged: return QStringLiteral("Share changed");
    }
    return QString();
}

double CauseSums::total() const
{
    double t = 0;
    for (double a : amounts)
        t += a;
    return t;
}

void CauseSums::add(const CauseSums &other)
{
    for (size_t i = 0; i < amounts.size(); ++i)
        amounts[i] += other.amounts[i];
}

QString sectionWords(Section s)
{
    return QString::fromLatin1(sourceOf(s).words);
}

Side sideOf(Section s)
{
    return int(s) < int(Section::Mortgages) ? Side::Asset : Side::Liability;
}

QString tableOf(Section s)
{
    return QString::fromLatin1(sourceOf(s).table);
}

QString matchWords(Match m)
{
    switch (m) {
    case Match::None: return QString();
    case Match::Lineage: return QStringLiteral("copied");
    case Match::Description: return QStringLiteral("matched by description");
    }
    return QString();
}

bool StatementSide::totalsCurrent() const
{
    return std::fabs(netWorth - storedNetWorth) < 0.005;
}

bool Comparison::identityHolds() const
{
    return std::fabs(from.netWorth + causes.total() - to.netWorth) < 0.005;
}

Comparison compareStatements(Database &db, qint64 fromId, qint64 toId)
{
    Comparison c;
    qint64 fromClient = 0, toClient = 0;
    c.from = readSide(db, fromId, &fromClient);
    c.to = readSide(db, toId, &toClient);
    if (fromClient != toClient)
        throw EngineError(QStringLiteral("The statements %1 and %2 belong to different clients.").arg(fromId).arg(toId));
    c.clientId = fromClient;
    const bool forward = fromId == toId || toDescendsFromFrom(db, c);
    for (const SectionSource &src : Sources)
        compareSection(db, c, src.section, forward);
    for (const SectionChange &s : c.sections) {
        const double sign = sideOf(s.section) == Side::Asset ? 1 : -1;
        c.from.netWorth += sign * s.from;
        c.to.netWorth += sign * s.to;
    }
    // Rows by section, then the newer statement's order, removed rows last
    // within their section: compareSection appended them so.
    return c;
}

std::vector<TrendPoint> netWorthTrend(Database &db, qint64 clientId)
{
    Statement st = db.prepare(QStringLiteral("SELECT \"Id\", \"Date\", \"TotalAssets\", \"TotalLiabilities\", "
                                             "\"NetWorth\" FROM \"Nettora\" WHERE \"ClientId\" = ? ORDER BY \"Id\""));
    st.bindAll({QString::number(clientId)});
    std::vector<TrendPoint> out;
    while (st.step()) {
        TrendPoint p;
        p.statementId = st.columnInt(0);
        p.date = dateOfText(st.columnText(1));
        if (!p.date.isValid())
            continue;
        p.totalAssets = st.column(2).toLongLong() / 10000.0;
        p.totalLiabilities = st.column(3).toLongLong() / 10000.0;
        p.netWorth = st.column(4).toLongLong() / 10000.0;
        out.push_back(p);
    }
    std::stable_sort(out.begin(), out.end(), [](const TrendPoint &a, const TrendPoint &b) { return a.date < b.date; });
    return out;
}

QString assetKindWords(AssetKind k)
{
    static const char *const words[AssetKindCount] = {"Cash",     "Securities", "Real estate", "Automobiles",
                                                      "Life insurance cash value", "Personal property",
                                                      "Business interests", "Other assets"};
    return QString::fromLatin1(words[int(k)]);
}

std::array<double, AssetKindCount> assetsByKind(Database &db, qint64 statementId)
{
    Statement st = db.prepare(QStringLiteral("SELECT \"CashOnHand\", \"InvestmentTotals\", \"RealEstateTotals\", "
                                             "\"AutoTotal\", \"LifeCash\", \"PersonalAssets\", \"BusinessAssets\", "
                                             "\"OtherAssetsTotal\" FROM \"Nettora\" WHERE \"Id\" = ?"));
    st.bindAll({statementId});
    if (!st.step())
        throw EngineError(QStringLiteral("There is no statement with the id %1.").arg(statementId));
    std::array<double, AssetKindCount> out{};
    for (int i = 0; i < AssetKindCount; ++i)
        out[size_t(i)] = st.column(i).toLongLong() / 10000.0;
    return out;
}

}  // namespace nettora

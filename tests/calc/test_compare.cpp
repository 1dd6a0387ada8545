// The change in net worth between two statements explained by cause: a
// statement rolled forward, then edited in every way a preparer edits one,
// with the causes, the lineage and the identity checked on a real data file.
#include "calc/compare.h"
#include "calc/section_totals.h"
#include "data/db_functions.h"
#include "support/testsupport.h"

#include <QRandomGenerator>

using namespace nettora;
using namespace nettora::test;

namespace {

using Causes = std::map<Cause, double>;

Causes nonZero(const CauseSums &sums)
{
    Causes out;
    for (Cause c : AllCauses)
        if (std::fabs(sums[c]) >= 0.005)
            out[c] = sums[c];
    return out;
}

std::string describe(const Causes &causes)
{
    std::string s;
    for (const auto &[c, v] : causes)
        s += causeKey(c).toStdString() + "=" + std::to_string(v) + " ";
    return s;
}

class Compare : public DataDirTest {
protected:
    // A statement of a new client with a row in most sections, its totals
    // worked out.
    qint64 older(const QString &last = QStringLiteral("Able"))
    {
        client = addClient("Ann", last);
        const qint64 s = addStatement(client, "12/31/2024", "Year end");
        addRow(m_dm->tblCash, client, s, {{"Type", "Checking Account"}, {"Bank", "First Bank"}, {"Balance", "1000"}});
        addRow(m_dm->tblInvestments, client, s, {{"InvestmentType", "Stock"}, {"Description", "ACME"}, {"MarketValue", "5000"}});
        addRow(m_dm->tblRealEstate, client, s,
               {{"Type", "Homestead"}, {"Description", "House"}, {"MarketValue", "300000"}, {"PercentOwned", "100"},
                {"CurrentBalance", "200000"}, {"PercentLiability", "100"}});
        addRow(m_dm->tblPersonalAssets, client, s, {{"Description", "Furniture"}, {"Value", "2000"}});
        addRow(m_dm->tblCreditCards, client, s, {{"Description", "Visa"}, {"CurrentBalance", "500"}});
        addRow(m_dm->tblBank, client, s, {{"Description", "Note"}, {"Amount", "10000"}});
        recalc(s);
        return s;
    }

    qint64 rollForward(qint64 from)
    {
        FilterStatementTables(QString::number(client), QString::number(from));
        const qint64 s = CopyStatement("12/31/2025", "Year end");
        ClearAllFilters();
        return s;
    }

    void recalc(qint64 s)
    {
        ClearAllFilters();
        FilterStatementTables(QString::number(client), QString::number(s));
        RecalcAll();
        ClearAllFilters();
    }

    void sql(const QString &text, const std::vector<QVariant> &binds = {})
    {
        Statement st = m_dm->db().prepare(text);
        st.bindAll(binds);
        st.run();
        for (Table *t : m_dm->statementAndSchedules())
            t->invalidate();
    }

    // Sets an amount (in dollars) or a percent of the statement's rows of a table.
    void set(qint64 s, const char *table, const char *field, double value, const char *where = "1")
    {
        const bool money = QByteArray(field) != "PercentOwned" && QByteArray(field) != "PercentLiability";
        sql(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"StatementId\" = ? AND (%3)")
                .arg(QLatin1String(table), QLatin1String(field), QLatin1String(where)),
            {money ? QVariant(qint64(std::llround(value * 10000))) : QVariant(value), QString::number(s)});
    }

    void remove(qint64 s, const char *table)
    {
        sql(QStringLiteral("DELETE FROM \"%1\" WHERE \"StatementId\" = ?").arg(QLatin1String(table)), {QString::number(s)});
    }

    qint64 client = 0;
};

}  // namespace

TEST_F(Compare, EachKindOfEditAfterARollForwardHasItsCause)
{
    const struct {
        const char *what;
        std::function<void(qint64)> edit;
        Causes expected;
    } cases[] = {
        {"nothing changed", [](qint64) {}, {}},
        {"cash revalued", [this](qint64 s) { set(s, "Cash", "Balance", 1500); }, {{Cause::Revalued, 500}}},
        {"securities fell", [this](qint64 s) { set(s, "Investments", "MarketValue", 4000); },
         {{Cause::Revalued, -1000}}},
        {"mortgage paid down", [this](qint64 s) { set(s, "RealEstate", "CurrentBalance", 190000); },
         {{Cause::PaidDown, 10000}}},
        {"card newly borrowed", [this](qint64 s) { set(s, "CreditCards", "CurrentBalance", 800); },
         {{Cause::Borrowed, -300}}},
        {"half the house sold",
         [this](qint64 s) { set(s, "RealEstate", "PercentOwned", 50); },
         {{Cause::ShareChanged, -150000}}},
        {"half the mortgage taken over by another",
         [this](qint64 s) { set(s, "RealEstate", "PercentLiability", 50); },
         {{Cause::ShareChanged, 100000}}},
        {"share and balance both changed",
         [this](qint64 s) {
             set(s, "RealEstate", "PercentLiability", 50);
             set(s, "RealEstate", "CurrentBalance", 190000);
         },
         {{Cause::ShareChanged, 100000}, {Cause::PaidDown, 5000}}},
        {"house revalued at half owned",
         [this](qint64 s) {
             set(s, "RealEstate", "PercentOwned", 50);
             set(s, "RealEstate", "MarketValue", 320000);
         },
         {{Cause::ShareChanged, -150000}, {Cause::Revalued, 10000}}},
        {"furniture removed", [this](qint64 s) { remove(s, "PersonalAssets"); }, {{Cause::Removed, -2000}}},
        {"bank note repaid and gone", [this](qint64 s) { remove(s, "Bank"); }, {{Cause::Removed, 10000}}},
        {"savings added",
         [this](qint64 s) {
             addRow(m_dm->tblCash, client, s, {{"Type", "Savings Account"}, {"Bank", "Second Bank"}, {"Balance", "700"}});
         },
         {{Cause::Added, 700}}},
        {"car loan added",
         [this](qint64 s) { addRow(m_dm->tblAuto2, client, s, {{"Description", "Car"}, {"LoanBalance", "5000"}}); },
         {{Cause::Added, -5000}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 s1 = older(QStringLiteral("Case%1").arg(++n));
        const qint64 s2 = rollForward(s1);
        c.edit(s2);
        recalc(s2);
        const Comparison cmp = compareStatements(m_dm->db(), s1, s2);
        EXPECT_EQ(describe(nonZero(cmp.causes)), describe(c.expected));
        EXPECT_TRUE(cmp.identityHolds());
        EXPECT_TRUE(cmp.from.totalsCurrent());
        EXPECT_TRUE(cmp.to.totalsCurrent()) << cmp.to.netWorth << " stored " << cmp.to.storedNetWorth;
        // Every row rolled forward and kept is matched by its lineage.
        for (const RowChange &r : cmp.rows) {
            if (r.fromRow && r.toRow) {
                EXPECT_EQ(r.match, Match::Lineage) << r.words.toStdString();
            }
        }
    }
}

TEST_F(Compare, RowsAndSectionsNameTheirCause)
{
    const qint64 s1 = older();
    const qint64 s2 = rollForward(s1);
    set(s2, "Cash", "Balance", 1500);
    remove(s2, "PersonalAssets");
    addRow(m_dm->tblAuto2, client, s2, {{"Description", "Car"}, {"LienHolder", "Car Bank"}, {"LoanBalance", "5000"}});
    recalc(s2);
    const Comparison cmp = compareStatements(m_dm->db(), s1, s2);
    EXPECT_EQ(cmp.from.date, "12/31/2024");
    EXPECT_EQ(cmp.to.date, "12/31/2025");
    EXPECT_NEAR(cmp.to.netWorth - cmp.from.netWorth, 500 - 2000 - 5000, 1e-6);

    std::vector<std::string> changed;
    for (const RowChange &r : cmp.rows)
        if (std::fabs(r.effect()) >= 0.005 || !r.fromRow || !r.toRow)
            changed.push_back(sectionWords(r.section).toStdString() + "|" + r.words.toStdString() + "|"
                              + matchWords(r.match).toStdString() + "|" + std::to_string(r.effect()));
    EXPECT_EQ(changed, (std::vector<std::string>{"Cash|Checking Account - First Bank|copied|500.000000",
                                                 "Personal Property|Furniture||-2000.000000",
                                                 "Automobile Loans|Car - Car Bank||-5000.000000"}));
    for (const SectionChange &s : cmp.sections) {
        EXPECT_NEAR(s.to - s.from, (sideOf(s.section) == Side::Asset ? 1 : -1) * s.causes.total(), 1e-6)
            << sectionWords(s.section).toStdString();
    }
}

TEST_F(Compare, LineageIsFollowedThroughTheStatementsInBetweenAndEitherWay)
{
    const qint64 s1 = older();
    const qint64 s2 = rollForward(s1);
    set(s2, "Cash", "Balance", 1200);
    const qint64 s3 = rollForward(s2);
    set(s3, "Cash", "Balance", 1700);
    // A row typed by hand in between is added, however it is worded.
    addRow(m_dm->tblCash, client, s2, {{"Type", "Checking Account"}, {"Bank", "First Bank"}, {"Balance", "50"}});
    recalc(s2);
    recalc(s3);

    const Comparison forward = compareStatements(m_dm->db(), s1, s3);
    EXPECT_EQ(describe(nonZero(forward.causes)), describe({{Cause::Revalued, 700}}));
    EXPECT_TRUE(forward.identityHolds());

    // Newer first: every effect is the forward one undone, and still adds up.
    const Comparison backward = compareStatements(m_dm->db(), s3, s1);
    EXPECT_EQ(describe(nonZero(backward.causes)), describe({{Cause::Revalued, -700}}));
    EXPECT_TRUE(backward.identityHolds());
    EXPECT_EQ(backward.from.id, s3);

    const Comparison middle = compareStatements(m_dm->db(), s1, s2);
    EXPECT_EQ(describe(nonZero(middle.causes)), describe({{Cause::Revalued, 200}, {Cause::Added, 50}}));
}

TEST_F(Compare, RowsTypedByHandInBothAreMatchedByTypeAndDescription)
{
    client = addClient("Hand", "Typed");
    const qint64 s1 = addStatement(client, "06/30/2024", "Half year");
    const qint64 s2 = addStatement(client, "06/30/2025", "Half year");
    addRow(m_dm->tblInvestments, client, s1, {{"InvestmentType", "Bond"}, {"Description", "Treasury"}, {"MarketValue", "900"}});
    addRow(m_dm->tblInvestments, client, s2,
           {{"InvestmentType", "bond"}, {"Description", " Treasury "}, {"MarketValue", "950"}});
    addRow(m_dm->tblInvestments, client, s1, {{"InvestmentType", "Stock"}, {"Description", "Old Co"}, {"MarketValue", "10"}});
    addRow(m_dm->tblInvestments, client, s2, {{"InvestmentType", "Stock"}, {"Description", "New Co"}, {"MarketValue", "20"}});
    recalc(s1);
    recalc(s2);
    const Comparison cmp = compareStatements(m_dm->db(), s1, s2);
    EXPECT_EQ(describe(nonZero(cmp.causes)), describe({{Cause::Revalued, 50}, {Cause::Added, 20}, {Cause::Removed, -10}}));
    ASSERT_FALSE(cmp.rows.empty());
    EXPECT_EQ(cmp.rows.front().match, Match::Description);
    EXPECT_EQ(matchWords(cmp.rows.front().match), "matched by description");
    EXPECT_TRUE(cmp.identityHolds());
}

TEST_F(Compare, RandomEditsAlwaysAddUpToTheChangeInNetWorth)
{
    QRandomGenerator random(20261212);
    const char *const tables[][2] = {{"Cash", "Balance"},           {"Investments", "MarketValue"},
                                     {"RealEstate", "MarketValue"}, {"RealEstate", "CurrentBalance"},
                                     {"RealEstate", "PercentOwned"}, {"RealEstate", "PercentLiability"},
                                     {"CreditCards", "CurrentBalance"}, {"Bank", "Amount"},
                                     {"PersonalAssets", "Value"}};
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const qint64 s1 = older(QStringLiteral("Random%1").arg(round));
        const qint64 s2 = rollForward(s1);
        for (int e = 0; e < 6; ++e) {
            const auto &[table, field] = tables[random.bounded(int(std::size(tables)))];
            const bool percent = QByteArray(field).startsWith("Percent");
            // Odd cents and thirds of a percent, where rounding would show.
            const double value = percent ? random.bounded(0, 30001) / 300.0 : random.bounded(0, 50000000) / 100.0;
            switch (random.bounded(4)) {
            case 0: remove(s2, table); break;
            case 1:
                addRow(m_dm->table(QString::fromLatin1(table)), client, s2,
                       {{field, QString::number(value, 'f', percent ? 6 : 2)}});
                break;
            default: set(s2, table, field, value); break;
            }
        }
        recalc(s2);
        const Comparison cmp = compareStatements(m_dm->db(), s1, s2);
        EXPECT_TRUE(cmp.identityHolds()) << cmp.from.netWorth << " + " << cmp.causes.total() << " != " << cmp.to.netWorth;
        // The rows' net worth is the one the totals store.
        EXPECT_TRUE(cmp.to.totalsCurrent()) << cmp.to.netWorth << " stored " << cmp.to.storedNetWorth;
    }
}

TEST_F(Compare, StatementsOfTwoClientsOrUnknownOnesAreRefused)
{
    const qint64 a = older(QStringLiteral("One"));
    const qint64 b = older(QStringLiteral("Two"));
    const struct {
        qint64 from, to;
        const char *message;
    } cases[] = {
        {a, b, "belong to different clients"},
        {a, 999, "There is no statement with the id 999."},
    };
    for (const auto &c : cases) {
        try {
            compareStatements(m_dm->db(), c.from, c.to);
            ADD_FAILURE() << c.message;
        } catch (const EngineError &e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.message))) << e.text().toStdString();
        }
    }
}

TEST_F(Compare, TheTrendFollowsTheStatementDatesAndTheAssetsByKindTheStoredTotals)
{
    const qint64 s1 = older();
    const qint64 s2 = rollForward(s1);
    set(s2, "Cash", "Balance", 3000);
    recalc(s2);
    // Added out of date order, and one whose date is no date.
    const qint64 early = addStatement(client, "06/30/2023", "Early");
    addStatement(client, "sometime", "Undated");
    const std::vector<TrendPoint> trend = netWorthTrend(m_dm->db(), client);
    ASSERT_EQ(trend.size(), 3u);
    EXPECT_EQ(trend[0].statementId, early);
    EXPECT_EQ(trend[1].statementId, s1);
    EXPECT_EQ(trend[2].statementId, s2);
    EXPECT_EQ(trend[2].date, QDate(2025, 12, 31));
    EXPECT_DOUBLE_EQ(trend[2].netWorth - trend[1].netWorth, 2000);
    EXPECT_DOUBLE_EQ(trend[1].totalAssets, 1000 + 5000 + 300000 + 2000);
    EXPECT_DOUBLE_EQ(trend[1].totalLiabilities, 200000 + 500 + 10000);

    const auto kinds = assetsByKind(m_dm->db(), s2);
    EXPECT_DOUBLE_EQ(kinds[size_t(AssetKind::Cash)], 3000);
    EXPECT_DOUBLE_EQ(kinds[size_t(AssetKind::Securities)], 5000);
    EXPECT_DOUBLE_EQ(kinds[size_t(AssetKind::RealEstate)], 300000);
    EXPECT_DOUBLE_EQ(kinds[size_t(AssetKind::Personal)], 2000);
    EXPECT_DOUBLE_EQ(kinds[size_t(AssetKind::Other)], 0);
}

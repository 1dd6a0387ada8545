#pragma once
// The change in net worth between two statements of one client, explained
// by cause: rows added and removed, assets revalued, debts paid down or newly
// borrowed, and shares of ownership or liability changed. A row of the newer
// statement is matched to the row of the older one it descends from through
// the roll-forward's lineage (CopiedFrom, followed through the statements in
// between), or, when neither has lineage, by its type and description.
// Everything is read straight from the data file, so the windows' tables
// keep their filters and current rows.

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace nettora {

class Database;

// The signed effects on net worth, in the JSON's names.
enum class Cause { Added, Removed, Revalued, PaidDown, Borrowed, ShareChanged };
inline constexpr std::array<Cause, 6> AllCauses = {Cause::Added,    Cause::Removed,  Cause::Revalued,
                                                   Cause::PaidDown, Cause::Borrowed, Cause::ShareChanged};
QString causeKey(Cause c);    // "added", "removed", "revalued", "paid_down", "borrowed", "share_changed"
QString causeWords(Cause c);  // "Added", "Removed", "Revalued", "Paid down", "Newly borrowed", "Share changed"

struct CauseSums {
    std::array<double, 6> amounts{};  // by Cause
    double &operator[](Cause c) { return amounts[size_t(c)]; }
    double operator[](Cause c) const { return amounts[size_t(c)]; }
    double total() const;
    void add(const CauseSums &other);
};

enum class Side { Asset, Liability };

// The balance-sheet sections a comparison covers, assets then liabilities.
// Real estate rows count in two: their owned value among the assets, their
// owed balance among the mortgages.
enum class Section {
    Cash, Securities, RealEstate, Automobiles, LifeInsurance, PersonalProperty, Business, OtherAssets,
    Mortgages, AutoLoans, BankNotes, CreditCards, Taxes, OtherLiabilities
};
inline constexpr int SectionCount = 14;
QString sectionWords(Section s);  // "Cash", "Securities", "Real Estate", ... "Mortgages", ...
Side sideOf(Section s);
QString tableOf(Section s);  // the schedule table: "Cash", "Investments", "RealEstate", ...

enum class Match { None, Lineage, Description };
QString matchWords(Match m);  // "", "copied", "matched by description"

struct RowChange {
    Section section = Section::Cash;
    qint64 fromRow = 0;  // the row in the older statement; 0: added
    qint64 toRow = 0;    // the row in the newer statement; 0: removed
    Match match = Match::None;
    QString words;       // the row's type and description, as the lists show it
    // The row's part in its section (owned value, owed balance), 0 where absent.
    double valueFrom = 0, valueTo = 0;
    CauseSums causes;    // signed effects on net worth
    double effect() const { return causes.total(); }
};

struct SectionChange {
    Section section = Section::Cash;
    double from = 0, to = 0;  // the section's total in each statement
    CauseSums causes;
};

struct StatementSide {
    qint64 id = 0;
    QString date;         // as stored, "MM/DD/YYYY"
    QString description;
    double netWorth = 0;  // worked out from the rows, as the totals are
    double storedNetWorth = 0;
    bool totalsCurrent() const;  // the stored net worth is the rows' to the cent
};

struct Comparison {
    qint64 clientId = 0;
    StatementSide from, to;
    CauseSums causes;                    // over every section
    std::vector<SectionChange> sections; // every section, in Section order
    std::vector<RowChange> rows;         // by section, then the newer statement's order, removed rows last
    // from.netWorth + the sum of every cause = to.netWorth, to the cent.
    bool identityHolds() const;
};

// Throws EngineError when a statement is not in the file or the two belong
// to different clients. Either may be the older; lineage is followed from
// whichever descends from the other.
Comparison compareStatements(Database &db, qint64 fromId, qint64 toId);

// The trend of a client's statements: stored totals by statement date,
// oldest first; statements whose date is not a date are left out.
struct TrendPoint {
    qint64 statementId = 0;
    QDate date;
    double totalAssets = 0, totalLiabilities = 0, netWorth = 0;
};
std::vector<TrendPoint> netWorthTrend(Database &db, qint64 clientId);

// The assets of one statement by kind, from its stored totals.
enum class AssetKind { Cash, Securities, RealEstate, Automobiles, LifeInsuranceCash, Personal, Business, Other };
inline constexpr int AssetKindCount = 8;
QString assetKindWords(AssetKind k);  // "Cash", "Securities", "Real estate", "Automobiles", ...
std::array<double, AssetKindCount> assetsByKind(Database &db, qint64 statementId);

}  // namespace nettora

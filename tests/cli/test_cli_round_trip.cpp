// Export, import and export again on random documents: every value a field
// can hold comes back as it went in, and the second export is the first.
#include "cli/cli_commands.h"
#include "data/currency.h"
#include "data/datamodule.h"
#include "data/dates.h"
#include "data/legal_questions.h"
#include "support/testsupport.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nettora {
namespace {

// A value as generated: what the document says, and what must be stored.
struct Given {
    int pos;
    QByteArray json;  // the document's literal
    QVariant stored;  // as the engine keeps it: text, ISO date, units or double
};

struct Row {
    const TableDef *table;
    std::vector<Given> values;
};

struct StatementModel {
    Row fields;
    std::vector<Row> rows;  // grouped by table in the order generated
};

struct ClientModel {
    Row fields;
    std::vector<StatementModel> statements;
};

// Pieces of text from many scripts, each one code point or a sequence that
// must stay together; widths count the code points.
const QStringList &pieces()
{
    static const QStringList all = {
        QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("7"), QStringLiteral(" "), QStringLiteral("\""),
        QStringLiteral("\\"), QStringLiteral("/"), QStringLiteral("\n"), QStringLiteral("\t"), QStringLiteral("\r"),
        QString(QChar(0x01)), QString(QChar(0x7F)), QStringLiteral("é"), QStringLiteral("ß"), QStringLiteral("Ω"),
        QStringLiteral("ж"), QStringLiteral("ש"), QStringLiteral("م"), QStringLiteral("न"), QStringLiteral("ก"),
        QStringLiteral("漢"), QStringLiteral("한"), QStringLiteral("€"), QStringLiteral("😀"), QStringLiteral("𝄞"),
        QStringLiteral("e\u0301"), QString(QChar(0xFEFF)), QString(QChar(0x2028)), QString(QChar(0x2029)),
        QString(QChar(0x200E)), QString(QChar(0x202E)), QString(QChar(0x2066)), QString(QChar(0xFFFD)),
        QString(QChar(0xFFFF)), QString::fromUcs4(U"\U0010FFFF", 1), QStringLiteral("👨‍👩‍👧")};
    return all;
}

class Generator {
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    int below(int n) { return int(m_random.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A text of at most `width` code points (0: a memo), often at an edge.
    QString text(int width, bool nonBlank = false)
    {
        const int limit = width > 0 ? width : 400;
        int length = chance(25) ? limit : chance(15) ? 0 : below(limit + 1);
        if (nonBlank)
            length = std::max(length, 1);
        QString s;
        int count = 0;
        while (count < length) {
            QString p = pieces()[below(int(pieces().size()))];
            const qsizetype n = fieldChars(p);
            if (count + n > length)
                p = QStringLiteral("x");
            s += p;
            count += int(fieldChars(p));
        }
        if (nonBlank && s.trimmed().isEmpty())
            s[0] = QLatin1Char('N');
        return s;
    }

    // The string as JSON, each character raw or as an escape, at random.
    QByteArray quoted(const QString &s)
    {
        QByteArray out = "\"";
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            // A pair of surrogates goes raw or as two escapes, never split.
            const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            const bool mustEscape = u < 0x20 || u == '"' || u == '\\';
            if (mustEscape || chance(20)) {
                for (qsizetype k = i; k < i + n; ++k) {
                    const char16_t c = s[k].unicode();
                    if (c == '"' || c == '\\')
                        out += '\\' + QByteArray(1, char(c));
                    else
                        out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')).toLatin1();
                }
            } else {
                out += s.mid(i, n).toUtf8();
            }
            i += n - 1;
        }
        return out + '"';
    }

    // An amount in ten-thousandths: the edges of the range and of the
    // fourth decimal, or anything up to a trillion.
    qint64 units()
    {
        static const qint64 edges[] = {0,
                                       1,
                                       -1,
                                       5000,
                                       12345678,
                                       9'999'999'999'999'999,
                                       -9'999'999'999'999'999,
                                       1'234'567'890'123'456,
                                       9'007'199'254'740'993};
        if (chance(40))
            return edges[below(int(std::size(edges)))];
        const qint64 magnitude = qint64(m_random.bounded(quint64(10'000'000'000'000'000)));
        return chance(30) ? -magnitude : magnitude;
    }

    QByteArray unitsLiteral(qint64 u)
    {
        const QString exact = currencyText(u);
        switch (below(3)) {
        case 0: return exact.toLatin1();
        case 1: {  // trailing zeros after the point
            QString padded = exact.contains(QLatin1Char('.')) ? exact : exact + QLatin1Char('.');
            while (padded.section(QLatin1Char('.'), 1).size() < 4)
                padded += QLatin1Char('0');
            return padded.toLatin1();
        }
        default: return QByteArray::number(u) + "e-4";  // the same value with an exponent
        }
    }

    double percent()
    {
        static const double edges[] = {-99, 0, 999, 50, 12.5, 33.333333333333336};
        if (chance(50))
            return edges[below(int(std::size(edges)))];
        return m_random.bounded(1098.0) - 99;
    }

    double plainNumber()
    {
        static const double edges[] = {0, 10.5, 2001, -1e12, 1e12, 0.1, 1e-9};
        if (chance(50))
            return edges[below(int(std::size(edges)))];
        return (m_random.bounded(2e9) - 1e9) / (1 + below(1000));
    }

    QDate date()
    {
        static const int years[] = {1949, 1950, 1999, 2000, 2049, 2050, 2055, 2099, 1900, 2100, 1000, 9999};
        const int year = chance(50) ? years[below(int(std::size(years)))] : 1900 + below(300);
        const QDate first(year, 1, 1);
        return first.addDays(below(first.daysInYear()));
    }

    // A date as typed: two-digit years where they mean the same century.
    QString dateText(const QDate &d)
    {
        const bool twoDigits = d.year() >= 1950 && d.year() <= 2049 && chance(50);
        const QString month = chance(50) ? QString::number(d.month()) : d.toString(QStringLiteral("MM"));
        const QString day = chance(50) ? QString::number(d.day()) : d.toString(QStringLiteral("dd"));
        const QString year = twoDigits ? d.toString(QStringLiteral("yy")) : d.toString(QStringLiteral("yyyy"));
        return month + QLatin1Char('/') + day + QLatin1Char('/') + year;
    }

private:
    QRandomGenerator m_random;
};

bool isLegalAnswer(const TableDef &table, const FieldDef &field)
{
    if (table.name != QLatin1String("Legal"))
        return false;
    for (const legal::Question &q : legal::Questions)
        if (field.name == QLatin1String(q.answerField))
            return true;
    return false;
}

// Fields the import gives itself or the program computes.
bool isWrittenByTheProgram(const TableDef &table, const FieldDef &field)
{
    static const QStringList composed = {
        QStringLiteral("FullName"),   QStringLiteral("FullName2"),          QStringLiteral("CityStateZip"),
        QStringLiteral("dlbdate"),    QStringLiteral("DriversLicenseandState"), QStringLiteral("MarriedDependants"),
        QStringLiteral("ECityStateZip"), QStringLiteral("YearsEmployed2"),  QStringLiteral("ClientDescription")};
    if (field.type == FieldType::AutoInc || field.name == QLatin1String("ClientId")
        || field.name == QLatin1String("StatementId") || field.name == QLatin1String("Updated")
        || field.name == QLatin1String("CopiedFrom"))
        return true;
    if (table.name == QLatin1String("Client"))
        return composed.contains(field.name)
               || (field.name.startsWith(QLatin1Char('S')) && composed.contains(field.name.mid(1)));
    if (table.name == QLatin1String("Nettora"))
        return field.type == FieldType::Currency;
    return field.name == QLatin1String("MAmount") || field.name == QLatin1String("TMarketValue")
           || field.name == QLatin1String("TCurrentLiability");
}

Row generateRow(Generator &g, const TableDef &table, const QString &uniqueName = QString())
{
    Row row{&table, {}};
    for (int pos = 0; pos < int(table.fields.size()); ++pos) {
        const FieldDef &f = table.fields[size_t(pos)];
        if (isWrittenByTheProgram(table, f))
            continue;
        const bool name = table.name == QLatin1String("Client")
                          && (f.name == QLatin1String("FirstName") || f.name == QLatin1String("LastName"));
        const bool statementDate = table.name == QLatin1String("Nettora") && f.name == QLatin1String("Date");
        if (!name && !statementDate && !g.chance(60))
            continue;
        if (name) {
            // Unique through the suffix, so that no two clients are the same.
            const QString suffix = f.name == QLatin1String("LastName") ? uniqueName : QString();
            const QString s = g.text(f.width - int(suffix.size()), true) + suffix;
            row.values.push_back({pos, g.quoted(s), s});
        } else if (statementDate) {
            const QString typed = g.dateText(g.date());
            row.values.push_back({pos, g.quoted(typed), fullDateText(typed)});
        } else if (isLegalAnswer(table, f)) {
            const QString answer = g.chance(50) ? QStringLiteral("Yes") : QStringLiteral("No");
            row.values.push_back({pos, g.quoted(answer), answer});
        } else {
            switch (f.type) {
            case FieldType::Text:
            case FieldType::Memo: {
                const QString s = g.text(f.width);
                row.values.push_back({pos, g.quoted(s), s.isEmpty() ? QVariant() : QVariant(s)});
                break;
            }
            case FieldType::Currency: {
                const qint64 u = g.units();
                row.values.push_back({pos, g.unitsLiteral(u), u});
                break;
            }
            case FieldType::Float: {
                const bool percent = valueRange(f).max < 1000;
                const double d = percent ? g.percent() : g.plainNumber();
                row.values.push_back({pos, QByteArray::number(d, 'g', 17), d});
                break;
            }
            case FieldType::Date: {
                const QDate d = g.date();
                row.values.push_back({pos, g.quoted(g.dateText(d)), d.toString(Qt::ISODate)});
                break;
            }
            default: break;
            }
        }
    }
    return row;
}

QByteArray rowJson(const Row &row)
{
    QByteArray out = "{";
    for (const Given &v : row.values) {
        if (out.size() > 1)
            out += ", ";
        out += '"' + row.table->fields[size_t(v.pos)].name.toLatin1() + "\": " + v.json;
    }
    return out + '}';
}

ClientModel generateClient(Generator &g, int number)
{
    ClientModel c{generateRow(g, *findTable(QStringLiteral("Client")), QStringLiteral("#%1").arg(number)), {}};
    std::vector<const TableDef *> schedules;
    for (const TableDef &t : allTables())
        if (t.schedule)
            schedules.push_back(&t);
    for (int s = g.below(3); s > 0; --s) {
        StatementModel st{generateRow(g, *findTable(QStringLiteral("Nettora"))), {}};
        for (const TableDef *t : schedules)
            for (int n = g.chance(50) ? g.below(3) : 0; n > 0; --n)
                st.rows.push_back(generateRow(g, *t));
        c.statements.push_back(std::move(st));
    }
    return c;
}

QByteArray documentJson(const std::vector<ClientModel> &clients)
{
    QByteArray out = R"({"format": "nettora", "version": 1, "clients": [)";
    for (size_t i = 0; i < clients.size(); ++i) {
        const ClientModel &c = clients[i];
        out += (i ? ",\n" : "\n") + QByteArray("{\"fields\": ") + rowJson(c.fields);
        if (!c.statements.empty()) {
            out += ", \"statements\": [";
            for (size_t s = 0; s < c.statements.size(); ++s) {
                const StatementModel &st = c.statements[s];
                out += (s ? ", " : "") + QByteArray("{\"fields\": ") + rowJson(st.fields) + ", \"schedules\": {";
                bool firstTable = true;
                for (size_t r = 0; r < st.rows.size();) {
                    const TableDef *t = st.rows[r].table;
                    out += (firstTable ? "\"" : ", \"") + t->name.toLatin1() + "\": [";
                    firstTable = false;
                    for (bool first = true; r < st.rows.size() && st.rows[r].table == t; ++r, first = false)
                        out += (first ? "" : ", ") + rowJson(st.rows[r]);
                    out += ']';
                }
                out += "}}";
            }
            out += ']';
        }
        out += '}';
    }
    return out + "]}";
}

// The stored rows of a table for a client (and statement), in order.
std::vector<std::vector<QVariant>> storedRows(const TableDef &t, const QString &where, const QStringList &keys)
{
    Statement st = dm1->db().prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE %2 ORDER BY rowid").arg(t.name, where));
    for (int i = 0; i < keys.size(); ++i)
        st.bind(i + 1, keys[i]);
    std::vector<std::vector<QVariant>> rows;
    while (st.step()) {
        std::vector<QVariant> row;
        for (int c = 0; c < st.columnCount(); ++c)
            row.push_back(st.column(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

void expectKept(const Row &given, const std::vector<QVariant> &stored, const QString &where)
{
    for (const Given &v : given.values) {
        const FieldDef &f = given.table->fields[size_t(v.pos)];
        SCOPED_TRACE((where + QLatin1Char('.') + f.name + QStringLiteral(" = ") + QString::fromUtf8(v.json)).toStdString());
        const QVariant &s = stored[size_t(v.pos)];
        if (!v.stored.isValid())
            EXPECT_TRUE(s.isNull());
        else if (f.type == FieldType::Currency)
            EXPECT_EQ(s.toLongLong(), v.stored.toLongLong());
        else if (f.type == FieldType::Float)
            EXPECT_EQ(s.toDouble(), v.stored.toDouble());
        else
            EXPECT_EQ(s.toString(), v.stored.toString());
    }
}

// Every value the document gave is stored as given, in the data open now.
void expectClientKept(const ClientModel &client, const cli::ImportedClient &imported)
{
    const QString clientKey = QString::number(imported.clientId);
    expectKept(client.fields, storedRows(*client.fields.table, QStringLiteral("Id = ?"), {clientKey}).at(0),
               QStringLiteral("client"));
    for (size_t s = 0; s < client.statements.size(); ++s) {
        const StatementModel &st = client.statements[s];
        const QString statementKey = QString::number(imported.statementIds.at(s));
        expectKept(st.fields, storedRows(*st.fields.table, QStringLiteral("Id = ?"), {statementKey}).at(0),
                   QStringLiteral("statement %1").arg(s));
        std::map<const TableDef *, size_t> taken;
        for (const Row &r : st.rows) {
            const auto rows =
                storedRows(*r.table, QStringLiteral("ClientId = ? AND StatementId = ?"), {clientKey, statementKey});
            const size_t i = taken[r.table]++;
            ASSERT_LT(i, rows.size());
            expectKept(r, rows[i], r.table->name + QStringLiteral("[%1]").arg(i));
        }
    }
}

// The import's result; a refusal fails the test with the document beside it
// (and an empty result, which the caller's size check then stops at).
std::vector<cli::ImportedClient> importOrSay(const QByteArray &document)
{
    try {
        return cli::importDocument(document);
    } catch (const cli::CliError &e) {
        ADD_FAILURE() << e.text().toStdString() << "\n" << document.toStdString();
        return {};
    }
}

class Store {
public:
    Store()
    {
        EXPECT_TRUE(m_dir.isValid());
        use();
        m_module.ConnectDb(m_dir.path(), test::testPassword());
    }
    ~Store() { dm1 = nullptr; }
    void use() { dm1 = &m_module; }

private:
    QTemporaryDir m_dir;
    Tdm1 m_module;
};

}  // namespace

TEST(ExportImportRoundTrip, RandomDocumentsComeBackAsTheyWentIn)
{
    Store first, second;
    // Fixed, so that a failure repeats; another start can be given to explore.
    const quint32 base = qEnvironmentVariableIsSet("NETTORA_ROUND_TRIP_SEED")
                             ? quint32(qEnvironmentVariableIntValue("NETTORA_ROUND_TRIP_SEED"))
                             : 20261211u;
    int clientNumber = 0;
    for (quint32 seed = base; seed < base + 200; ++seed) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        Generator g(seed);
        std::vector<ClientModel> clients;
        for (int n = 1 + g.below(2); n > 0; --n)
            clients.push_back(generateClient(g, ++clientNumber));
        const QByteArray document = documentJson(clients);

        first.use();
        const std::vector<cli::ImportedClient> imported = importOrSay(document);
        ASSERT_EQ(imported.size(), clients.size());
        for (size_t c = 0; c < clients.size(); ++c) {
            expectClientKept(clients[c], imported[c]);

            // Exported, imported elsewhere and exported again: the same text.
            const QByteArray once = cli::exportDocument(imported[c].clientId);
            second.use();
            const std::vector<cli::ImportedClient> again = importOrSay(once);
            ASSERT_EQ(again.size(), 1u);
            expectClientKept(clients[c], again[0]);  // the export said everything the document said
            EXPECT_EQ(cli::exportDocument(again[0].clientId), once);
            first.use();
        }
        if (HasFailure())
            return;
    }
}

}  // namespace nettora

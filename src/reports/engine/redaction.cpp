#include "reports/engine/redaction.h"

#include "data/engine.h"

namespace nettora::reports {

namespace {

int g_redactions = 0;

struct Hidden {
    const char *table;
    const char *field;
};

// Fields whose whole text is hidden but its last four characters.
const Hidden Whole[] = {{"Client", "SSN"},           {"Client", "SSSN"},     {"Client", "DriversLicense"},
                        {"Client", "SDriversLicense"}, {"Client", "Birthday"}, {"Client", "SBirthday"},
                        {"Cash", "AccountNumber"}};

// Fields composed of others: the parts named are hidden within them.
struct Composed {
    const char *field;
    const char *parts[2];
};
const Composed Compositions[] = {{"DriversLicenseandState", {"DriversLicense", nullptr}},
                                 {"dlbdate", {"DriversLicense", "Birthday"}}};

bool is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString redactedText(const QString &text)
{
    int keep = 4;
    QString out = text;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (!out[i].isLetterOrNumber())
            continue;
        if (keep > 0)
            --keep;
        else
            out[i] = QChar(0x2022);
    }
    return out;
}

Redaction::Redaction()
{
    ++g_redactions;
}

Redaction::~Redaction()
{
    --g_redactions;
}

bool Redaction::active()
{
    return g_redactions > 0;
}

QString redactedField(Table *table, const QString &field, const QString &text)
{
    if (!table || text.isEmpty())
        return text;
    const QString name = table->tableName();
    for (const Hidden &h : Whole)
        if (is(name, h.table) && is(field, h.field))
            return redactedText(text);
    if (!is(name, "Client"))
        return text;
    // The spouse's fields carry an "S" in front of the client's names.
    for (const QString &prefix : {QString(), QStringLiteral("S")})
        for (const Composed &c : Compositions) {
            if (!is(field, (prefix + QLatin1String(c.field)).toLatin1().constData()))
                continue;
            QString out = text;
            for (const char *part : c.parts) {
                if (!part)
                    continue;
                const QString value = table->asString(prefix + QLatin1String(part)).trimmed();
                if (!value.isEmpty())
                    out.replace(value, redactedText(value));
            }
            return out;
        }
    return text;
}

}  // namespace nettora::reports

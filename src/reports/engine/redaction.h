#pragma once
// The redacted copy of a statement: social security numbers, driver's
// licence numbers, dates of birth and account numbers print as their last
// four characters after bullets ("•••-••-1234"); nothing else changes. The
// report engine asks here for every field it prints while a Redaction is
// alive, so the hidden characters never reach the page, the PDF's text or
// its metadata.

#include <QString>

namespace nettora {
class Table;
}

namespace nettora::reports {

// Every letter and digit but the last four as a bullet; the separators stay.
QString redactedText(const QString &text);

// While one lives, the fields above print redacted. Not nested across
// threads: the reports are made on the window thread.
class Redaction {
public:
    Redaction();
    ~Redaction();
    Redaction(const Redaction &) = delete;
    Redaction &operator=(const Redaction &) = delete;
    static bool active();
};

// The text of a field of the table's current row as a redacted copy prints
// it: the field's own text redacted, or, for the fields composed of a
// licence number and a birth date, those parts redacted within it.
QString redactedField(Table *table, const QString &field, const QString &text);

}  // namespace nettora::reports

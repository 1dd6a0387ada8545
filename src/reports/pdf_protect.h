#pragma once
// How a PDF document is made for sharing or keeping: the identifying numbers
// redacted, PDF/A-1b for the archive, or locked with a password, encrypted
// with AES-256 (the PDF 2.0 standard security handler, revision 6) with its
// metadata, so that nothing of it reads without the password.

#include "reports/engine/report.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace nettora::reports {

// An archival copy is never locked: PDF/A allows no encryption.
struct PdfTreatment {
    bool redact = false;
    bool archival = false;
    QString password;  // empty: not locked
};

// Throws ReportError when the document cannot be read or written.
QByteArray protectPdf(const QByteArray &pdf, const QString &password);

// The pages made by prepare (their fields redacted while they are made,
// when asked), written as a PDF document, archival or locked when asked.
// Throws ReportError.
QByteArray treatedPdf(const std::function<std::vector<PreparedPage>()> &prepare, const PdfTreatment &treatment,
                      const QString &title);

}  // namespace nettora::reports

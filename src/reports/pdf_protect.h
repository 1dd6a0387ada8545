#pragma once
// A PDF document locked with a password: encrypted with AES-256 (the
// PDF 2.0 standard security handler, revision 6), its metadata too, so that
// nothing of it reads without the password.

#include <QByteArray>
#include <QString>

namespace nettora::reports {

// Throws ReportError when the document cannot be read or written.
QByteArray protectPdf(const QByteArray &pdf, const QString &password);

}  // namespace nettora::reports

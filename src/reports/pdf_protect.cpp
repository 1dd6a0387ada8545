#include "reports/pdf_protect.h"

#include "reports/engine/output.h"
#include "reports/engine/redaction.h"

#include <QBuffer>
#include <optional>

// The library's newer pointer interface only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace nettora::reports {

QByteArray protectPdf(const QByteArray &pdf, const QString &password)
{
    if (password.isEmpty())
        throw ReportError(QStringLiteral("the PDF password is empty"));
    const QByteArray secret = password.toUtf8();
    try {
        QPDF document;
        document.processMemoryFile("statement.pdf", pdf.constData(), size_t(pdf.size()));
        QPDFWriter writer(document);
        writer.setOutputMemory();
        // The same password opens and owns it: whoever may read the
        // statement may also print it and copy from it.
        writer.setR6EncryptionParameters(secret.constData(), secret.constData(), true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception &e) {
        throw ReportError(QStringLiteral("the PDF could not be protected: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

QByteArray treatedPdf(const std::function<std::vector<PreparedPage>()> &prepare, const PdfTreatment &treatment,
                      const QString &title)
{
    std::vector<PreparedPage> pages;
    {
        // The fields are read while the pages are made: redacted there, the
        // numbers never reach the document.
        std::optional<Redaction> redaction;
        if (treatment.redact)
            redaction.emplace();
        pages = prepare();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePdf(buffer, pages, title, treatment.archival && treatment.password.isEmpty());
    if (!treatment.password.isEmpty())
        return protectPdf(buffer.data(), treatment.password);
    return buffer.data();
}

}  // namespace nettora::reports

#include "reports/pdf_protect.h"

#include "reports/engine/output.h"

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

}  // namespace nettora::reports

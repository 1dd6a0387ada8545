#pragma once
// The choices for a copy that is shared or kept, on the PDF and e-mail
// pages: the identifying numbers hidden, an archival PDF/A file, or a file
// locked with a password typed twice.

#include "reports/pdf_protect.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <optional>

namespace nettora {

class SharingChoices : public QObject {
public:
    // Laid out from `at` in one column (or, with `wide`, in two rows across
    // the page); `archival` offers the PDF/A copy.
    SharingChoices(QWidget *page, QPoint at, bool archival, bool wide);

    QCheckBox *redact;
    QCheckBox *archive = nullptr;
    QCheckBox *protect;
    QLineEdit *password, *repeat;

    // The treatment chosen, or none with the message for what must be
    // mended and the focus put there.
    std::optional<reports::PdfTreatment> treatment(QString *problem) const;
    // A password typed and not yet used.
    bool typed() const { return !password->text().isEmpty() || !repeat->text().isEmpty(); }
    void clearPasswords();

private:
    void follow();
};

}  // namespace nettora

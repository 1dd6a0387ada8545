#include "app/sharing_choices.h"

#include "kit/pagetext.h"
#include "data/secret.h"

namespace nettora {

namespace {

QCheckBox *choice(QWidget *page, const QString &text, const char *name, QPoint at)
{
    auto *box = new QCheckBox(text, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(pagetext::textFont());
    box->move(at);
    box->resize(box->sizeHint());
    return box;
}

QLineEdit *secretEdit(QWidget *page, const char *name, QRect geometry)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setGeometry(geometry);
    return edit;
}

}  // namespace

SharingChoices::SharingChoices(QWidget *page, QPoint at, bool archival, bool wide) : QObject(page)
{
    using namespace pagetext;
    const QString prefix = page->objectName();
    redact = choice(page, QStringLiteral("Hide identifying numbers (last four shown)"),
                    (prefix + QStringLiteral("_cbRedact")).toLatin1().constData(), at);
    int y = at.y();
    if (archival) {
        y += 22;
        archive = choice(page, QStringLiteral("Archival copy (PDF/A)"),
                         (prefix + QStringLiteral("_cbArchive")).toLatin1().constData(), QPoint(at.x(), y));
    }
    const QPoint protectAt = wide ? QPoint(at.x() + 260, at.y()) : QPoint(at.x(), y + 22);
    protect = choice(page, QStringLiteral("Protect with a password"),
                     (prefix + QStringLiteral("_cbProtect")).toLatin1().constData(), protectAt);
    const int rowY = wide ? at.y() + 24 : protectAt.y() + 24;
    const int left = wide ? at.x() : at.x() + 18;
    caption(page, QStringLiteral("Password:"), left, rowY + 3, 64);
    password = secretEdit(page, (prefix + QStringLiteral("_edPassword")).toLatin1().constData(),
                          QRect(left + 66, rowY, 130, 22));
    const int repeatLeft = wide ? left + 260 : left;
    const int repeatY = wide ? rowY : rowY + 26;
    caption(page, QStringLiteral("Repeat:"), repeatLeft, repeatY + 3, 64);
    repeat = secretEdit(page, (prefix + QStringLiteral("_edRepeat")).toLatin1().constData(),
                        QRect(repeatLeft + 66, repeatY, 130, 22));
    connect(protect, &QCheckBox::toggled, this, [this] { follow(); });
    if (archive)
        connect(archive, &QCheckBox::toggled, this, [this] { follow(); });
    follow();
}

// The password is asked for only when the file is to be locked; an archival
// copy cannot be locked, so the two exclude each other.
void SharingChoices::follow()
{
    password->setEnabled(protect->isChecked());
    repeat->setEnabled(protect->isChecked());
    if (archive) {
        archive->setEnabled(!protect->isChecked());
        protect->setEnabled(!archive->isChecked());
    }
}

std::optional<reports::PdfTreatment> SharingChoices::treatment(QString *problem) const
{
    reports::PdfTreatment t;
    t.redact = redact->isChecked();
    t.archival = archive && archive->isChecked();
    if (!protect->isChecked())
        return t;
    if (password->text().isEmpty()) {
        *problem = QStringLiteral("Please enter the password that will protect the pdf document.");
        password->setFocus();
        return std::nullopt;
    }
    if (repeat->text() != password->text()) {
        *problem = QStringLiteral("The two passwords differ. Please type the password again.");
        repeat->setFocus();
        repeat->selectAll();
        return std::nullopt;
    }
    t.password = password->text();
    return t;
}

void SharingChoices::clearPasswords()
{
    QString p = password->text(), r = repeat->text();
    wipe(p);
    wipe(r);
    password->clear();
    repeat->clear();
}

}  // namespace nettora

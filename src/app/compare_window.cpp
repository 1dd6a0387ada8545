#include "app/compare_window.h"

#include "data/datamodule.h"
#include "data/dates.h"
#include "data/db_functions.h"
#include "data/engine.h"
#include "kit/btn_functions.h"
#include "kit/dialogs.h"
#include "kit/look.h"
#include "kit/money.h"
#include "kit/pagetext.h"
#include "reports/print.h"
#include "reports/trend_view.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace nettora {

namespace {

QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(text);
    item->setTextAlignment(align);
    return item;
}

QLabel *wrappedLabel(QWidget *parent, const QString &objectName, bool bold = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    QFont f = pagetext::textFont();
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

enum RowColumn { ColSection, ColRow, ColMatch, ColThen, ColNow, ColEffect };

}  // namespace

std::vector<TfrmCompare::Choice> TfrmCompare::statementsOf(qint64 clientId)
{
    struct Row {
        qint64 id;
        QDate date;
        QString text;
    };
    std::vector<Row> rows;
    Statement st = dm1->db().prepare(
        QStringLiteral("SELECT Id, Date, Description FROM Nettora WHERE ClientId = ? ORDER BY Id"));
    st.bind(1, clientId);
    while (st.step()) {
        const QString date = st.columnText(1).trimmed(), description = st.columnText(2).trimmed();
        rows.push_back({st.columnInt(0), dateOfText(date),
                        description.isEmpty() ? date : date + QStringLiteral(" - ") + description});
    }
    // A statement without a real date sorts first, so the newest dated one
    // is the last.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.date.isValid() != b.date.isValid())
            return !a.date.isValid();
        return a.date < b.date;
    });
    std::vector<Choice> out;
    for (const Row &r : rows)
        out.push_back({r.id, r.text});
    return out;
}

TfrmCompare::TfrmCompare(QWidget *parent) : ScreenFrame(false, parent)
{
    using namespace pagetext;
    setObjectName(QStringLiteral("TfrmCompare"));
    tsCompare = new QWidget;
    tsCompare->setObjectName(QStringLiteral("tsCompare"));
    heading(tsCompare, QStringLiteral("Compare Statements"), 6);
    lblClientName = nameInHeading(tsCompare, QStringLiteral("lblClientName"), 28, PageWidth - 24);

    // One chooser a line, across the page: a date with the longest
    // description fits whole.
    caption(tsCompare, QStringLiteral("From:"), 12, 54, 40);
    cbFrom = new QComboBox(tsCompare);
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    cbFrom->setGeometry(56, 50, PageWidth - 12 - 56, 22);
    caption(tsCompare, QStringLiteral("To:"), 12, 80, 40);
    cbTo = new QComboBox(tsCompare);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    cbTo->setGeometry(56, 76, PageWidth - 12 - 56, 22);
    for (QComboBox *c : {cbFrom, cbTo}) {
        c->setFont(textFont());
        c->view()->setTextElideMode(Qt::ElideNone);
    }

    tabs = new QTabWidget(tsCompare);
    tabs->setObjectName(QStringLiteral("tabsCompare"));
    tabs->setFont(textFont());
    tabs->setGeometry(12, 104, PageWidth - 24, 282);

    // The changes: the summary by cause, the net worths and the identity on
    // top, the rows below taking the rest.
    tsChanges = new QWidget;
    tsChanges->setObjectName(QStringLiteral("tsChanges"));
    auto *changes = new QVBoxLayout(tsChanges);
    changes->setContentsMargins(6, 6, 6, 6);
    changes->setSpacing(3);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    for (size_t i = 0; i < AllCauses.size(); ++i) {
        const Cause c = AllCauses[i];
        QLabel *name = wrappedLabel(tsChanges, QStringLiteral("lblCause_") + causeKey(c), true);
        name->setText(causeWords(c) + QLatin1Char(':'));
        QLabel *amount = wrappedLabel(tsChanges, QStringLiteral("lblAmount_") + causeKey(c));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int row = int(i) % 3, col = int(i) / 3 * 2;
        grid->addWidget(name, row, col);
        grid->addWidget(amount, row, col + 1);
        causeCaptions[i] = name;
        causeAmounts[i] = amount;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    changes->addLayout(grid);
    lblNetWorthFrom = wrappedLabel(tsChanges, QStringLiteral("lblNetWorthFrom"));
    lblNetWorthTo = wrappedLabel(tsChanges, QStringLiteral("lblNetWorthTo"));
    lblIdentity = wrappedLabel(tsChanges, QStringLiteral("lblIdentity"), true);
    lblChecks = wrappedLabel(tsChanges, QStringLiteral("lblChecks"), true);
    lblChecks->setStyleSheet(QStringLiteral("color: %1").arg(look::NameGreen.name()));
    lblWarnings = wrappedLabel(tsChanges, QStringLiteral("lblWarnings"), true);
    // Orange marks what must be looked at, as the review marks its fixes.
    lblWarnings->setStyleSheet(QStringLiteral("color: #B35A00"));
    for (QLabel *l : {lblNetWorthFrom, lblNetWorthTo, lblIdentity, lblChecks, lblWarnings})
        changes->addWidget(l);

    rowsList = new QTableWidget(0, 6, tsChanges);
    rowsList->setObjectName(QStringLiteral("lvRows"));
    rowsList->setHorizontalHeaderLabels({QStringLiteral("Section"), QStringLiteral("Row"), QStringLiteral("Match"),
                                         QStringLiteral("Then"), QStringLiteral("Now"), QStringLiteral("Effect")});
    rowsList->setFont(textFont());
    rowsList->horizontalHeader()->setFont(textFont());
    rowsList->verticalHeader()->hide();
    rowsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsList->setSelectionMode(QAbstractItemView::SingleSelection);
    rowsList->setWordWrap(true);
    rowsList->setTextElideMode(Qt::ElideNone);
    rowsList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    rowsList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The scroll bar always takes its room, so the columns, and with them
    // the rows' wrapped heights, do not change with the number of rows.
    rowsList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rowsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = rowsList->horizontalHeader();
    header->setSectionResizeMode(ColSection, QHeaderView::Fixed);
    header->setSectionResizeMode(ColRow, QHeaderView::Stretch);
    header->setSectionResizeMode(ColMatch, QHeaderView::Fixed);
    // Amounts never wrap: their columns are as wide as the widest.
    for (int c : {ColThen, ColNow, ColEffect})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setMinimumSectionSize(48);
    rowsList->setColumnWidth(ColSection, 74);
    rowsList->setColumnWidth(ColMatch, 76);
    changes->addWidget(rowsList, 1);
    connect(header, &QHeaderView::sectionResized, this, &TfrmCompare::fitRows, Qt::QueuedConnection);
    tabs->addTab(tsChanges, QStringLiteral("Changes"));

    // The trend: the printed page's charts, drawn by the same routine.
    tsTrend = new QWidget;
    tsTrend->setObjectName(QStringLiteral("tsTrend"));
    auto *trendLayout = new QVBoxLayout(tsTrend);
    trendLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(tsTrend);
    scroll->setObjectName(QStringLiteral("trendScroll"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trendView = new reports::TrendChartView;
    const int chartWidth = PageWidth - 24 - 26;
    trendView->setFixedSize(chartWidth, trendView->heightForWidth(chartWidth));
    scroll->setWidget(trendView);
    trendLayout->addWidget(scroll);
    tabs->addTab(tsTrend, QStringLiteral("Trend"));

    int x = 12;
    for (auto [radio, text, name] : {std::tuple{&rbStandard, "Standard", "rbStandard"},
                                     std::tuple{&rbContemporary, "Contemporary", "rbContemporary"},
                                     std::tuple{&rbProfessional, "Professional", "rbProfessional"}}) {
        *radio = new QRadioButton(QString::fromLatin1(text), tsCompare);
        (*radio)->setObjectName(QString::fromLatin1(name));
        (*radio)->setFont(textFont());
        (*radio)->move(x, 396);
        (*radio)->resize((*radio)->sizeHint().width(), 22);
        x += (*radio)->width() + 10;
    }
    rbStandard->setChecked(true);
    bBack = button(tsCompare, QStringLiteral("Back"), QStringLiteral("bBack"), PageWidth - 180, 394);
    bPreview = button(tsCompare, QStringLiteral("Preview"), QStringLiteral("bPreview"), PageWidth - 92, 394);
    // Enter anywhere on the page previews.
    bPreview->setDefault(true);

    addPage(tsCompare);
    HoverLabel *link = addSideLink(QStringLiteral("   Compare"), tsCompare);
    link->setObjectName(QStringLiteral("sCompare"));

    connect(cbFrom, &QComboBox::currentIndexChanged, this, &TfrmCompare::compareChosen);
    connect(cbTo, &QComboBox::currentIndexChanged, this, &TfrmCompare::compareChosen);
    connect(bPreview, &QPushButton::clicked, this, &TfrmCompare::previewClick);
    connect(bBack, &QPushButton::clicked, this, &TfrmCompare::backClick);
}

void TfrmCompare::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        guarded([this] { fillChoosers(); });
        openPage(tsCompare);
    }
    ScreenFrame::showEvent(event);
}

void TfrmCompare::fillChoosers()
{
    // The workspace leaves its client as the only one the client table shows.
    Table *clients = dm1->tblClient;
    clients->first();
    m_clientId = clients->asInteger("Id");
    lblClientName->setText(clients->asString("FullName2"));
    m_clientNames = reports::statementFooter(reports::Sources::dataModule()).left;
    setWindowTitle(WindowCaption());

    const std::vector<Choice> choices = statementsOf(m_clientId);
    for (QComboBox *c : {cbFrom, cbTo}) {
        const QSignalBlocker quiet(c);
        c->clear();
        for (const Choice &choice : choices) {
            c->addItem(choice.text, choice.id);
            c->setItemData(c->count() - 1, choice.text, Qt::ToolTipRole);
        }
    }
    const int n = int(choices.size());
    {
        const QSignalBlocker quietFrom(cbFrom), quietTo(cbTo);
        cbFrom->setCurrentIndex(n >= 2 ? n - 2 : n - 1);
        cbTo->setCurrentIndex(n - 1);
    }
    compareChosen();
}

void TfrmCompare::compareChosen()
{
    if (cbFrom->currentIndex() < 0 || cbTo->currentIndex() < 0)
        return;
    cbFrom->setToolTip(cbFrom->currentText());
    cbTo->setToolTip(cbTo->currentText());
    m_compared = false;
    guarded([this] {
        m_doc = reports::changesDocument(dm1->db(), cbFrom->currentData().toLongLong(),
                                         cbTo->currentData().toLongLong(), m_clientNames);
        m_compared = true;
        showComparison();
    });
}

void TfrmCompare::showComparison()
{
    const Comparison &c = m_doc.comparison;
    for (size_t i = 0; i < AllCauses.size(); ++i) {
        const Cause cause = AllCauses[i];
        causeAmounts[i]->setText(reports::signedMoney(c.causes[cause]));
        // The sections the amount comes from, as the printed summary has them.
        QStringList bySection;
        for (const SectionChange &s : c.sections)
            if (reports::signedMoney(s.causes[cause]) != QLatin1String("$0.00"))
                bySection << sectionWords(s.section) + QStringLiteral(": ") + reports::signedMoney(s.causes[cause]);
        causeAmounts[i]->setToolTip(bySection.isEmpty() ? causeAmounts[i]->text() : bySection.join(QLatin1Char('\n')));
    }
    lblNetWorthFrom->setText(
        QStringLiteral("Net worth %1: %2").arg(reports::statementWords(c.from), formatMoney(c.from.netWorth)));
    lblNetWorthTo->setText(
        QStringLiteral("Net worth %1: %2").arg(reports::statementWords(c.to), formatMoney(c.to.netWorth)));
    lblIdentity->setText(reports::identityLine(c));
    const QStringList warnings = reports::comparisonWarnings(c);
    lblChecks->setText(warnings.isEmpty() ? QStringLiteral("\u2714 ") + reports::identityChecksText() : QString());
    if (!QFontMetrics(lblChecks->font()).inFontUcs4(0x2714))
        lblChecks->setText(warnings.isEmpty() ? reports::identityChecksText() : QString());
    lblChecks->setVisible(warnings.isEmpty());
    lblWarnings->setText(warnings.join(QLatin1Char('\n')));
    lblWarnings->setVisible(!warnings.isEmpty());

    rowsList->setRowCount(0);
    const Qt::Alignment money = Qt::AlignRight | Qt::AlignTop;
    for (const RowChange &r : c.rows) {
        const int row = rowsList->rowCount();
        rowsList->insertRow(row);
        rowsList->setItem(row, ColSection, cell(sectionWords(r.section)));
        rowsList->setItem(row, ColRow, cell(r.words));
        rowsList->setItem(row, ColMatch, cell(reports::rowMatchText(r)));
        rowsList->setItem(row, ColThen, cell(r.fromRow ? formatMoney(r.valueFrom) : QString(), money));
        rowsList->setItem(row, ColNow, cell(r.toRow ? formatMoney(r.valueTo) : QString(), money));
        rowsList->setItem(row, ColEffect, cell(reports::signedMoney(r.effect()), money));
    }
    fitRows();
    trendView->setChart(m_doc.trend);
}

void TfrmCompare::fitRows()
{
    rowsList->resizeRowsToContents();
}

void TfrmCompare::previewClick()
{
    // A comparison that could not be made was told when it was chosen.
    if (!m_compared)
        return;
    const reports::Style style = rbProfessional->isChecked()   ? reports::Style::Professional
                                 : rbContemporary->isChecked() ? reports::Style::Contemporary
                                                               : reports::Style::Standard;
    guarded([&] { reports::previewComparison(style, m_doc, this); });
}

void TfrmCompare::backClick()
{
    close();
}

void TfrmCompare::keyPressEvent(QKeyEvent *event)
{
    // Escape goes back, as Cancel does on the other pages.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        backClick();
        return;
    }
    ScreenFrame::keyPressEvent(event);
}

void TfrmCompare::menuAction(Entry e)
{
    // The entries that open another window leave the workspace behind.
    const bool leaves = e == Entry::Options || e == Entry::Security || e == Entry::Backup || e == Entry::Restore
                        || e == Entry::Home;
    m_leaving = leaves;
    ScreenFrame::menuAction(e);
    // Nothing opened (a window not in this build): the way back stays.
    if (isVisible())
        m_leaving = false;
}

void TfrmCompare::closeEvent(QCloseEvent *event)
{
    ScreenFrame::closeEvent(event);
    if (m_leaving || !dm1 || m_clientId == 0)
        return;
    m_leaving = true;  // once
    guarded([this] {
        FilterStatementTables(QString::number(m_clientId), QString());
        OpenStatementWorkspace();
    });
}

}  // namespace nettora

#pragma once
// Net worth over time: two statements of the workspace's client compared,
// the change explained by cause (the summary on top, every row below), the
// trend charts of all the client's statements, and Preview of the printed
// Statement of Changes in Net Worth with its trend page in the chosen style.
// Back, or closing the window, returns to the statement workspace.

#include "kit/frame.h"
#include "reports/forms/changes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <array>

namespace nettora {

namespace reports {
class TrendChartView;
}

class TfrmCompare : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmCompare(QWidget *parent = nullptr);

    // The client's statements as the choosers list them, oldest first.
    struct Choice {
        qint64 id = 0;
        QString text;  // "MM/DD/YYYY - Description"
    };
    // The statements of a client, ordered by date (undated ones first), the
    // same date by the order they were made.
    static std::vector<Choice> statementsOf(qint64 clientId);

    QWidget *tsCompare;
    QLabel *lblClientName;
    QComboBox *cbFrom, *cbTo;
    QTabWidget *tabs;
    QWidget *tsChanges, *tsTrend;
    // The summary: each cause's caption and signed amount, by AllCauses.
    std::array<QLabel *, 6> causeCaptions{}, causeAmounts{};
    QLabel *lblNetWorthFrom, *lblNetWorthTo, *lblIdentity, *lblChecks, *lblWarnings;
    QTableWidget *rowsList;
    reports::TrendChartView *trendView;
    QRadioButton *rbStandard, *rbContemporary, *rbProfessional;
    QPushButton *bBack, *bPreview;

    qint64 clientId() const { return m_clientId; }
    const reports::ChangesDocument &document() const { return m_doc; }

    // The choosers changed: the comparison worked out again.
    void compareChosen();
    // Previews the printed comparison in the chosen style; returns when the
    // preview has been closed.
    void previewClick();
    // Back to the workspace.
    void backClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void menuAction(Entry e) override;

private:
    void fillChoosers();
    void showComparison();
    void fitRows();

    qint64 m_clientId = 0;
    QString m_clientNames;
    reports::ChangesDocument m_doc;
    bool m_compared = false;  // m_doc holds the chosen statements' comparison
    bool m_shown = false;
    bool m_leaving = false;  // a menu entry goes elsewhere: no way back
};

}  // namespace nettora

#pragma once

#include "platform/report/Page.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;
class QSplitter;

// The error form: the short text, details the operator can unfold, print and save to the error
// log with a note of his own.
class TfrmMessage : public QDialog {
    Q_OBJECT
public:
    static constexpr int FoldedWidth = 336;
    static constexpr int FoldedHeight = 143;
    static constexpr int UnfoldedHeight = 286;

    explicit TfrmMessage(QWidget* parent = nullptr);

    void setTexts(const QString& shortText, const QString& details);
    // The details and the note as the operator sees them, lines joined by CR LF.
    QString detailsText() const;
    QString noteText() const;

    QLabel* Image1;
    QPlainTextEdit* MemoMsg;
    QPushButton* Button1;
    QPushButton* btnPrint;
    QPushButton* btnDetails;
    QPushButton* btnOK;
    QFrame* Panel1;
    QPlainTextEdit* memoMsgDetails;
    QSplitter* Splitter1;
    QPlainTextEdit* mnoUser;

    bool showDetails = false;
    int tag = 0;

    void FormShow();
    void btnDetailsClick();
    void btnOKClick();
    void btnPrintClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_shown = false;
};

namespace his::widgets {

// The page model of the details printout: pages of 150 by 150 mm, each line at x = 50 and
// y = 100 + 150 * index printer units (600 dpi), in 宋体 11 pt bold. A line wider than the page
// is wrapped and lines past its foot go on to the next page, so nothing is printed off the paper.
report::Document DetailPrintout(const QStringList& lines);

// Prints the details printout. Without a printer on the workstation the pages go to a PDF in its
// "output" folder. Returns where it went (the PDF's path or the printer's name). Throws
// std::runtime_error when it cannot print.
QString PrintDetailLines(const QStringList& lines);

} // namespace his::widgets

#pragma once

#include "platform/report/Template.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

namespace his::printing {

// The report designer of a template file: its objects one per row (name, band, box in
// millimetres, text with its field expressions, shown or not), edited in place; "保存" writes the
// file back, "预览" shows the page as it stands.
class TReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Loads the file; throws ReportError when it is no template.
    explicit TReportDesigner(const QString& path, QWidget* parent = nullptr);

    // The grid's rows as a template; false after its box when a box value is no number.
    bool takeGrid(report::Template& out);
    void BtnSaveClick();
    void BtnPreviewClick();
    const QString& path() const { return m_path; }

    QTableWidget* ObjectGrid = nullptr;
    QPushButton *BtnSave = nullptr, *BtnPreview = nullptr, *BtnClose = nullptr;

private:
    QString m_path;
    report::Template m_template;
};

// Ctrl+F12 of a window printing through a template file: the designer on the file when it
// exists (false when it does not).
bool OpenReportDesigner(const QString& path, QWidget* parent);

} // namespace his::printing

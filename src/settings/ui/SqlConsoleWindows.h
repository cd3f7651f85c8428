#pragma once

#include "settings/engine/SqlConsole.h"

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::settings {

// "查询结果": the rows of one console statement.
class TfrmMZSF_QueryResult : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_QueryResult(db::ResultSet rows, const QString& caption, QWidget* parent = nullptr);
    void BtnPrintClick();

private:
    printing::ResultSetModel* m_model;
    QTableView* DBGrid1;
};

// "查询条件": the administrator's tools with the reading console.
class TfrmMZSF_SqlInput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_SqlInput(QWidget* parent = nullptr);
    ~TfrmMZSF_SqlInput() override;
    void BtnQueryClick();
    void BtnCheckClick();
    void BtnRegisterClick();
    void BtnCardClick();

private:
    QPlainTextEdit* Memo1;
    std::unique_ptr<SqlConsole> m_console;
};

} // namespace his::settings

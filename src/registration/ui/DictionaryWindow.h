#pragma once

#include "RegistrationUi.h"

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QTableView;

namespace his::registration {

// The frame the dictionary windows share: the tool row (增加, 删除, 保存, 刷新, 退出, 打印), the edit
// fields and the list below them. Moving to a row calls rowChanged; 退出 closes, 打印 prints the list.
class DictionaryWindow : public QWidget {
    Q_OBJECT
public:
    QTableView* DBGrid1;
    ListModel* model;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnRefresh;
    QPushButton* btnExit;
    QPushButton* btnPrint;

protected:
    DictionaryWindow(QWidget* parent, const char* objectName, const char* caption, Columns columns);
    // A caption and its field at a place of the edit grid.
    void addField(int row, int column, const char* caption, QWidget* field);
    // Reads the list again and moves to `row`; rowChanged runs once.
    void reopen(const QString& sql, int row);
    // Delete, save and print while the list holds a row.
    void enableByRows(const QList<QPushButton*>& more = {});
    virtual void rowChanged() = 0;

    QHBoxLayout* toolRow;
    QGridLayout* edits;

private:
    bool m_loading = false;
};

} // namespace his::registration

/*
 * Declares the address editor, which keeps the dictionary as a member and the widgets as plain
 * pointers owned by Qt's parent tree.
 */
#pragma once

#include "settings/engine/AddressDictionary.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::settings {

// "病人家庭地址字典表": the address tree's editor.
class TfrmMZSF_BRXXZD : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRXXZD(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AddressEntry typed() const;
    // 1 to 4 for the checked level button, 0 for none.
    int checkedLevel() const;
    void fillParents(int level, qint64 selected);
    void show(int row);
    void refresh();
    void afterCall();
    void fillCodes();
    AddressDictionary m_dict;
    QLineEdit *edFBMC00, *edPY0000, *edWB0000;
    // Index 0 holds level 1, the province, and index 3 holds level 4.
    std::array<QRadioButton*, 4> m_levels{};
    QComboBox* ecb_ssmc;
    QCheckBox* CheckBox1;
    QPushButton *TBtnDelete, *TBtnSave, *TBtnPrint;
    printing::ResultSetModel* m_model;
    QTableView* DBGrid1;
    // True while refresh() rebuilds the grid, so that row changes made by the program are ignored.
    bool m_showing = false;
};

} // namespace his::settings

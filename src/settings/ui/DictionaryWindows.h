/*
 * Declares one window class that can edit any small dictionary, plus thin subclasses that differ
 * only in the class name they pass to it. That name selects the definition from which the window
 * builds its panel and grid.
 */
#pragma once

#include "settings/engine/DictionaryEditor.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::settings {

// One small dictionary's editor: the list, the entry panel above it and the tool bar.
class SmallDictionaryWindow : public QWidget {
    Q_OBJECT
public:
    SmallDictionaryWindow(const QString& windowClass, QWidget* parent);
    // Returns the window's own editor, so the reference is valid only as long as the window;
    // changes made through it do not refresh the grid.
    DictionaryEditor& editor() { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DictionaryValues typed() const;
    void show(int row);
    void refresh();
    void TBtnAddClick();
    void TBtnSaveClick();
    void TBtnDeleteClick();
    void TBtnPrintClick();
    void nameEntered();
    void afterCall();
    void focusNext(QWidget* from);
    DictionaryEditor m_editor;
    printing::ResultSetModel* m_model;
    QTableView* DBGrid1;
    QLineEdit* m_name;
    std::vector<QWidget*> m_fields;   // in the panel's order, after the name
    QPushButton *TBtnAdd, *TBtnDelete, *TBtnSave, *TBtnPrint;
    // Set while refresh() fills the grid, to mute the row handler.
    bool m_showing = false;
};

// #cls turns the class name into the key for the definition look-up, so renaming a class also
// changes which definition it asks for.
#define HIS_SMALL_DICTIONARY(cls)                                                             \
    class cls : public SmallDictionaryWindow {                                                \
    public:                                                                                   \
        explicit cls(QWidget* parent = nullptr) : SmallDictionaryWindow(QStringLiteral(#cls), parent) {} \
    };
HIS_SMALL_DICTIONARY(TfrmMZSF_BRJFLB)
HIS_SMALL_DICTIONARY(TfrmMZSF_BRFB00)
HIS_SMALL_DICTIONARY(TfrmMZSF_BRZFFS)
HIS_SMALL_DICTIONARY(TfrmMZSF_BRZT00)
HIS_SMALL_DICTIONARY(TfrmMZSF_PJLX00)
HIS_SMALL_DICTIONARY(TfrmMZSF_ZKMC00)
#undef HIS_SMALL_DICTIONARY

} // namespace his::settings

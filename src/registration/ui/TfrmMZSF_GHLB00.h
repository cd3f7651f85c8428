#pragma once

#include "DictionaryWindow.h"
#include "registration/engine/ClassDictionary.h"


class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::registration {

// "挂号类别字典表": the registration classes with their search codes and order permission.
class TfrmMZSF_GHLB00 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHLB00(QWidget* parent = nullptr);

    QLineEdit* edLBMC00;
    QLineEdit* edPY0000;
    QLineEdit* edWB0000;
    QComboBox* edQXBZ00;
    QPushButton* btnModify;

    QString EditFlag = QStringLiteral("2");
    qint64 ClassId = 0;

    void OpenList(int row = 0);
    void AddClick();
    void SaveClick();
    // The pinyin and wubi codes from the name when either is empty.
    void fillMissingCodes();
    void ModifyClick();
    void DeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClassFields fields() const;
    void rowChanged() override;
    void save();
};

} // namespace his::registration

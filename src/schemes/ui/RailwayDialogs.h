#pragma once

#include "schemes/engine/RailwayVisit.h"

#include <QDialog>
#include <map>

class QLineEdit;
class QListWidget;
class QPushButton;
class QGroupBox;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::schemes {

// The group " 参保病人基本资料" of the railway dialogs and windows: the person's fourteen edits.
class RailwayPersonBlock {
public:
    explicit RailwayPersonBlock(QWidget* parent);
    QGroupBox* group() const { return m_group; }
    // Every field the row names goes into its edit; the others stay as they were.
    void show(const interfaces::BridgeRow& row);
    QLineEdit* edit(const QString& control) const;

private:
    QGroupBox* m_group;
    std::map<QString, QLineEdit*> m_edits;
};

// "病人基本信息": the insured person the centre answered, confirmed or not.
class TfrmMZSF_gtyb_brxx : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_gtyb_brxx(const interfaces::BridgeRow& person, QWidget* parent = nullptr);
    RailwayPersonBlock* person;
    QPushButton *btnOK, *btnCancel;
};

// "选择病种": the person and his approved special diseases; at most one is chosen.
class TfrmMZSF_gtyb_tsbz : public QDialog {
    Q_OBJECT
public:
    TfrmMZSF_gtyb_tsbz(const interfaces::BridgeRow& person, std::vector<interfaces::BridgeRow> diseases,
                       QWidget* parent = nullptr);
    QString DiseaseCode() const { return m_picker.DiseaseCode; }
    QString DiseaseName() const { return m_picker.DiseaseName; }

    RailwayPersonBlock* person;
    QListWidget* ckTSBZ00;
    QPushButton *btnSelect, *BtnClock;
    void btnSelectClick();
    void BtnClockClick();

protected:
    void reject() override;

private:
    std::vector<int> ticked() const;
    RailwayDiseasePicker m_picker;
};

// The look-up over the railway disease catalogue SF_GTICD9: name, code, pinyin, wubi; the chosen
// row's values in that order.
void setupRailwayDiseaseLookup(widgets::TInputEditBDE* edit);

// The disease list of the railway windows: the header line, then one checkable line per row.
void fillRailwayDiseaseList(QListWidget* list, const QStringList& lines);

} // namespace his::schemes

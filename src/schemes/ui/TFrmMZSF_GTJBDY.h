#pragma once

#include "platform/db/ResultSet.h"
#include "schemes/engine/RailwayDiseaseMapping.h"

#include <QWidget>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace his::printing {
class TDbGridEhFilter;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::schemes {

// "广铁医保疾病目录对应": each hospital ICD entry mapped to one railway disease.
class TFrmMZSF_GTJBDY : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_GTJBDY(QWidget* parent = nullptr);
    ~TFrmMZSF_GTJBDY() override;

    void Refresh();
    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    // A key in the railway-name column while editing: a letter opens the look-up with it, the
    // space bar opens it empty.
    void openLookup(const QString& text);
    // The look-up left: with a chosen row the current row takes it, otherwise nothing changes.
    void lookupChosen(const QString& code, const QString& name);
    void lookupDropped();

    bool editing() const { return m_editing; }
    const std::vector<db::Row>& rows() const { return m_rows; }
    int changedRows() const { return int(m_changes.size()); }

    QTableWidget* DBGridEh1;
    QLabel* lblCount;
    QPushButton *btnEdit, *btnRefresh, *btnFind, *btnSave, *btnCancel, *btnExit, *btnFirst, *btnPrior, *btnNext, *btnLast;
    QRadioButton *rbAll, *rbMapped, *rbUnmapped;
    widgets::TInputEditBDE* InpEdtJbzd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillGrid();
    void setIdle();
    RailwayMappingFilter filter() const;

    std::vector<db::Row> m_rows;
    std::map<QString, std::pair<QString, QString>> m_changes; // ICD900 -> railway code and name
    QString m_rememberedIcd;
    bool m_editing = false;
    std::unique_ptr<printing::TDbGridEhFilter> m_filter;
};

} // namespace his::schemes

#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace his::settle {

// "药品使用情况查询": the insurance client's answer to an item query (the BM_YYSFTJ rows of the
// reply's batch); before any answer it lists nothing.
class TFrmMZSF_LXYPCX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_LXYPCX(QWidget* parent = nullptr);
    void ShowResult(qint64 patientId, qint64 batchId);

    QTableWidget* DBGridEh1 = nullptr;
    QPushButton* Button1 = nullptr;

private:
    qint64 m_patientId = 0;
};

} // namespace his::settle

#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace his::schemes {

enum class RailwayCatalogueKind;
class RailwayCatalogue;

// "广铁医保数据下载上传": the railway centre's catalogue downloaded and the hospital's railway
// item mappings uploaded for the centre's approval.
class Tfrm_gtybdr : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_gtybdr(QWidget* parent = nullptr);

    bool gtyblj();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn2Click();
    void BitBtn4Click();

    QTabWidget* pages;
    QLabel *lblDownProgress, *lblDownResult, *lblUpProgress, *lblUpResult;
    QPushButton *BitBtn1, *BitBtn3, *BitBtn2, *BitBtn4, *BitBtn5, *BitBtn6;

private:
    void download(RailwayCatalogueKind kind, const QString& progress, const QString& done);
    void upload(RailwayCatalogueKind kind, const QString& progress);
    // Connecting shown on the page's progress line; false: "连接广铁医保失败".
    bool connectShown(QLabel* progress);
    void finish(QLabel* progress, QLabel* result, const QString& text);
    // Connected, the page's progress line showing `progressText`, the operation run on the
    // catalogue; true when it completed.
    bool run(QLabel* progress, QLabel* result, const QString& progressText,
             const std::function<bool(RailwayCatalogue&)>& operation);
};

} // namespace his::schemes

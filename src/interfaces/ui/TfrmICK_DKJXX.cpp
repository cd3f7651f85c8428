/*
 * Loads the workstation's card reader settings into a window and writes them back when confirmed.
 * FormShow fills the widgets from ShowCardReaderSetup and from the model and card kind tables, and
 * BitBtn3Click gathers the widgets into a CardReaderSetup, applies it and saves it. The boxes
 * carry codes as item data, so a box has to be filled before selectCode can pick an entry in it.
 * The reader count is shared through gCardReaderCount: RdGroupKJSClick changes it at once, and
 * FormShow reads it to decide which pages show and which models they offer.
 */
#include "TfrmICK_DKJXX.h"

#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "session/LoginIni.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace his::interfaces {

namespace {

// Serves as both shown name and code of its entry, so comparing codeOf() with it tells whether
// this model is chosen.
const QString Koru = QStringLiteral("KORU-318");

// A code/name box: names shown, codes as the items' data.
void selectCode(QComboBox* box, const QString& code)
{
    // A code that is not in the list falls back to the first entry, and an empty box gets -1. The
    // fallback counts as a real choice: confirming the window stores the first entry's code.
    const int i = box->findData(code.trimmed());
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

// With nothing selected currentData() is an invalid QVariant, so the result is an empty string.
QString codeOf(const QComboBox* box) { return box->currentData().toString(); }

} // namespace

TfrmICK_DKJXX::TfrmICK_DKJXX(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmICK_DKJXX"));
    setWindowTitle(QStringLiteral("读卡设置"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // Both buttons end in close(), which deletes the window, so it has to be created with new and
    // its pointer not used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    auto* counts = new QGroupBox(QStringLiteral("卡具数"), this);
    counts->setObjectName(QStringLiteral("RdGroupKJS"));
    auto* countRow = new QHBoxLayout(counts);
    for (int i = 0; i < MaxCardReaders; ++i) {
        RdGroupKJS[size_t(i)] = new QRadioButton(QString::number(i + 1), counts);
        RdGroupKJS[size_t(i)]->setObjectName(QStringLiteral("RdGroupKJS%1").arg(i + 1));
        countRow->addWidget(RdGroupKJS[size_t(i)]);
        // clicked fires for the user's click but not for setChecked(), so showCount() can set the
        // button without starting RdGroupKJSClick and FormShow again.
        connect(RdGroupKJS[size_t(i)], &QRadioButton::clicked, this, [this, i] { ui::guard(this, [this, i] { RdGroupKJSClick(i + 1); }); });
    }
    top->addWidget(counts);
    auto* held = new QGroupBox(QStringLiteral("串口占用状态"), this);
    held->setObjectName(QStringLiteral("RdGroupCOMIN"));
    auto* heldRow = new QHBoxLayout(held);
    COMINOff = new QRadioButton(QStringLiteral("关闭"), held);
    COMINOn = new QRadioButton(QStringLiteral("占用"), held);
    heldRow->addWidget(COMINOff);
    heldRow->addWidget(COMINOn);
    top->addWidget(held);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The position in this list is the meaning of the button: 0 to 3 are COM1 to COM4 and 4 is
    // USB. FormShow and BitBtn3Click convert by these positions, so a change of order must be made
    // in all three places.
    const char* const portNames[] = {"COM1", "COM2", "COM3", "COM4", "USB"};
    for (int n = 0; n < MaxCardReaders; ++n) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QStringLiteral("TabSheetKJ%1").arg(n + 1));
        auto* col = new QVBoxLayout(page);
        auto* ports = new QGroupBox(QStringLiteral("串口"), page);
        ports->setObjectName(QStringLiteral("RadioGroupKJ%1").arg(n + 1));
        auto* portRow = new QHBoxLayout(ports);
        for (int p = 0; p < 5; ++p) {
            RadioGroupKJ[size_t(n)][size_t(p)] = new QRadioButton(QString::fromLatin1(portNames[p]), ports);
            portRow->addWidget(RadioGroupKJ[size_t(n)][size_t(p)]);
        }
        col->addWidget(ports);
        EpCmbBoxKJ[size_t(n)] = new QComboBox(page);
        EpCmbBoxKJ[size_t(n)]->setObjectName(QStringLiteral("EpCmbBoxKJ%1").arg(n + 1));
        EpCmbBoxBRKL[size_t(n)] = new QComboBox(page);
        EpCmbBoxBRKL[size_t(n)]->setObjectName(QStringLiteral("EpCmbBoxBRKL%1").arg(n + 1));
        col->addWidget(new QLabel(QStringLiteral("卡具："), page));
        col->addWidget(EpCmbBoxKJ[size_t(n)]);
        col->addWidget(new QLabel(QStringLiteral("病人卡："), page));
        col->addWidget(EpCmbBoxBRKL[size_t(n)]);
        // activated comes from the user's choice only; filling and selecting in FormShow does not
        // trigger a query per page.
        connect(EpCmbBoxKJ[size_t(n)], &QComboBox::activated, this, [this, n] { ui::guard(this, [this, n] { EpCmbBoxKJChange(n); }); });
        m_pages[size_t(n)] = page;
        PageControl1->addTab(page, QStringLiteral("卡具%1").arg(n + 1));
    }
    top->addWidget(PageControl1);
    EpCmbBoxYBKL = new QComboBox(this);
    EpCmbBoxYBKL->setObjectName(QStringLiteral("EpCmbBoxYBKL"));
    EpCmbBoxYGKL = new QComboBox(this);
    EpCmbBoxYGKL->setObjectName(QStringLiteral("EpCmbBoxYGKL"));
    top->addWidget(new QLabel(QStringLiteral("医保卡："), this));
    top->addWidget(EpCmbBoxYBKL);
    top->addWidget(new QLabel(QStringLiteral("员工卡："), this));
    top->addWidget(EpCmbBoxYGKL);
    auto* buttons = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);
    top->addLayout(buttons);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmICK_DKJXX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event again after being hidden. Loading only the first time keeps
    // choices that are not yet confirmed.
    if (!m_shown) {
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
}

void TfrmICK_DKJXX::showCount(int count)
{
    // The count is used as an index below, so a value such as 0 would reach element -1. Out of
    // range, the buttons and pages stay as they are.
    if (count < 1 || count > MaxCardReaders)
        return;
    RdGroupKJS[size_t(count - 1)]->setChecked(true);
    // Starts at 1 because the first page stays visible whatever the count. With count 2, page
    // index 1 shows (2 >= 2) and an index 2 would be hidden.
    for (int n = 1; n < MaxCardReaders; ++n)
        PageControl1->setTabVisible(n, count >= n + 1);
}

void TfrmICK_DKJXX::fillPatientKinds(int reader, bool insuranceOnly)
{
    QComboBox* box = EpCmbBoxBRKL[size_t(reader)];
    box->clear();
    const QString sql = insuranceOnly
                            ? QStringLiteral("SELECT KLDH00, KLWBMC FROM IC_KLDM00 WHERE SYBZ00 <> '0' AND KLLB00 = '1' ORDER BY SYBZ00")
                            : QStringLiteral("SELECT KLDH00, KLWBMC FROM IC_KLDM00 WHERE SYBZ00 <> '0' ORDER BY SYBZ00");
    for (const db::Row& r : hisDb().query(sql))
        box->addItem(r.str(u"KLWBMC").trimmed(), r.str(u"KLDH00").trimmed());
    // The selection comes from the running configuration, not from what the box showed before the
    // refill.
    selectCode(box, gPatientCardTypeList[size_t(reader)]);
}

void TfrmICK_DKJXX::FormShow()
{
    const CardReaderSetup s = ShowCardReaderSetup();
    (s.portHeld ? COMINOn : COMINOff)->setChecked(true);
    showCount(gCardReaderCount);
    for (int n = 0; n < MaxCardReaders; ++n) {
        const int port = s.ports[size_t(n)];
        // Maps a port to its button: UsbReaderPort to 4, otherwise port 3 to index 2 (COM3). The
        // bounds turn port 0 into index 0 and port 9 into index 3, so a stray setting still checks
        // an existing button.
        RadioGroupKJ[size_t(n)][size_t(port == UsbReaderPort ? 4 : qBound(0, port - 1, 3))]->setChecked(true);
    }
    const db::ResultSet models = hisDb().query(QStringLiteral("SELECT KJDH00, KJMC00 FROM IC_KJDM00 WHERE SYBZ00 <> 0 ORDER BY SYBZ00"));
    const db::ResultSet kinds =
        hisDb().query(QStringLiteral("SELECT KLDH00, KLWBMC, KLLB00 FROM IC_KLDM00 WHERE SYBZ00 <> '0' ORDER BY SYBZ00"));
    // The fixed model is offered on page n only if no counted reader comes after it. With
    // gCardReaderCount 2, page 0 lacks it (2 <= 1 fails) and page 1 has it (2 <= 2).
    for (int n = 0; n < MaxCardReaders; ++n) {
        QComboBox* box = EpCmbBoxKJ[size_t(n)];
        box->clear();
        for (const db::Row& r : models)
            box->addItem(r.str(u"KJMC00").trimmed(), r.str(u"KJDH00").trimmed());
        // With several readers the first one cannot be the KORU-318.
        if (gCardReaderCount <= n + 1)
            box->addItem(Koru, Koru);
        selectCode(box, s.models[size_t(n)]);
        QComboBox* kindBox = EpCmbBoxBRKL[size_t(n)];
        kindBox->clear();
        // Read after selectCode, since the fallback there may have settled on another model than
        // the saved one. The filter below matches the insuranceOnly query of fillPatientKinds.
        const bool koru = codeOf(box) == Koru;
        for (const db::Row& r : kinds)
            if (!koru || r.str(u"KLLB00").trimmed() == u"1")
                kindBox->addItem(r.str(u"KLWBMC").trimmed(), r.str(u"KLDH00").trimmed());
        selectCode(kindBox, s.patientKinds[size_t(n)]);
    }
    EpCmbBoxYBKL->clear();
    EpCmbBoxYGKL->clear();
    for (const db::Row& r : kinds) {
        // Only kinds with KLLB00 '1' go into the insurance box, while the staff box takes them
        // all.
        if (r.str(u"KLLB00").trimmed() == u"1")
            EpCmbBoxYBKL->addItem(r.str(u"KLWBMC").trimmed(), r.str(u"KLDH00").trimmed());
        EpCmbBoxYGKL->addItem(r.str(u"KLWBMC").trimmed(), r.str(u"KLDH00").trimmed());
    }
    selectCode(EpCmbBoxYBKL, s.insuranceKind);
    selectCode(EpCmbBoxYGKL, s.staffKind);
    PageControl1->setCurrentIndex(0);
}

void TfrmICK_DKJXX::RdGroupKJSClick(int count)
{
    // Must be set before FormShow, which reads it for the pages and the model lists. FormShow also
    // resets the boxes from the stored setup, and the count counts from this click on, not from
    // the confirmation.
    gCardReaderCount = count;
    showCount(count);
    FormShow();
}

void TfrmICK_DKJXX::EpCmbBoxKJChange(int reader)
{
    QComboBox* box = EpCmbBoxKJ[size_t(reader)];
    bool koru = codeOf(box) == Koru;
    if (reader != 1 && box->currentIndex() == 0)
        koru = false;
    fillPatientKinds(reader, koru);
}

void TfrmICK_DKJXX::BitBtn3Click()
{
    CardReaderSetup s;
    s.portHeld = COMINOn->isChecked();
    for (int i = 0; i < MaxCardReaders; ++i)
        if (RdGroupKJS[size_t(i)]->isChecked())
            s.count = i + 1;
    for (int n = 0; n < MaxCardReaders; ++n) {
        // The reverse of the mapping in FormShow: button 2 gives port 3, button 4 gives
        // UsbReaderPort. Pages hidden by the count are gathered too.
        for (int p = 0; p < 5; ++p)
            if (RadioGroupKJ[size_t(n)][size_t(p)]->isChecked())
                s.ports[size_t(n)] = p == 4 ? UsbReaderPort : p + 1;
        s.models[size_t(n)] = codeOf(EpCmbBoxKJ[size_t(n)]);
        s.patientKinds[size_t(n)] = codeOf(EpCmbBoxBRKL[size_t(n)]);
    }
    s.staffKind = codeOf(EpCmbBoxYGKL);
    s.insuranceKind = codeOf(EpCmbBoxYBKL);
    // Applying comes first because the save is handed only the folder, not s. If either step
    // throws, close() is not reached and the window stays open with the choices.
    ApplyCardReaderSetup(s);
    SaveCardReaderSettings(workstation::folder());
    close();
}

} // namespace his::interfaces

/*
 * Declares a settings window whose widgets for one reader share an index, from 0 to MaxCardReaders
 * - 1, across several arrays.
 */
#pragma once

#include "interfaces/engine/CardReaderSettings.h"

#include <QWidget>
#include <array>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace his::interfaces {

// "读卡设置": the workstation's card readers, confirmed into the running configuration and Login.INI.
class TfrmICK_DKJXX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmICK_DKJXX(QWidget* parent = nullptr);

    void FormShow();
    // Takes the count as shown, starting at 1, whereas EpCmbBoxKJChange takes an index starting at
    // 0.
    void RdGroupKJSClick(int count);
    void EpCmbBoxKJChange(int reader);
    void BitBtn3Click();

    std::array<QRadioButton*, MaxCardReaders> RdGroupKJS{};
    QRadioButton *COMINOff = nullptr, *COMINOn = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // First index is the reader, second the port button: 0 to 3 for COM1 to COM4, 4 for USB.
    std::array<std::array<QRadioButton*, 5>, MaxCardReaders> RadioGroupKJ{};
    std::array<QComboBox*, MaxCardReaders> EpCmbBoxKJ{}, EpCmbBoxBRKL{};
    QComboBox *EpCmbBoxYBKL = nullptr, *EpCmbBoxYGKL = nullptr;
    QPushButton *BitBtn3 = nullptr, *BitBtn4 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCount(int count);
    void fillPatientKinds(int reader, bool insuranceOnly);
    // Set by the first show event, so FormShow is not run again by later ones.
    bool m_shown = false;
    std::array<QWidget*, MaxCardReaders> m_pages{};
};

} // namespace his::interfaces

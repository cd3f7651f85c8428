/*
 * Declares four settings dialogs that load in their constructors and save from their button
 * handlers. The widget pointers kept as members are the ones read again later; the Qt parent owns
 * the widgets, so the classes need no destructor.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace his::settings {

// "系统参数设置": the operator's own settings, in effect as soon as they are saved.
class TfrmMZSF_SysParams : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_SysParams(QWidget* parent = nullptr);
    void BtnConfirmClick();

private:
    // Adds a group of two exclusive buttons to host and returns the first, which is checked when
    // value is "N".
    QRadioButton* pair(const char* group, const char* preview, const char* direct, const char* previewCaption,
                       const char* directCaption, const QString& value, QWidget* host);
    QComboBox* edInputMethod;
    QComboBox* edInputMethodType;
    QComboBox* edPPFX00;
    QLineEdit* edJLS000;
    QLineEdit* edGHYXTS;
    QCheckBox* ckShowKJ;
    QRadioButton *ckFPPreview, *ckMZGHDPreview, *ckMZYJJPreview, *ckRQDPreview, *ckMZBLPreview, *ckMZJSDPreview;
    // ckDYYJJTK is the second button of its pair, so checked means "Y"; ckDYFP_TK is a first
    // button, where checked means "N".
    QRadioButton *ckDYFP, *ckDYJSD, *RadioButton2, *ckDYYJJTK, *ckDYFP_TK;
    QCheckBox *ckDYYBFP, *ckBLHSC0, *ckPJHSC0, *ckNewFPGS, *ckQYKPXT;
};

// "报表纸张设置": the operator's list paper.
class TfrmZYSF_PageSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_PageSetup(QWidget* parent = nullptr);

private:
    void choosePaper(int index);
    void BtnConfirmClick();
    QComboBox* cmbpage;
    QLineEdit* edWidth;
    QLineEdit* edHeight;
    QRadioButton* ckZX;
    QRadioButton* ckHX;
};

// "套打纸张设置": the invoice's and the registration slip's overprint paper.
class TfrmMZSF_FPPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FPPageSetup(QWidget* parent = nullptr);

private:
    void BtnConfirmClick();
    QLineEdit *edWidth, *edHeight, *edGHDWidth, *edGHDHeigh;
};

// "打印机设置": the operator's printers.
class TfrmZYSF_SetupPrinters : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_SetupPrinters(QWidget* parent = nullptr);

private:
    // True when the save went through; the confirm button closes the dialog only then.
    bool BtnSaveClick();
    QComboBox *cbPrinters, *cbPrinters_GHD, *cbPrinters_FP, *cbPrinters_YB;
    QCheckBox *ckGHD, *ckFP;
    QLabel *lbGHD, *lbFP;
};

} // namespace his::settings

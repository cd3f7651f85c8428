#pragma once

#include "cards/ui/CardIssueParts.h"
#include "platform/ui/Guard.h"
#include "widgets/engine/CommandWindow.h"

#include <QByteArray>
#include <QDate>
#include <QEvent>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace his::cards {

// What one card-issue window is to the desk body: its name, its hint, and which field has the
// focus when it shows.
struct CardIssueBodyPolicy {
    const char* objectName;
    const char* firstField;         // the field focused once the window is up
    bool focusAtOnce = false;       // focused while showing too, not only once it is up
    const char* toolTip = nullptr;
    bool blankReaderErrorShown = false;   // an identity card reader's failure without words still boxed
    // The window's rules in mzjksetfocus.INI: its sections' suffix, and whether the control named
    // must be able to take the focus.
    const char* iniSection = "";
    bool iniOnlyFocusable = false;
};

// Where an identity card's holder goes besides the name and sex.
struct IdCardFields {
    QDateEdit* birth;
    QComboBox* nation;
    QLineEdit* idNo;
    QLineEdit* address;
};

// A kind button of the row on top: its caption and its name.
struct KindButton {
    const char* caption;
    const char* name;
};

// Fields placed as caption and control, `columns` pairs to a row.
class FieldGrid {
public:
    FieldGrid(QWidget* box, int columns);
    QLabel* put(const char* caption, QWidget* field);
    QLabel* put(QLabel* label, QWidget* field);
    void put(std::initializer_list<std::pair<const char*, QWidget*>> fields);
    // A control in the field cell with no caption.
    void putBare(QWidget* field);
    // Starts the next row, or the one after when the current one has fields.
    void newRow();
    QGridLayout* layout() const { return m_grid; }
    int row() const { return m_row; }

private:
    void advance();

    QWidget* m_box;
    QGridLayout* m_grid;
    int m_columns;
    int m_row = 0;
    int m_col = 0;
};

// "门诊病人建卡登记": the body every card-issue window shares. It owns the frame (the name, the
// title, the loading once when first shown or first set up, Escape closing it), the kind row on
// top, the confirm and cancel buttons, the key filter over the fields and the voice display of
// the patient and his deposit; each window builds its fields and rules between.
class CardIssueBody : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    ~CardIssueBody() override;

    // The fields every card-issue window has.
    QLineEdit* edBRXM00 = nullptr;
    QComboBox* edBRXB00 = nullptr;
    QLineEdit *edBRLL00_2 = nullptr, *edBRYY00_2 = nullptr;
    QLineEdit* edBRBLH0 = nullptr;
    QLineEdit* edYJJE00 = nullptr;
    QLineEdit* edYJJPJH = nullptr;
    QPushButton *BtnConfirm = nullptr, *BtnCancel = nullptr;

    // "确定(&Q)": the checks and the save of the window's card issue.
    virtual void BtnConfirmClick() = 0;

protected:
    CardIssueBody(const CardIssueBodyPolicy& policy, QWidget* parent);

    // What the window loads before its first use.
    virtual void FormShow() = 0;
    // The fee class as the voice display speaks it.
    virtual QString feeClassText() const = 0;

    // The day by the database server's clock.
    static QDate serverToday();
    QVBoxLayout* deskLayout() const { return m_layout; }
    // The kind buttons in a row, the first chosen; the row takes further controls.
    QHBoxLayout* addKindRow(std::initializer_list<KindButton> kinds, std::vector<QRadioButton*>& buttons);
    // The age's years and months side by side in one field; the window may add to their row.
    struct AgeEdits {
        QWidget* field;
        QHBoxLayout* row;
        QLabel* years;
        QLabel* months;
    };
    AgeEdits makeAgeEdits(QWidget* box);
    // The bottom bar, opened by the deposit receipt's serial ("0" until a book numbers it).
    QHBoxLayout* addBottomBar();
    // The confirm button (grey until the form is filled) that saves, and the cancel button that closes.
    void makeConfirmButtons();
    // The window's key filter over every edit, list, box and date.
    void watchFields();
    // Loads the window unless it has been already: a set-up call before the showing.
    void loadOnce();
    // The voice display follows the focus: the name left, the deposit entered and left.
    void speakOnFocus(QObject* watched, QEvent::Type type);
    // The captions of what confirming still waits for: the name, sex, record number, fee class
    // and receipt serial left blank.
    QStringList missingBeforeConfirm() const;
    bool readyToConfirm() const { return missingBeforeConfirm().isEmpty(); }
    // Where the window's INI rule moves the focus after a caption's field: true when it names one.
    bool FocusNextFromIni(const QString& caption);
    // Enter in a field by the window's steps: the INI rule for its caption, else the step's next
    // field; false when no step starts at the field.
    bool followEnterStep(std::initializer_list<EnterStep> steps, QWidget* field);
    // The patient's name, sex and fee class on the voice display.
    void speakPatient();
    // The identity card in the reader into the patient's fields, the operator asked first when its
    // name is not the one typed: its photo as JPEG (empty without one), none when nothing was read
    // (the reader's words shown) or the operator disowned the card.
    std::optional<QByteArray> fillFromIdCard(const IdCardFields& fields);

    // A handler run through the guard.
    template <class F>
    auto guarded(F f)
    {
        return [this, f] { ui::guard(this, [&] { f(); }); };
    }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const CardIssueBodyPolicy m_desk;
    QVBoxLayout* m_layout;
    bool m_loaded = false;
};

} // namespace his::cards

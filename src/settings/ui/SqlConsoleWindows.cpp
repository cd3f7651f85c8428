/*
 * Provides a window for typing SQL and a second one that shows the rows it returns. The query
 * button passes the text to SqlConsole; a row result moves into a modal grid window that can print
 * it, and other outcomes become a message. The same input window also rechecks a payment sheet
 * through a stored procedure, registers a report control and reads an insurance card into the text
 * box.
 */
#include "SqlConsoleWindows.h"

#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/CardReading.h"
#include "platform/core/Workstation.h"
#include "platform/db/StoredProc.h"
#include "platform/libs/Library.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"

#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::settings {

namespace {

// Turning autoDefault off matters inside a QDialog, where a push button would otherwise answer
// Enter once it has the focus. Only a button explicitly made default reacts to it.
QPushButton* consoleButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmMZSF_QueryResult::TfrmMZSF_QueryResult(db::ResultSet rows, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_QueryResult"));
    setWindowTitle(caption);
    // The model belongs to the dialog and takes over the rows by move, so the grid does not depend
    // on the caller's result set. Rows are set before the view is attached.
    m_model = new printing::ResultSetModel(this);
    m_model->setRows(std::move(rows));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1);
    auto* buttons = new QHBoxLayout;
    auto* print = consoleButton(this, "BtnPrint", "打印(&P)");
    auto* exit = consoleButton(this, "BtnExit", "退出(&X)");
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Prints what the grid's view provides and adds a footer with the operator's name and today's
// date. The date comes from this workstation's clock, not from the database.
void TfrmMZSF_QueryResult::BtnPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), QStringLiteral("查询结果打印"), QStringLiteral(" "),
                             QStringLiteral("审核人:_________    制表人: ") + session::gOperatorName +
                                 QStringLiteral("   制表时间:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

TfrmMZSF_SqlInput::TfrmMZSF_SqlInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_SqlInput"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("SQL语句 (&T)"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The buddy makes Alt+T in the label move the focus to the SQL text.
    label->setBuddy(Memo1);
    left->addWidget(label);
    left->addWidget(Memo1);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* query = consoleButton(this, "BtnQuery", "查询(&Q)");
    query->setDefault(true);
    auto* exit = consoleButton(this, "BtnExit", "退出(&X)");
    auto* help = consoleButton(this, "BtnHelp", "帮助(&H)");
    help->setEnabled(false);
    auto* load = consoleButton(this, "BtnLoad", "装入(&L)...");
    load->setEnabled(false);
    auto* check = consoleButton(this, "BtnCheck", "缴款数据校验");
    auto* clear = consoleButton(this, "BtnClear", "清除(&C)");
    auto* reg = consoleButton(this, "BtnRegister", "报表控件注册");
    auto* upgrade = consoleButton(this, "BtnUpgrade", "程序版本升级");
    auto* card = consoleButton(this, "BtnCard", "医保卡读卡");
    for (QPushButton* b : {query, exit, help, load, check, clear, reg, upgrade, card})
        right->addWidget(b);
    right->addStretch();
    layout->addLayout(right);
    // Has to exist before the query button can be pressed, because BtnQueryClick uses it without a
    // null check.
    m_console = std::make_unique<SqlConsole>(hisDb(), session::gSystemCode, session::gOperatorId, session::gOperatorName);
    connect(query, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(check, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnCheckClick(); }); });
    connect(clear, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    connect(reg, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnRegisterClick(); }); });
    connect(card, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnCardClick(); }); });
}

// Defined here, where SqlConsole is a complete type, as destroying the unique_ptr requires.
TfrmMZSF_SqlInput::~TfrmMZSF_SqlInput() = default;

// Any outcome other than rows ends in a message; a missing right gets the warning icon, the rest
// the question icon.
void TfrmMZSF_SqlInput::BtnQueryClick()
{
    ConsoleOutcome out = m_console->run(Memo1->toPlainText());
    if (out.kind != ConsoleOutcome::Rows) {
        ui::message(this, out.caption, out.text,
                    out.kind == ConsoleOutcome::NoRight ? Icon::Warning : Icon::Question);
        return;
    }
    // Taken while out is still whole, because the next line moves its rows away.
    const QString caption = out.resultCaption();
    TfrmMZSF_QueryResult result(std::move(out.rows), caption, this);
    ui::runModal(result);
}

void TfrmMZSF_SqlInput::BtnCheckClick()
{
    // No value means the prompt was cancelled and ends quietly, while a confirmed but blank number
    // gets an explanation.
    const std::optional<QString> sheet = ui::input(this, QStringLiteral("输入框"), QStringLiteral("请输入要校验的缴款单号:"));
    if (!sheet)
        return;
    if (sheet->trimmed().isEmpty()) {
        ui::message(this, QStringLiteral("提示"), QStringLiteral("您未输入缴款单号,系统无法进行缴款校验!"), Icon::Question);
        return;
    }
    // Declared outside the block so the texts survive it. The block ends the save scope before a
    // message appears, so it is not held while the operator reads.
    QString userMessage, systemMessage;
    {
        db::SaveScope save(hisDb());
        db::StoredProc proc(hisDb(), QStringLiteral("SP_SF_JKMXB0_UPDATE_ADD"));
        proc.set(QStringLiteral("AS_JKDH00"), sheet->trimmed());
        proc.execProc();
        // An empty user message is the procedure's sign of success. Blanks are trimmed first, so a
        // reply of spaces still commits; any real text leaves the scope without a commit and is
        // shown below.
        userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
        systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
        if (userMessage.isEmpty())
            save.commit();
    }
    if (!userMessage.isEmpty()) {
        ui::ShowMessageForm(QStringLiteral("缴款校验操作失败"), userMessage, systemMessage);
        return;
    }
    ui::message(this, QStringLiteral("提示"), QStringLiteral("恭喜,缴款信息已重新校验,请核对!"), Icon::Question);
}

void TfrmMZSF_SqlInput::BtnRegisterClick()
{
    // The folder is used for the not-found message only, and the separator is added just when it
    // is missing.
    QString folder = workstation::folder();
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    libs::Library control(QStringLiteral("TTF16.ocx"));
    if (!control.present()) {
        ui::message(this, QStringLiteral("注册失败"),
                    QStringLiteral("在路径") + folder + QStringLiteral("中,\n\r未找到要注册文件TTF16.ocx!"), Icon::Question);
        return;
    }
    // Stays false if the library does not load or lacks the entry point, so those cases share the
    // failure message with a negative result. A return of 0 or 1 counts as registered.
    bool registered = false;
    const QString suffix = QFileInfo(QStringLiteral("TTF16.ocx")).suffix().toUpper();
    if (suffix != u"OCX" && suffix != u"DLL") {
        ui::message(this, QStringLiteral("提示"), QStringLiteral("系统注册不成功!"), Icon::Question);
    } else if (control.load()) {
        using Register = qint32 (*)();   // an HRESULT: negative on failure
        if (auto entry = control.entry<Register>("DllRegisterServer"))
            registered = entry() >= 0;
        // Unload only after the call, since the entry point lies inside the library.
        control.unload();
    }
    if (registered)
        ui::message(this, QStringLiteral("恭喜"), QStringLiteral("恭喜,注册成功!"), Icon::Question);
    else
        ui::message(this, QStringLiteral("操作失败"), QStringLiteral("操作失败,请稍候再试!"), Icon::Question);
}

void TfrmMZSF_SqlInput::BtnCardClick()
{
    QString cardNo, innerNo;
    try {
        // A non-zero result ends the read and leaves the text box as it was. innerNo is filled by
        // the call but not used here.
        if (interfaces::cardLibrary().readCard(QStringLiteral("0"), interfaces::gCardReaderPort,
                                               interfaces::gCardReaderType, QString(), cardNo, innerNo) != 0)
            return;
    } catch (const interfaces::CardLibraryError&) {
        return;   // a failed read shows nothing
    }
    // Replaces whatever was typed, and keeps at most 24 characters: a 30-character number loses
    // its last 6.
    Memo1->setPlainText(cardNo.left(24));
}

} // namespace his::settings

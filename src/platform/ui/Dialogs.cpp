/*
 * Puts up message boxes, input boxes and modal dialogs through one process-wide service pointer.
 * The free functions and DialogAsk end in the same service, so replacing it redirects both at
 * once; DialogAsk adds the parent window it was made with. Error messages go to the installed form
 * or, while there is none, through the service as a critical box.
 */
#include "Dialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace his::ui {

namespace {

class QtDialogs : public DialogService {
public:
    Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        struct B { Answer answer; QMessageBox::StandardButton button; QString text; };
        std::vector<B> list;
        const B ok{Answer::Ok, QMessageBox::Ok, QStringLiteral("确定")};
        const B cancel{Answer::Cancel, QMessageBox::Cancel, QStringLiteral("取消")};
        const B yes{Answer::Yes, QMessageBox::Yes, QStringLiteral("是(&Y)")};
        const B no{Answer::No, QMessageBox::No, QStringLiteral("否(&N)")};
        const B retry{Answer::Retry, QMessageBox::Retry, QStringLiteral("重试(&R)")};
        // Each case gives at least one entry, which list.front() at the end relies on; a new
        // Buttons value needs its own case here.
        switch (buttons) {
        case Buttons::Ok: list = {ok}; break;
        case Buttons::OkCancel: list = {ok, cancel}; break;
        case Buttons::YesNo: list = {yes, no}; break;
        case Buttons::YesNoCancel: list = {yes, no, cancel}; break;
        case Buttons::RetryCancel: list = {retry, cancel}; break;
        }
        // An answer the box does not offer, such as Ok with YesNo, matches no button, so no
        // default is set here and the choice is left to Qt.
        for (const B& b : list) {
            QPushButton* button = box.addButton(b.button);
            button->setText(b.text);
            if (b.answer == defaultAnswer)
                box.setDefaultButton(button);
        }
        // The box is at least as wide as its caption, which the title bar would otherwise cut.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            // A caption 200 pixels wide in the box's font asks for 320. The spacer has no height
            // and spans all columns in a new last row, so it widens the box without moving its
            // contents.
            const int captionWidth = box.fontMetrics().horizontalAdvance(caption) + 120;
            grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                          grid->columnCount());
        }
        const auto clicked = QMessageBox::StandardButton(box.exec());
        for (const B& b : list)
            if (b.button == clicked)
                return b.answer;
        // Reached when exec() returns no listed button: a one-button box gives its only answer, a
        // box with a choice gives Cancel, even for YesNo, which has no such button.
        return list.size() > 1 ? Answer::Cancel : list.front().answer;
    }

    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& initial, bool password) override
    {
        // getText returns an empty string on cancel too, so only ok tells that from an empty text
        // the operator confirmed.
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, prompt,
                                                   password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    int runModal(QDialog& dialog) override { return dialog.exec(); }
};

QtDialogs g_qtDialogs;
// Never null, as setDialogService puts the Qt service back for nullptr; callers use it unchecked.
DialogService* g_service = &g_qtDialogs;

} // namespace

DialogService& dialogs() { return *g_service; }
// Only the pointer is kept, so the service must live until another one replaces it.
void setDialogService(DialogService* service) { g_service = service ? service : &g_qtDialogs; }

Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon, Buttons buttons,
               Answer defaultAnswer)
{
    return g_service->message(parent, caption, text, icon, buttons, defaultAnswer);
}

std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial,
                             bool password)
{
    return g_service->input(parent, caption, prompt, initial, password);
}

int runModal(QDialog& dialog)
{
    return g_service->runModal(dialog);
}

namespace {
MessageForm& messageForm()
{
    static MessageForm form;
    return form;
}
}

void setMessageForm(MessageForm form)
{
    messageForm() = std::move(form);
}

int ShowMessageForm(const QString& caption, const QString& message, const QString& detail, bool showDetails)
{
    if (messageForm())
        return messageForm()(caption, message, detail, showDetails);
    // The detail is dropped here and the result is always 0. The ui:: is needed because the
    // parameter message hides the function.
    ui::message(nullptr, caption, message, Icon::Critical);
    return 0;
}

Answer DialogAsk::message(const QString& caption, const QString& text, Icon icon, Buttons buttons,
                          Answer defaultAnswer)
{
    return ui::message(m_parent, caption, text, icon, buttons, defaultAnswer);
}

std::optional<QString> DialogAsk::input(const QString& caption, const QString& prompt, const QString& initial,
                                        bool password)
{
    return ui::input(m_parent, caption, prompt, initial, password);
}

} // namespace his::ui

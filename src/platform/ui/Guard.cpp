/*
 * Runs handlers inside a catch, logs what they throw and passes it to one replaceable presenter,
 * which by default shows a critical message box.
 */
#include "Guard.h"

#include "Dialogs.h"
#include "platform/core/Log.h"
#include "platform/db/DbError.h"

namespace his::ui {

namespace {

void defaultPresenter(QWidget* context, const std::exception& error)
{
    QString text;
    // A database error is shown by its own text(), any other by what() read as UTF-8.
    if (const auto* db = dynamic_cast<const db::DbError*>(&error))
        text = db->text();
    else
        text = QString::fromUtf8(error.what());
    message(context, QStringLiteral("错误"), text, Icon::Critical);
}

ErrorPresenter& presenter()
{
    static ErrorPresenter p = defaultPresenter;
    return p;
}

} // namespace

void setErrorPresenter(ErrorPresenter p)
{
    // An empty function brings the default back, since calling an empty std::function would itself
    // throw.
    presenter() = p ? std::move(p) : ErrorPresenter(defaultPresenter);
}

void presentError(QWidget* context, const std::exception& error)
{
    presenter()(context, error);
}

bool guard(QWidget* context, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "handler failed:" << e.what();
        try {
            presentError(context, e);
        } catch (const std::exception& inner) {
            qCCritical(lcApp) << "showing an error failed:" << inner.what();
        }
    } catch (...) {
        qCCritical(lcApp) << "handler failed with an unknown exception";
        // The presenter takes a std::exception, so a thrown value of another type is replaced by
        // this one.
        const std::runtime_error unknown("未知错误");
        try {
            presentError(context, unknown);
        } catch (...) {
        }
    }
    return false;
}

} // namespace his::ui

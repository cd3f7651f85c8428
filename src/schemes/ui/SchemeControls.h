#pragma once

#include <QDateEdit>
#include <QPushButton>
#include <QString>

// Small control makers the scheme windows share.
namespace his::schemes {

// A named button that Enter does not press unless it has the focus.
inline QPushButton* schemeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A named drop-down date picker in the long date form.
inline QDateEdit* schemeDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace his::schemes

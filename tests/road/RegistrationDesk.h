#pragma once

#include "Road.h"

#include "platform/libs/Library.h"

#include <QFile>
#include <QLineEdit>

namespace his::test {

// The registration desk's roads: visit cards are swiped through the card library's stand-in, and
// F2 opens the registration window.
class RegistrationDeskRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        QFile::remove(libs::libraryPath(QStringLiteral("ICK_DLL.dll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), libs::libraryPath(QStringLiteral("ICK_DLL.dll"))));
    }
    // A plain edit's text by its name, empty when the window has none.
    static QString text(QWidget* w, const char* name)
    {
        auto* e = child<QLineEdit>(w, name);
        return e ? e->text() : QString();
    }
    QWidget* openWithF2()
    {
        mainWindow()->activateWindow();
        press(Qt::Key_F2);
        settle();
        QWidget* w = activeChild();
        if (!w || w->objectName() != QLatin1String("frmMZSF_BRGH00"))
            ADD_FAILURE() << "F2 opened " << (w ? w->objectName().toStdString() : std::string("nothing"));
        return w;
    }
};

} // namespace his::test

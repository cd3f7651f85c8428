// Each piece of money state has one owner: the patient account (SF_BRZHXX) is written only by
// its mapper, the number books (BM_PJLYQK) only by the book routine, and the hand-in sheets with
// their items, report lines and confirmations only by the hand-in mapper. The demo seeders only fill a fresh demo database.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList filesMatching(const QRegularExpression& write)
{
    const QString root = QStringLiteral(HIS_SOURCE_DIR "/src");
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative.startsWith(u"demo/"))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (write.match(QString::fromUtf8(f.readAll())).hasMatch())
            found << relative;
    }
    found.sort();
    return found;
}

TEST(Owners, OnlyTheAccountsMapperWritesTheAccount)
{
    const QRegularExpression write(QStringLiteral(R"(\b(INSERT\s+INTO|UPDATE|DELETE\s+FROM)\s+SF_BRZHXX\b)"),
                                   QRegularExpression::CaseInsensitiveOption);
    EXPECT_EQ(filesMatching(write), QStringList{QStringLiteral("server/tables/Accounts.cpp")});
}

TEST(Owners, OnlyTheBookRoutineWritesABook)
{
    const QRegularExpression write(QStringLiteral(R"(\b(INSERT\s+INTO|UPDATE|DELETE\s+FROM)\s+BM_PJLYQK\b)"),
                                   QRegularExpression::CaseInsensitiveOption);
    EXPECT_EQ(filesMatching(write), QStringList{QStringLiteral("server/tables/ReceiptBooks.cpp")});
}

TEST(Owners, OnlyTheHandInMapperWritesTheSheets)
{
    for (const char* table : {"BM_JKB000", "BM_JKKJMX", "BM_JKMXB0", "BM_JKQR00"}) {
        const QRegularExpression write(QStringLiteral(R"(\b(INSERT\s+INTO|UPDATE|DELETE\s+FROM)\s+%1\b)").arg(QLatin1String(table)),
                                       QRegularExpression::CaseInsensitiveOption);
        EXPECT_EQ(filesMatching(write).join(u' ').toStdString(), "server/tables/HandIns.cpp") << table;
    }
}

TEST(Owners, TheOrderWindowsOpenNoSaveOfTheirOwn)
{
    const QRegularExpression save(QStringLiteral(R"(\bSaveScope\b)"));
    QStringList windows;
    for (const QString& file : filesMatching(save))
        for (const char* name : {"TfrmYJ_xmwh", "TfrmYJ_xmsq", "OrderLineEditor", "OrderWindowShared", "ImportDialogs"})
            if (file.startsWith(u"charge/ui/") && file.contains(QLatin1String(name)))
                windows << file;
    EXPECT_TRUE(windows.isEmpty()) << windows.join(u' ').toStdString();
}

} // namespace

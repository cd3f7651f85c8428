#include "Procedures.h"

#include "common/engine/Pinyin.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace his::server {

namespace {


// Character to its full wubi code, from the table built out of the wubi dictionary.
const QHash<char32_t, QString>& wubiCodes()
{
    static const QHash<char32_t, QString> codes = [] {
        QHash<char32_t, QString> out;
        QFile file(S(":/wubi/wubi.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        QString line;
        while (in.readLineInto(&line)) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            const QList<uint> chars = line.left(tab).toUcs4();
            if (tab <= 0 || chars.size() != 1)
                continue;
            const QString code = line.mid(tab + 1).trimmed();
            QString& kept = out[char32_t(chars.first())];
            if (code.size() > kept.size())
                kept = code;
        }
        return out;
    }();
    return codes;
}

// The first letter of each character's wubi code; letters and digits stand for themselves.
QString wubiInitials(const QString& text)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        const auto found = wubiCodes().constFind(char32_t(c));
        if (found != wubiCodes().cend() && !found->isEmpty())
            out += found->at(0).toUpper();
        else if (c < 128 && QChar(c).isLetterOrNumber())
            out += QChar(c).toUpper();
    }
    return out;
}

// SP_YK_GETPYWB: the pinyin initials and the wubi code of a Chinese name, as search codes.
void searchCodes(db::ProcCall& call)
{
    const QString name = call.str(S("P_HZ")).trimmed();
    call.out(S("P_PY"), common::GetPinyinInitials(name).toUpper());
    call.out(S("P_WB"), wubiInitials(name));
}

} // namespace

void registerSearchCodeProcedures(Registry& r)
{
    r.procedure({S("SP_YK_GETPYWB"),
                 {{S("P_HZ"), db::ParamDir::In, {}}, {S("P_PY"), db::ParamDir::Out, {}}, {S("P_WB"), db::ParamDir::Out, {}}},
                 searchCodes,
                 db::ProcAccess::Reads});
}

} // namespace his::server

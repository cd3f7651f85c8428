/*
 * Passes a card holder's data to an external client library as GBK texts and records on the card
 * whether the service took it. Each CallSmk function packs its arguments and hands withEntry a
 * lambda, which runs only once the library is loaded and the entry found. SubmitCitizenInfo sits
 * on top: it reads the holder's row, chooses one of two calls by mode, then writes the mark. A
 * missing library comes back as an uncalled answer, while an unusable one throws CitizenCardError.
 */
#include "CitizenCards.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCitizenCard, "his.interfaces.citizencard")

namespace his::interfaces {

namespace {


using ShortString = std::array<unsigned char, 256>;

// Byte 0 carries the length and the text starts at byte 1, so "AB" becomes 2, 'A', 'B' and zeros.
// The cut at 255 counts GBK bytes, not characters, because the length must fit in one byte.
ShortString shortString(const QString& text)
{
    ShortString s{};
    QByteArray bytes = text::toGbk(text).left(255);
    s[0] = static_cast<unsigned char>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), s.begin() + 1);
    return s;
}

// Takes exactly the number of bytes that byte 0 states; whatever follows them in the buffer is
// ignored.
QString fromShortString(const ShortString& s) { return text::fromGbk(QByteArray(reinterpret_cast<const char*>(s.data() + 1), s[0])); }

// QByteArray keeps a zero after its data, so constData() can go to the library while the array
// itself is alive.
QByteArray zeroTerminated(const QString& text) { return text::toGbk(text); }

// Calls `call` with the entry of the library loaded for this one call; an answer not called when
// the file is missing.
template <class F, class Call>
CitizenAnswer withEntry(const char* name, Call call)
{
    libs::Library lib(QString::fromLatin1(CitizenCardLibraryName));
    if (!lib.present()) {
        qCWarning(lcCitizenCard) << "citizen-card library missing; nothing sent by" << name;
        return {};
    }
    if (!lib.load())
        throw CitizenCardError(S(CitizenCardLoadFailedText).toStdString());
    F f = lib.entry<F>(name);
    if (!f)
        throw CitizenCardError(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), lib.errorString()).toStdString());
    CitizenAnswer answer;
    // Set only once the entry has been found, so refused() can tell an answer from a library that
    // was not there.
    answer.called = true;
    answer.text = call(f).trimmed();
    return answer;
}

using HolderFn = void (*)(const unsigned char* const*, unsigned char*);

// Both holder entries share one signature: an array of 13 text pointers and an answer buffer.
CitizenAnswer holderCall(const char* entry, const CitizenHolder& holder)
{
    return withEntry<HolderFn>(entry, [&](HolderFn f) {
        std::array<ShortString, 13> texts;
        // These point into texts, so both arrays must stay in scope until f has returned.
        std::array<const unsigned char*, 13> pointers;
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = shortString(holder[i]);
            pointers[i] = texts[i].data();
        }
        // Zeroed first, so an entry that writes nothing reads back as an empty text.
        ShortString answer{};
        f(pointers.data(), answer.data());
        return fromShortString(answer);
    });
}

} // namespace

CitizenAnswer CallSmkPWebRegister(const CitizenHolder& holder) { return holderCall("pWebRegister", holder); }

CitizenAnswer CallSmkPWebChangeBrxx(const CitizenHolder& holder) { return holderCall("PWebChangeBrxx", holder); }

CitizenAnswer CallSmkPWebChangeSSID(const QString& first, const QString& second)
{
    using Fn = void (*)(const char*, const char*, unsigned char*);
    return withEntry<Fn>("PWebChangeSSID", [&](Fn f) {
        // Named locals keep the converted bytes alive during the call; this entry takes plain
        // zero-terminated texts, unlike the holder entries.
        const QByteArray a = zeroTerminated(first), b = zeroTerminated(second);
        ShortString answer{};
        f(a.constData(), b.constData(), answer.data());
        return fromShortString(answer);
    });
}

CitizenAnswer CallSmkPWebBuildTSID(const QString& issuerCode)
{
    using Fn = void (*)(const char*, unsigned char*);
    return withEntry<Fn>("PWebBuildTSID", [&](Fn f) {
        const QByteArray code = zeroTerminated(issuerCode);
        ShortString answer{};
        f(code.constData(), answer.data());
        return fromShortString(answer);
    });
}

CitizenAnswer CallSmkPWebGetFullBrxx(const QString& cardId, QStringList& fields)
{
    using Fn = void (*)(const unsigned char*, unsigned char* const*, unsigned char*);
    // Cleared before the library is tried, so a missing library or an exception leaves the list
    // empty. A completed call leaves fifteen entries, blank ones included.
    fields.clear();
    return withEntry<Fn>("PWebGetFullBrxx", [&](Fn f) {
        const ShortString id = shortString(cardId);
        std::array<ShortString, 15> out{};
        std::array<unsigned char*, 15> pointers;
        for (size_t i = 0; i < out.size(); ++i)
            pointers[i] = out[i].data();
        ShortString answer{};
        f(id.data(), pointers.data(), answer.data());
        for (const ShortString& s : out)
            fields << fromShortString(s);
        return fromShortString(answer);
    });
}

bool SubmitCitizenInfo(Ask& ask, db::Connection& db, const QString& cardNo, int mode)
{
    // Any other mode counts as nothing to send: no query, no call and no mark.
    if (mode != 0 && mode != 1)
        return true;
    try {
        const db::ResultSet rows = db.query(
            S("SELECT SMICKH, BRXM00, SMBRXB, SMCSRQ, SMMZDM, BRZJBH, SMGJ00, SMJTDZ, BRYB00, BRDH00, SMBRZY, EMAIL0, BZ0000 "
              "FROM VW_IC_SMBTDJ WHERE ICKH00 = :kh"),
            {{S("kh"), cardNo.trimmed()}});
        if (rows.empty())
            return true;
        const db::Row& r = rows.first();
        CitizenHolder holder;
        // The order must match CitizenHolder, since the values are passed by position and
        // holder[1] is used as the name below.
        const char* columns[] = {"SMICKH", "BRXM00", "SMBRXB", "SMCSRQ", "SMMZDM", "BRZJBH", "SMGJ00",
                                 "SMJTDZ", "BRYB00", "BRDH00", "SMBRZY", "EMAIL0", "BZ0000"};
        for (size_t i = 0; i < holder.size(); ++i) {
            const QString v = r.str(QString::fromLatin1(columns[i]));
            // Positions 2 and 3, SMBRXB and SMCSRQ, go out exactly as the view gives them; the
            // others are trimmed.
            holder[i] = (i == 2 || i == 3) ? v : v.trimmed();
        }
        const CitizenAnswer answer = mode == 0 ? CallSmkPWebRegister(holder) : CallSmkPWebChangeBrxx(holder);
        const bool accepted = !answer.refused();
        if (!accepted) {
            QString text = answer.called ? answer.text : S("没有找到市民卡服务库SMK_DLL.dll,市民信息未上传!");
            if (mode == 1)
                text += S("(病人姓名:") + holder[1] + S(";就诊卡号：") + cardNo.trimmed() + S(");");
            ask.tell(S("警告"), text, Icon::Warning);
        }
        const QString mark = mode == 0 ? (accepted ? S("1") : S("0")) : (accepted ? S("4") : S("3"));
        // Reached after a refusal too, so the card keeps a record of the failed attempt.
        db::SaveScope save(db);
        save.exec(S("UPDATE IC_YHXX00 SET SCBZ00 = :bz WHERE ICKH00 = :kh"), {{S("bz"), mark}, {S("kh"), cardNo.trimmed()}});
        save.commit();
        return accepted;
    } catch (const std::exception& e) {
        // Covers the query, the library and the save alike, so false does not prove that the
        // service received nothing.
        ask.tell(S("提交市民信息失败！"), QString::fromUtf8(e.what()), Icon::Critical);
        return false;
    }
}

} // namespace his::interfaces

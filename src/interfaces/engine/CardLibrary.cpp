/*
 * Calls the entries of ICK_DLL through typed function pointers, with texts converted to GBK on the
 * way in and to QString on the way out. Card reading, error texts and the version share one
 * library kept loaded in the implementation object; the other calls each load their own and drop
 * it on return. Routines reach all of this through cardLibrary(), which gives the installed
 * library or else the one real instance. Texts that come back may live in the library's memory, so
 * they are copied before the library can go.
 */
#include "CardLibrary.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <memory>

namespace his::interfaces {

namespace {

// The entries as the library exports them: texts zero-terminated in GBK; outputs point at the
// library's own buffers.
using IckDkhFn = unsigned char (*)(const char* mode, int port, const char* model, const char* kind, char** cardNo,
                                   char** innerNo);
using IckErrorStringFn = void (*)(char** text, int code, const char* model, const char* kind);
using IckVersionFn = void (*)(char** text);
using SbkGetInfoFn = int (*)(const char* hospitalId, int function, char** info, int* balance);
using SbkPurchaseFn = int (*)(const char* hospitalId, int amountFen, const char* time, char** upload, int* counter,
                              int* balanceAfter, int* unused, char** account, char** idNo, char** socialNo, char** extra);

using YktFn = int (*)();
using HsxkFn = int (*)(const char* mode, int port, const char* model, const char* kind, const char* newNo,
                       const char* innerNo);

// Not owned: an installed library must stay alive until another one or nullptr is installed.
CardLibrary* g_library = nullptr;

// A null output becomes an empty text. The bytes are copied up to the terminating zero, so the
// result outlives the library's buffer.
QString fromLibrary(const char* text)
{
    return text ? his::text::fromGbk(QByteArray(text)) : QString();
}

} // namespace

struct IckDllLibrary::Impl {
    std::unique_ptr<libs::Library> lib;
};

IckDllLibrary::IckDllLibrary() : d(new Impl) {}

IckDllLibrary::~IckDllLibrary()
{
    delete d;
}

// F must match the exported signature exactly, as nothing checks the cast. The pointer holds only
// while the kept library stays loaded, so callers fetch it for each call and do not keep it across
// release().
template <class F>
F IckDllLibrary::entry(const char* name)
{
    // The workstation folder may change between tests: look again until loaded.
    if (!d->lib || !d->lib->isLoaded()) {
        // A failed load leaves an object here that is not loaded; the test above replaces it at
        // the next call.
        d->lib = std::make_unique<libs::Library>(QString::fromLatin1(CardLibraryName));
        if (!d->lib->load())
            throw CardLibraryError(CardLibraryLoadFailedText);
    }
    F f = d->lib->template entry<F>(name);
    if (!f)
        throw CardLibraryError(QStringLiteral("%1: %2").arg(QString::fromLatin1(CardLibraryName), QString::fromLatin1(name)).toStdString());
    return f;
}

int IckDllLibrary::readCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                            QString& cardNo, QString& innerNo)
{
    const auto dkh = entry<IckDkhFn>("ICK_DKH");
    // Named arrays, because the pointers handed to the library must stay valid for the whole call.
    const QByteArray m = his::text::toGbk(mode), r = his::text::toGbk(readerModel), k = his::text::toGbk(cardKind);
    // The buffers go in preset; a library that leaves a pointer alone leaves the preset text.
    QByteArray cardBuffer = his::text::toGbk(cardNo), innerBuffer = his::text::toGbk(innerNo);
    // The library may write into the preset bytes or point these at its own text; reading back
    // through the same pointers covers both. The room for writing in place is the length the
    // caller preset, 140 characters from ReadIcCard.
    char* card = cardBuffer.data();
    char* inner = innerBuffer.data();
    const int code = dkh(m.constData(), port, r.constData(), k.constData(), &card, &inner);
    // Both texts are replaced whatever the code is, so a caller must look at the code before it
    // uses them.
    cardNo = fromLibrary(card);
    innerNo = fromLibrary(inner);
    return code;
}

QString IckDllLibrary::errorString(int code, const QString& readerModel, const QString& cardKind)
{
    const auto fn = entry<IckErrorStringFn>("ICK_ErrorString");
    const QByteArray r = his::text::toGbk(readerModel), k = his::text::toGbk(cardKind);
    char* text = nullptr;
    fn(&text, code, r.constData(), k.constData());
    return fromLibrary(text);
}

int IckDllLibrary::cardInfo(const QString& hospitalId, int function, QString& info, int& balanceFen)
{
    // Loaded for the call and released after it: a library put in the folder later is found, and a
    // missing file or entry is an answer (-1), not an error.
    libs::Library lib(QString::fromLatin1(CardLibraryName));
    // Asked before loading, to keep an absent file (-1) apart from a file that is there but fails
    // to load (an exception).
    if (!lib.present())
        return -1;
    if (!lib.load())
        throw CardLibraryError(CardLibraryLoadFailedText);
    const auto fn = lib.entry<SbkGetInfoFn>("SBK_YKT_ICGETINFO");
    if (!fn)
        return -1;
    const QByteArray h = his::text::toGbk(hospitalId);
    QByteArray buffer = his::text::toGbk(info);
    char* text = buffer.data();
    // Starts from the caller's value, which therefore survives a library that does not set the
    // balance.
    int fen = balanceFen;
    const int code = fn(h.constData(), function, &text, &fen);
    // Copied before the library goes: the text lives in its buffer.
    info = fromLibrary(text);
    balanceFen = fen;
    return code;
}

// The answer of a library without its own payment: -1, with the purchase record left untouched.
int CardLibrary::purchase(const QString&, int, const QString&, WalletPurchase&)
{
    return -1;
}

int IckDllLibrary::purchase(const QString& hospitalId, int amountFen, const QString& time, WalletPurchase& out)
{
    libs::Library lib(QString::fromLatin1(CardLibraryName));
    if (!lib.present())
        return -1;
    if (!lib.load())
        throw CardLibraryError(CardLibraryLoadFailedText);
    const auto fn = lib.entry<SbkPurchaseFn>("SBK_YKT_ICPURCHASE");
    if (!fn)
        throw CardLibraryError(QStringLiteral("%1: SBK_YKT_ICPURCHASE").arg(QString::fromLatin1(CardLibraryName)).toStdString());
    const QByteArray h = his::text::toGbk(hospitalId), t = time.toLatin1();
    // The outputs start as null, so one the library does not set ends as an empty text or 0 in the
    // record. The record is filled on a failure code too.
    char* upload = nullptr;
    char* account = nullptr;
    char* idNo = nullptr;
    char* socialNo = nullptr;
    char* extra = nullptr;
    int counter = 0, after = 0, unused = 0;
    const int code = fn(h.constData(), amountFen, t.constData(), &upload, &counter, &after, &unused, &account, &idNo,
                        &socialNo, &extra);
    // Copied before the library goes: the texts live in its buffers.
    out = WalletPurchase{fromLibrary(upload), counter, after, fromLibrary(account), fromLibrary(idNo),
                         fromLibrary(socialNo), fromLibrary(extra)};
    return code;
}

int CardLibrary::oneCardService()
{
    return -1;
}

int CardLibrary::rewriteCard(const QString&, int, const QString&, const QString&, const QString&, const QString&)
{
    return -1;
}

int IckDllLibrary::oneCardService()
{
    libs::Library lib(QString::fromLatin1(CardLibraryName));
    if (!lib.present())
        return -1;
    if (!lib.load())
        throw CardLibraryError("不能加载ick_dll.dll，请拷贝该文件到应用程序目录下！");
    const auto fn = lib.entry<YktFn>("ICK_YKT_JK_UZ");
    if (!fn)
        throw CardLibraryError(QStringLiteral("%1: ICK_YKT_JK_UZ").arg(QString::fromLatin1(CardLibraryName)).toStdString());
    // The local library object is destroyed only after the call has given its result, so the code
    // stays mapped while it runs.
    return fn();
}

int IckDllLibrary::rewriteCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                               const QString& newCardNo, const QString& innerNo)
{
    libs::Library lib(QString::fromLatin1(CardLibraryName));
    if (!lib.present())
        return -1;
    if (!lib.load())
        throw CardLibraryError(CardLibraryLoadFailedText);
    const auto fn = lib.entry<HsxkFn>("ICK_HSXK");
    if (!fn)
        throw CardLibraryError(QStringLiteral("%1: ICK_HSXK").arg(QString::fromLatin1(CardLibraryName)).toStdString());
    const QByteArray m = his::text::toGbk(mode), r = his::text::toGbk(readerModel), k = his::text::toGbk(cardKind),
                     n = his::text::toGbk(newCardNo), i = his::text::toGbk(innerNo);
    return fn(m.constData(), port, r.constData(), k.constData(), n.constData(), i.constData());
}

QString IckDllLibrary::version()
{
    const auto fn = entry<IckVersionFn>("ICK_DLL_BBH");
    char* text = nullptr;
    fn(&text);
    return fromLibrary(text);
}

// Function pointers fetched earlier through entry() are dead after this. The next entry() loads
// the library again.
void IckDllLibrary::release()
{
    d->lib.reset();
}

namespace {

// Built on the first call and kept to the end of the process. Building it loads nothing; the file
// is touched only when an entry is asked for.
IckDllLibrary& realCardLibrary()
{
    static IckDllLibrary real;
    return real;
}

} // namespace

CardLibrary& cardLibrary()
{
    return g_library ? *g_library : realCardLibrary();
}

// Acts on the real library even while another one is installed; the installed one is not touched.
void releaseCardLibrary()
{
    realCardLibrary().release();
}

void setCardLibrary(CardLibrary* library)
{
    g_library = library;
}

} // namespace his::interfaces

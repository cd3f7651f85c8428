/*
 * Reads a resident identity card through termb.dll, loading the library and binding its entries
 * afresh for each call. The three public routines share one opening step and go further in turn:
 * the first only proves that the library binds, the second also opens and closes the configured
 * port, and the third reads the card. Within a read the port must be open before the card is
 * authenticated and its content read, and the single texts are fetched only after that succeeded.
 * Failures to load are logged; the caller sees false or an error text.
 */
#include "IdentityCards.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "session/LoginIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <vector>

Q_LOGGING_CATEGORY(lcIdCard, "his.interfaces.idcard")

namespace his::interfaces {


namespace {

using IntFn = int (*)(int);
using VoidFn = int (*)();
using PathFn = int (*)(const char*);
using TextFn = int (*)(char*, int);

constexpr int TextBuffer = 100;
constexpr int PhotoBuffer = 102400;

// The entries of one read, bound together so a library without one of them is not used at all.
struct Termb {
    // The pointers are valid only while the library that bound them stays loaded, so each routine
    // keeps its Library beside the Termb.
    IntFn InitComm = nullptr;
    VoidFn CloseComm = nullptr;
    VoidFn Authenticate = nullptr;
    IntFn Read_Content = nullptr;
    TextFn GetPeopleName = nullptr, GetPeopleSex = nullptr, GetPeopleNation = nullptr, GetPeopleAddress = nullptr,
           GetPeopleBirthday = nullptr, GetPeopleIDCode = nullptr, GetDepartment = nullptr, GetStartDate = nullptr,
           GetEndDate = nullptr, GetReserve = nullptr, GetPhotoBMP = nullptr;
    PathFn SetBaseData = nullptr, SetPhotoData = nullptr;

    // Looks up every entry first and then tests them together; after false some pointers may be
    // null and none may be called.
    bool bind(libs::Library& lib)
    {
        InitComm = lib.entry<IntFn>("InitComm");
        CloseComm = lib.entry<VoidFn>("CloseComm");
        Authenticate = lib.entry<VoidFn>("Authenticate");
        Read_Content = lib.entry<IntFn>("Read_Content");
        GetPeopleName = lib.entry<TextFn>("GetPeopleName");
        GetPeopleSex = lib.entry<TextFn>("GetPeopleSex");
        GetPeopleNation = lib.entry<TextFn>("GetPeopleNation");
        GetPeopleAddress = lib.entry<TextFn>("GetPeopleAddress");
        GetPeopleBirthday = lib.entry<TextFn>("GetPeopleBirthday");
        GetPeopleIDCode = lib.entry<TextFn>("GetPeopleIDCode");
        GetDepartment = lib.entry<TextFn>("GetDepartment");
        GetStartDate = lib.entry<TextFn>("GetStartDate");
        GetEndDate = lib.entry<TextFn>("GetEndDate");
        GetReserve = lib.entry<TextFn>("GetReserve");
        GetPhotoBMP = lib.entry<TextFn>("GetPhotoBMP");
        SetBaseData = lib.entry<PathFn>("SetBaseData");
        SetPhotoData = lib.entry<PathFn>("SetPhotoData");
        // The casts to a plain pointer let entries of four different signatures share one null
        // test. An entry added to the struct has to be added here too, or its absence would go
        // unnoticed until the call.
        for (const void* f : {(const void*)InitComm, (const void*)CloseComm, (const void*)Authenticate, (const void*)Read_Content,
                              (const void*)GetPeopleName, (const void*)GetPeopleSex, (const void*)GetPeopleNation,
                              (const void*)GetPeopleAddress, (const void*)GetPeopleBirthday, (const void*)GetPeopleIDCode,
                              (const void*)GetDepartment, (const void*)GetStartDate, (const void*)GetEndDate,
                              (const void*)GetReserve, (const void*)GetPhotoBMP, (const void*)SetBaseData,
                              (const void*)SetPhotoData})
            if (!f)
                return false;
        return true;
    }
};

// On true the library is loaded and every pointer in `t` is set; on false nothing in `t` may be
// used.
bool openLibrary(libs::Library& lib, Termb& t)
{
    if (!lib.load()) {
        qCWarning(lcIdCard) << "identity-card reader library:" << lib.errorString();
        return false;
    }
    if (!t.bind(lib)) {
        qCWarning(lcIdCard) << "identity-card reader library lacks an entry";
        lib.unload();
        return false;
    }
    return true;
}

// The buffer has one byte more than the library is told of, so a text filling all 100 bytes still
// ends in a zero. The entry's result code is not looked at: a field the library leaves untouched
// comes back empty. The bytes are GBK and are converted before trimming.
QString fetch(TextFn f)
{
    std::vector<char> buffer(TextBuffer + 1, '\0');
    f(buffer.data(), TextBuffer);
    return text::fromGbk(QByteArray(buffer.data())).trimmed();
}

} // namespace

bool LoadIdCardReaderDll()
{
    libs::Library lib(QString::fromLatin1(IdCardReaderLibraryName));
    Termb t;
    return openLibrary(lib, t);
}

bool CheckIdCardReader()
{
    // The setting is tested first, so a workstation without a reader never loads the library and
    // logs no warning.
    if (session::gUseIdCardReader != u"Y")
        return false;
    libs::Library lib(QString::fromLatin1(IdCardReaderLibraryName));
    Termb t;
    if (!openLibrary(lib, t))
        return false;
    // Only a port that opened, result 1, is closed again below.
    if (t.InitComm(session::gIdCardReaderPort) != 1)
        return false;
    t.CloseComm();
    return true;
}

IdCardRead ReadIdCard(int port)
{
    libs::Library lib(QString::fromLatin1(IdCardReaderLibraryName));
    Termb t;
    // The order of the two tests matters: InitComm may be null when opening the library failed.
    // Both failures give the same text.
    if (!openLibrary(lib, t) || t.InitComm(port) != 1)
        return {{}, QStringLiteral("窜口打开失败")};
    t.Authenticate();
    // The result of Authenticate is not tested; this call decides whether the card was read. The
    // port is open by now, so the failure path has to close it.
    if (t.Read_Content(1) != 1) {
        t.CloseComm();
        return {{}, QStringLiteral("读取失败，请检查卡片是否正确放置")};
    }
    // The reader's scratch files hold the holder's data: a folder of this read, removed after it.
    QTemporaryDir scratch;
    // Without a temporary folder the two paths are simply not set and the read goes on. Each
    // encoded path is a temporary that lives until its call returns.
    if (scratch.isValid()) {
        t.SetBaseData(QFile::encodeName(scratch.filePath(QStringLiteral("WZ.txt"))).constData());
        t.SetPhotoData(QFile::encodeName(scratch.filePath(QStringLiteral("XP.wlt"))).constData());
    }
    // Pending window events are handled here while the port is still open.
    QCoreApplication::processEvents();
    // `error` stays empty from here on, which is what marks the read as successful, even if single
    // fields turn out blank.
    IdCardRead result;
    TIcdInfo& read = result.holder;
    read.name = fetch(t.GetPeopleName);
    read.sex = fetch(t.GetPeopleSex);
    read.nation = fetch(t.GetPeopleNation);
    read.address = fetch(t.GetPeopleAddress);
    read.birthDate = fetch(t.GetPeopleBirthday);
    read.idNo = fetch(t.GetPeopleIDCode);
    read.department = fetch(t.GetDepartment);
    read.validFrom = fetch(t.GetStartDate);
    read.validTo = fetch(t.GetEndDate);
    read.reserve = fetch(t.GetReserve);
    std::vector<char> photo(PhotoBuffer, '\0');
    const int size = t.GetPhotoBMP(photo.data(), PhotoBuffer);
    // The photo is binary and may contain zeros, so it is copied by the returned size, not up to a
    // terminator. A size of 0, a negative one or one above 102400 leaves the photo empty without
    // failing the read.
    if (size > 0 && size <= PhotoBuffer)
        read.photo = QByteArray(photo.data(), size);
    t.CloseComm();
    return result;
}

} // namespace his::interfaces

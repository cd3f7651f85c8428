#pragma once

#include <QString>
#include <stdexcept>

// The program's side of the card library ICK_DLL: every card routine reaches the reader through
// this one interface, so tests put an in-process fake behind it.
namespace his::interfaces {

// A library that cannot be used: file missing, not loadable, or without the entry.
class CardLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What SBK_YKT_ICPURCHASE returns besides its code.
struct WalletPurchase {
    QString JYSCXX;          // upload information
    int JYJSQ0 = 0;          // the wallet's transaction counter
    int JYHYE0 = 0;          // balance after the payment, fen
    QString DZQBZH;          // wallet account
    QString ZJHM00;          // identity-document number
    QString SBKH00;          // social-security card number
    QString JYFJY0;          // additional data; characters 31-42 are the terminal number
};

class CardLibrary {
public:
    virtual ~CardLibrary() = default;
    // ICK_DKH: reads the card in the reader on the port; 0 = read. cardNo and innerNo come in as
    // the preset buffers and leave as what the library returned.
    // Throws CardLibraryError when the library cannot be used.
    virtual int readCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                         QString& cardNo, QString& innerNo) = 0;
    // ICK_ErrorString: the library's text of a result code.
    virtual QString errorString(int code, const QString& readerModel, const QString& cardKind) = 0;
    // SBK_YKT_ICGETINFO: the social-security card in the reader, by function (see Wallet.h). info
    // comes in as the input text and leaves as what the library returned; balanceFen leaves as the
    // wallet balance in fen. 0 = read; -1 when the library file or the entry is missing.
    // Throws CardLibraryError when the file is there but cannot be loaded.
    virtual int cardInfo(const QString& hospitalId, int function, QString& info, int& balanceFen) = 0;
    // SBK_YKT_ICPURCHASE: pays `amountFen` from the wallet of the card in the reader at `time`
    // (YYYYMMDDHHMMSS). 0 = paid, with the outputs filled. A library without the payment entry
    // answers -1.
    virtual int purchase(const QString& hospitalId, int amountFen, const QString& time, WalletPurchase& out);
    // ICK_YKT_JK_UZ: the one-card service; it reads request_ykt.txt and writes reply_ykt.txt in the
    // workstation folder. 0 = answered; -1 when the library file is missing.
    virtual int oneCardService();
    // ICK_HSXK: rewrites the card in the reader with a new card number. 0 = done; -1 when the
    // library file is missing.
    virtual int rewriteCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                            const QString& newCardNo, const QString& innerNo);
};

// The text of a library that cannot be loaded, in the system's words.
inline constexpr auto CardLibraryLoadFailedText = "不能加载ICK_DLL.dll，请拷贝该文件到应用程序目录下！";
inline constexpr auto CardLibraryName = "ICK_DLL.dll";

// The library the routines use: the real ICK_DLL of the workstation folder unless a test set another.
CardLibrary& cardLibrary();
// Installs a library for the whole process; nullptr restores the real one.
void setCardLibrary(CardLibrary* library);
// The real library kept loaded is let go: the next call loads the one of the workstation folder
// of that moment (the state reset between sessions of one process).
void releaseCardLibrary();

// ICK_DLL loaded by full path from the workstation folder on first use and kept loaded.
class IckDllLibrary : public CardLibrary {
public:
    IckDllLibrary();
    ~IckDllLibrary() override;
    int readCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                 QString& cardNo, QString& innerNo) override;
    QString errorString(int code, const QString& readerModel, const QString& cardKind) override;
    // Loads the library for this one call only.
    int cardInfo(const QString& hospitalId, int function, QString& info, int& balanceFen) override;
    // Loads the library for this one call only; a missing file answers -1, a missing entry throws.
    int purchase(const QString& hospitalId, int amountFen, const QString& time, WalletPurchase& out) override;
    // Both load the library for the one call; a missing entry throws.
    int oneCardService() override;
    int rewriteCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                    const QString& newCardNo, const QString& innerNo) override;
    // ICK_DLL_BBH: the library's version text.
    QString version();
    // Unloads the kept library.
    void release();

private:
    template <class F>
    F entry(const char* name);
    struct Impl;
    Impl* d;
};

} // namespace his::interfaces

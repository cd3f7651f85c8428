/*
 * Drives the resident insurance library, which works with numbered instances: each login or call
 * creates one, fills it, runs it, reads the answers and destroys it. The function table from the
 * ini file sets the parameters, return values and datasets of a position, so it has to be loaded
 * before a call. PrepareHnBridge loads the table, logs in and then caches the disease list. The
 * remaining routines turn the centre's codes into text for display.
 */
#include "ResidentBridge.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "session/LoginValues.h"
#include "session/ResidentInsurance.h"

#include <memory>

namespace his::interfaces {

namespace {

using ResInitializeFn = int (*)(const char*, int, int, int);
using ResCreateFn = int (*)();
using ResSetFn = int (*)(int, const char*, const char*);
using ResInstanceFn = int (*)(int);
using ResEndRowFn = int (*)(int, int);
using ResNamedFn = int (*)(int, const char*);
using ResGetParamFn = int (*)(int, const char*, char*, int);

// Process-wide state: the library, the function table indexed by position with slot 0 unused, and
// the cached diseases. No instance number is kept here, since an instance lives only within one
// routine.
struct ResidentBridgeState {
    std::unique_ptr<libs::Library> lib;
    std::vector<ResidentBridgeFunction> functions;
    std::vector<BridgeDisease> diseases;
};

ResidentBridgeState& resState()
{
    static ResidentBridgeState s;
    return s;
}

libs::Library* resLibrary() { return bridge::loaded(resState().lib, ResidentBridgeLibraryName); }

ini::IniFile siJmIni() { return ini::IniFile(workstation::filePath(QString::fromLatin1(ResidentBridgeIniName))); }

QString resMessage(libs::Library& lib, int instance) { return bridge::sysMessage(lib, instance); }

// Reads one named answer of the instance. The zeroed buffer makes a missing entry or an unwritten
// answer come out empty, and the forced terminator limits the text to 1023 bytes.
QString resGetParam(libs::Library& lib, int instance, const char* name)
{
    char buffer[1024] = {};
    if (auto fn = lib.entry<ResGetParamFn>("GetParam"))
        fn(instance, name, buffer, int(sizeof buffer));
    buffer[sizeof buffer - 1] = '\0';
    return text::fromGbk(QByteArray(buffer));
}

// Every instance goes when its routine ends, so the library never keeps one per call.
void resDestroy(Ask& ask, libs::Library& lib, int instance)
{
    bridge::destroyInstance(ask, lib, instance, QStringLiteral("HNBridge"));
}

// Returns -1 when the library lacks the entry, so a caller testing for a negative answer handles
// that like a refused parameter.
int resSet(libs::Library& lib, int instance, const QString& name, const QString& value)
{
    auto fn = lib.entry<ResSetFn>("SetParam");
    return fn ? fn(instance, text::toGbk(name).constData(), text::toGbk(value).constData()) : -1;
}

// Looks a code up in a short table. Nothing is returned for an unlisted code, which keeps it apart
// from a listed one and leaves the fallback to the caller.
std::optional<QString> codeText(int code, std::initializer_list<std::pair<int, const char*>> table)
{
    for (const auto& [c, t] : table)
        if (c == code)
            return QString::fromUtf8(t);
    return std::nullopt;
}

} // namespace

std::vector<ResidentBridgeFunction> LoadHnBridgeFunctions()
{
    const ini::IniFile f = siJmIni();
    const int n = bridge::functionCount(f);
    // One slot more than the count, so a position is its own index. With a count of 0 or below
    // only slot 0 remains, and CallHnBridge then refuses every position.
    std::vector<ResidentBridgeFunction> functions(size_t(std::max(n, 0)) + 1);
    for (int i = 1; i <= n; ++i) {
        ResidentBridgeFunction& fn = functions[size_t(i)];
        // The cast assigns just the part shared with the other bridges; the two dataset fields of
        // this bridge are filled separately afterwards.
        static_cast<BridgeFunction&>(fn) = bridge::readFunction(f, i);
        fn.dataParamCount = bridge::tableCount(f, fn.section, QStringLiteral("DATAPARAMCOUNT"));
        fn.dataName = f.readString(fn.section, QStringLiteral("DATANAME"));
    }
    resState().functions = functions;
    return functions;
}

const std::vector<ResidentBridgeFunction>& hnBridgeFunctions() { return resState().functions; }

// A position outside the table is looked up as an empty function instead of indexing past the
// vector.
BridgeParamNames LoadHnBridgeParamNames(int position)
{
    const auto& fns = resState().functions;
    if (position < 1 || size_t(position) >= fns.size())
        return bridge::paramNames(siJmIni(), BridgeFunction{}, QStringLiteral("FN"));
    return bridge::paramNames(siJmIni(), fns[size_t(position)], QStringLiteral("FN"));
}

// Logs in with an instance of its own. Success needs two answers: Run must return 1, and the
// centre's FHZ must begin with "1". The first only shows that the call came through.
bool HnBridgeLogin(Ask& ask)
{
    const ini::IniFile f = siJmIni();
    const QString login = QStringLiteral("LOGIN");
    const QByteArray ip = text::toGbk(f.readString(login, QStringLiteral("IP")));
    const int port = f.readInteger(login, QStringLiteral("PORT"), 0);
    const int sendSize = f.readInteger(login, QStringLiteral("SENDBUFSIZE"), 0);
    const int recvSize = f.readInteger(login, QStringLiteral("RECVBUFSIZE"), 0);
    libs::Library* lib = resLibrary();
    auto init = lib ? lib->entry<ResInitializeFn>("Initialize") : nullptr;
    if (!init) {
        ask.tell(QStringLiteral("错误"), lib ? QStringLiteral("HNBridge.dll缺少Initialize") : resState().lib->errorString(),
                 Icon::Critical);
        return false;
    }
    if (init(ip.constData(), port, sendSize, recvSize) < 1)
        ask.tell(QStringLiteral("系统错误"), QStringLiteral("HNBridge初始化系统操作异常!"), Icon::Critical);

    auto create = lib->entry<ResCreateFn>("CreateInstace");
    // A missing create entry gives 0, which is handled like a refused instance, as valid numbers
    // start at 1.
    const int instance = create ? create() : 0;
    if (instance <= 0) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,调用传参函数时错误,详细信息:") + resMessage(*lib, instance), Icon::Critical);
        return false;
    }
    // The password goes to the library only; nothing here writes it anywhere.
    resSet(*lib, instance, QStringLiteral("FN"), QStringLiteral("1"));
    resSet(*lib, instance, QStringLiteral("YYBH"), f.readString(login, QStringLiteral("HOSPITAL_NO")));
    resSet(*lib, instance, QStringLiteral("USERID"), f.readString(login, QStringLiteral("USERNAME")));
    resSet(*lib, instance, QStringLiteral("PWD"), f.readString(login, QStringLiteral("PASSWORD")));
    auto run = lib->entry<ResInstanceFn>("Run");
    bool ok = false;
    if (run && run(instance) == 1) {
        ok = resGetParam(*lib, instance, "FHZ").left(1) == u"1";
        if (!ok)
            ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,登陆运行时错误,详细信息:") + resGetParam(*lib, instance, "MSG"),
                     Icon::Critical);
    } else {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,登陆运行时错误,详细信息:") + resMessage(*lib, instance), Icon::Critical);
    }
    // Destroyed last, because the messages above are still read from this instance.
    resDestroy(ask, *lib, instance);
    return ok;
}

// Decides how many columns of a dataset row are read from the number the centre reports. For 4002
// the last two are left out, so 10 gives 8; for 2202 and 2302, 17 gives 14; for 2203 and 2303, 18
// gives 16.
int residentColumnsRead(const QString& funcNo, int colSize, int configured)
{
    int n = colSize;
    if (funcNo == u"4002")
        n = colSize - 2;
    else if ((funcNo == u"2202" || funcNo == u"2302") && colSize == 17)
        n = 14;
    else if ((funcNo == u"2203" || funcNo == u"2303") && colSize == 18)
        n = 16;
    // Limits the count to the configured names: 14 with 12 configured gives 12, and a 4002 row of
    // one column gives 0 instead of -1.
    return std::clamp(n, 0, std::max(configured, 0));
}

// Carries out one call from instance to answer. values[0] is the centre's function number and
// parameter i takes values[i]. The reply's `sent` and `answered` show how far the call got, which
// tells a refusal by the centre from a run that did not come back.
BridgeReply CallHnBridge(Ask& ask, int position, const QStringList& values, const std::vector<BridgeRow>& rows)
{
    BridgeReply reply;
    const auto& fns = resState().functions;
    libs::Library* lib = resLibrary();
    auto create = lib ? lib->entry<ResCreateFn>("CreateInstace") : nullptr;
    // The position is checked before creating, so a bad one leaves no instance to destroy.
    const int instance = create && position >= 1 && size_t(position) < fns.size() ? create() : 0;
    if (instance <= 0) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,Start操作异常！,详细信息:") + (lib ? resMessage(*lib, instance) : QString()),
                 Icon::Critical);
        return reply;
    }
    const ResidentBridgeFunction& fn = fns[size_t(position)];
    const ini::IniFile f = siJmIni();
    const QString funcNo = values.value(0);
    // Shared exit for failures after creation. The message is fetched before the instance is
    // destroyed, and the reply is returned as filled so far, so a `sent` already set is kept.
    const auto fail = [&](const QString& what) {
        ask.tell(QStringLiteral("错误"), what + resMessage(*lib, instance), Icon::Critical);
        resDestroy(ask, *lib, instance);
        return reply;
    };

    // The header every call carries, then the parameters by the table's names.
    const QString login = QStringLiteral("LOGIN");
    resSet(*lib, instance, QStringLiteral("YYBH"), f.readString(login, QStringLiteral("HOSPITAL_NO")));
    resSet(*lib, instance, QStringLiteral("FN"), funcNo);
    resSet(*lib, instance, QStringLiteral("JBR"), QString::number(session::gOperatorId));
    // The date goes out as eight digits, so 5 March 2024 becomes 20240305.
    resSet(*lib, instance, QStringLiteral("JBRQ"), clock().now().toString(QStringLiteral("yyyyMMdd")));
    resSet(*lib, instance, QStringLiteral("CLIENTTYPE"), f.readString(login, QStringLiteral("CLIENTTYPE")));
    const BridgeParamNames names = LoadHnBridgeParamNames(position);
    for (int i = 1; i <= fn.paramCount; ++i)
        if (resSet(*lib, instance, names.names.value(i), values.value(i)) < 0)
            return fail(QStringLiteral("操作失败!,调用传参函数时错误,详细信息:"));

    if (fn.dataParamCount > 0) {
        auto insertDataSet = lib->entry<ResInstanceFn>("InsertDataSet");
        auto insertRow = lib->entry<ResInstanceFn>("InsertRow");
        auto setField = lib->entry<ResSetFn>("SetField");
        auto endRow = lib->entry<ResEndRowFn>("EndRow");
        auto endDataSet = lib->entry<ResNamedFn>("EndDataSet");
        const QString failed = QStringLiteral("操作失败!,调用数据集传参函数时错误,详细信息:");
        // All five entries are required before the dataset is opened, so a library lacking one of
        // them fails here and not halfway through a row.
        if (!insertDataSet || !insertRow || !setField || !endRow || !endDataSet || insertDataSet(instance) < 0)
            return fail(failed);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (insertRow(instance) < 0)
                return fail(failed);
            for (int c = 0; c < fn.dataParamCount; ++c) {
                // The field names come from the caller's rows, not from the table. A row shorter
                // than the configured count is filled up with fields whose name and value are
                // empty.
                const BridgeField field = size_t(c) < rows[r].size() ? rows[r][size_t(c)] : BridgeField{};
                if (setField(instance, text::toGbk(field.name).constData(), text::toGbk(field.value).constData()) < 0)
                    return fail(failed);
            }
            if (endRow(instance, int(r) + 1) < 0)
                return fail(failed);
        }
        // The dataset gets its name only when it is closed, after all its rows. With no rows
        // given, an empty dataset is still opened and closed.
        if (endDataSet(instance, text::toGbk(fn.dataName).constData()) < 0)
            return fail(failed);
    }

    auto run = lib->entry<ResInstanceFn>("Run");
    // Set before the run, so a run that fails returns with `sent` true and `answered` false: the
    // centre may have acted on it. A missing entry leaves both false.
    reply.sent = run != nullptr;
    if (!run || run(instance) != 1)
        return fail(QStringLiteral("操作失败!,运行实例时错误,详细信息:"));
    // The run came back: FHZ is the centre's answer, a refusal included.
    reply.answered = true;
    reply.result = resGetParam(*lib, instance, "FHZ").left(1);
    if (!reply.ok()) {
        reply.message = resGetParam(*lib, instance, "MSG");
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,登陆运行时错误,详细信息:") + reply.message, Icon::Critical);
        resDestroy(ask, *lib, instance);
        return reply;
    }

    // The names to read come from the RETURN keys of the function's section, and each value is
    // stored under its name in that order.
    for (int k = 1; k <= fn.returnCount; ++k) {
        const QString name = f.readString(fn.section, QStringLiteral("RETURN") + QString::number(k));
        reply.values.push_back({name, resGetParam(*lib, instance, text::toGbk(name).constData())});
    }
    auto locate = lib->entry<ResNamedFn>("LocateDataSet");
    auto rowSize = lib->entry<ResInstanceFn>("GetRowSize");
    auto colSize = lib->entry<ResInstanceFn>("GetColSize");
    auto fieldValue = lib->entry<ResGetParamFn>("GetFieldValue");
    auto nextRow = lib->entry<ResInstanceFn>("NextRow");
    for (int k = 1; k <= fn.datasetCount && locate && rowSize && colSize && fieldValue && nextRow; ++k) {
        const QString dataset = f.readString(fn.section, QStringLiteral("DATASET") + QString::number(k));
        const int columns = f.readInteger(dataset, QStringLiteral("PARAMCOUNT"), 0);
        if (k == 1)
            reply.firstDatasetColumns = columns;
        // Recorded before the checks that may skip a dataset, so entry k - 1 belongs to dataset k
        // even when that one has no columns or no rows.
        reply.datasetColumns.push_back(columns);
        if (columns <= 0)
            continue;
        locate(instance, text::toGbk(dataset).constData());
        const int count = rowSize(instance);
        if (count <= 0)
            continue;
        // Cleared only once a dataset is known to have rows, so the reply ends with the rows of
        // the last non-empty one: three rows in the first and none in the second leave the three.
        reply.rows.clear();
        for (int r = 1; r <= count; ++r) {
            BridgeRow row;
            // The width is asked for each row while the cursor stands on it, before NextRow moves
            // on.
            const int read = residentColumnsRead(funcNo, colSize(instance), columns);
            for (int c = 1; c <= read; ++c) {
                const QString column = f.readString(dataset, QStringLiteral("PARAM") + QString::number(c));
                char buffer[1024] = {};
                fieldValue(instance, text::toGbk(column).constData(), buffer, int(sizeof buffer));
                buffer[sizeof buffer - 1] = '\0';
                row.push_back({column, text::fromGbk(QByteArray(buffer))});
            }
            reply.rows.push_back(row);
            nextRow(instance);
        }
    }
    resDestroy(ask, *lib, instance);
    return reply;
}

void LoadHnBridgeDiseases(db::Connection& db)
{
    std::vector<BridgeDisease> diseases = bridge::loadDiseases(db, QStringLiteral("BM_PYJMBZ"));
    // An empty result keeps the list loaded earlier, so names already known can still be found.
    if (!diseases.empty())
        resState().diseases = std::move(diseases);
}

// An unknown code gives an empty name, and so does any code before the list is loaded.
QString GetHnBridgeDiseaseName(const QString& code)
{
    const BridgeDisease* d = bridge::findDisease(resState().diseases, code);
    return d ? d->name : QString();
}

std::optional<QString> GetHnBridgeSexText(int code) { return codeText(code, {{1, "男"}, {2, "女"}}); }

std::optional<QString> GetHnBridgeResidentKindText(int code)
{
    return codeText(code, {{4, "城镇非从业居民"}, {5, "未成年人"}, {6, "老年居民"}, {7, "在校学生"}});
}

std::optional<QString> GetHnBridgeInsuredStateText(int code)
{
    return codeText(code, {{0, "未参保"}, {1, "参保缴费"}, {2, "暂停缴费"}, {3, "终止参保"}});
}

std::optional<QString> GetHnBridgeSettleModeText(int code) { return codeText(code, {{1, "正常记帐"}, {3, "完全自费"}}); }

// Chooses a decoder by field name, ignoring case and outer blanks; other fields pass unchanged.
// For XB, "1" becomes its text, "9" becomes empty because the code is not listed, and "abc" stays
// "abc".
QString residentFieldText(const QString& name, const QString& value)
{
    std::optional<QString> (*decoder)(int) = nullptr;
    const QString n = name.trimmed().toUpper();
    if (n == u"XB")
        decoder = GetHnBridgeSexText;
    else if (n == u"RYLB")
        decoder = GetHnBridgeResidentKindText;
    else if (n == u"ZYYILCBZT")
        decoder = GetHnBridgeInsuredStateText;
    else if (n == u"JISFS")
        decoder = GetHnBridgeSettleModeText;
    if (!decoder)
        return value;
    // A code that is no whole number is shown as the centre sent it rather than failing the window.
    const std::optional<int> code = ini::parseInteger(value.trimmed());
    if (!code)
        return value;
    return decoder(*code).value_or(QString());
}

// The flag is set last, so after a failed login the next call starts over. Once it is set, neither
// the ini file nor the disease table is read again here.
bool PrepareHnBridge(Ask& ask, db::Connection& db)
{
    session::ResidentInsurance& r = session::residentInsurance();
    if (r.gResBridgeReady)
        return true;
    LoadHnBridgeFunctions();
    if (!HnBridgeLogin(ask))
        return false;
    LoadHnBridgeDiseases(db);
    r.gResBridgeReady = true;
    return true;
}

// Unloads the library before dropping its object and empties the table, so calls are refused until
// LoadHnBridgeFunctions has run again.
void resetResidentBridge()
{
    ResidentBridgeState& s = resState();
    if (s.lib)
        s.lib->unload();
    s.lib.reset();
    s.functions.clear();
    s.diseases.clear();
}

} // namespace his::interfaces

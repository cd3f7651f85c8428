/*
 * Drives the railway insurance library through one interface object that login creates and the
 * process keeps until it is freed or reset. A call starts a function on that object, puts named
 * columns and optional dataset rows, runs it, and then reads the answers of that run by name.
 * Which names go out and come back is set by the function table of the ini file, so the table must
 * be loaded before a position means anything. PrepareHgInterface does both steps in order. Handle,
 * table and settings sit in one static state, and a fetch must follow its run before another
 * function is started.
 */
#include "RailwayBridge.h"

#include "BridgeLibrary.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "session/RailwayInsurance.h"

#include <memory>

namespace his::interfaces {

namespace {

using HgHandle = void*;
using NewInterfaceFn = HgHandle (*)();
using InitFn = int (*)(HgHandle, const char*, int, const char*);
using StartFn = int (*)(HgHandle, int);
using PutColFn = int (*)(HgHandle, const char*, const char*);
using SetResultSetFn = int (*)(HgHandle, const char*);
using PutFn = int (*)(HgHandle, int, const char*, const char*);
using RunFn = int (*)(HgHandle);
using GetByNameFn = int (*)(HgHandle, const char*, char*);
using RowCountFn = int (*)(HgHandle);
using NextRowFn = int (*)(HgHandle);
using MessageFn = int (*)(HgHandle, char*);
using CommPortFn = int (*)(HgHandle, int);
using DestroyFn = void (*)(HgHandle);

// Every text buffer the library fills holds 1024 bytes.
constexpr int HgBufferSize = 1024;

// The process-wide state behind every routine here. The handle belongs to the library in `lib` and
// has to be destroyed while that library is still loaded. `functions` is indexed by table position
// with slot 0 unused, and `settings` is refreshed at each login, so the hospital number used by
// the reversals is the one read then.
struct RailwayState {
    std::unique_ptr<libs::Library> lib;
    HgHandle handle = nullptr;
    std::vector<RailwayFunction> functions;
    RailwaySettings settings;
};

RailwayState& railState()
{
    static RailwayState s;
    return s;
}

libs::Library* railLibrary() { return bridge::loaded(railState().lib, RailwayBridgeLibraryName); }

ini::IniFile gtybIni() { return ini::IniFile(workstation::filePath(QString::fromLatin1(RailwayBridgeIniName))); }

// Forces a terminator into the last byte, so a reply that fills the buffer is cut at 1023 bytes
// instead of being read past its end. The buffer must therefore really be HgBufferSize long.
QString bufferText(char* buffer)
{
    buffer[HgBufferSize - 1] = '\0';
    return text::fromGbk(QByteArray(buffer));
}

// Asks the library for the text of its last message. With no library loaded or no such entry the
// buffer stays zeroed and the result is empty, so callers can append it without a test.
QString railMessage()
{
    RailwayState& s = railState();
    char buffer[HgBufferSize] = {};
    if (auto fn = s.lib ? s.lib->entry<MessageFn>("getmessage") : nullptr)
        fn(s.handle, buffer);
    return bufferText(buffer);
}

// Checks a position against the loaded table, whose size is one more than the number of functions:
// with 20 functions, 20 is accepted while 0 and 21 give null. The pointer goes into the static
// vector, so it must not be kept across a reload or reset of the table.
const RailwayFunction* functionAt(int position)
{
    const auto& fns = railState().functions;
    if (position < 1 || size_t(position) >= fns.size())
        return nullptr;
    return &fns[size_t(position)];
}

void failed(Ask& ask, const QString& what)
{
    ask.tell(QStringLiteral("错误"), what + railMessage(), Icon::Critical);
}

// Steps 1, 2 and (with rows) 3 of a call: false when a step was refused (and told).
bool startAndPut(Ask& ask, libs::Library& lib, const RailwayFunction& fn, const RailwayParamNames& names,
                 const QStringList& values, const std::vector<QStringList>* rows, int funcNo)
{
    // The order is fixed by the library's model: start selects the function, the columns that
    // follow belong to it, and the caller's run sends them. This routine leaves the run to its
    // caller, which lets each caller judge the answer in its own way.
    HgHandle h = railState().handle;
    auto start = lib.entry<StartFn>("start");
    // A funcNo other than 0 replaces the number from the table for this call only. Only a negative
    // answer is a refusal here, so 0 passes.
    if (!start || start(h, funcNo ? funcNo : fn.funcNo) < 0) {
        failed(ask, QStringLiteral("操作失败!,Start操作异常！,详细信息:"));
        return false;
    }
    auto putcol = lib.entry<PutColFn>("putcol");
    // Parameters count from 1 while both lists count from 0. The table's count decides how many
    // are sent: with a count of 5 and three values, the last two go out empty, and surplus values
    // are ignored.
    for (int i = 1; i <= fn.paramCount; ++i) {
        const QByteArray name = text::toGbk(names.params.value(i - 1));
        const QByteArray value = text::toGbk(values.value(i - 1));
        if (!putcol || putcol(h, name.constData(), value.constData()) < 0) {
            failed(ask, QStringLiteral("操作失败!,调用传参函数时错误,详细信息:"));
            return false;
        }
    }
    // QueryHgInterface passes no rows at all, so it stops here even for a function that has
    // dataset columns. An empty row list is different: the dataset is still selected, and then no
    // row is put.
    if (!rows || fn.datasetParamCount <= 0)
        return true;
    auto setresultset = lib.entry<SetResultSetFn>("setresultset");
    auto put = lib.entry<PutFn>("put");
    if (setresultset)
        setresultset(h, text::toGbk(fn.dataset).constData());
    // Dataset rows are numbered from 1 in the library, hence r + 1. A cell missing from a short
    // row is sent empty. The first refused cell ends the call before its run, so a partly put
    // dataset is not sent.
    for (size_t r = 0; r < rows->size(); ++r) {
        for (int c = 1; c <= fn.datasetParamCount; ++c) {
            const QByteArray name = text::toGbk(names.datasetColumns.value(c - 1));
            const QByteArray value = text::toGbk((*rows)[r].value(c - 1));
            if (!put || put(h, int(r) + 1, name.constData(), value.constData()) < 0) {
                failed(ask, QStringLiteral("操作失败!,调用传参函数时错误,详细信息:"));
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Scans without stopping, so the last match wins: rows with 5 and then 7 under the name give 7,
// and an empty later value also replaces an earlier one. No match gives an empty string.
QString RailwayReply::field(const QString& name) const
{
    QString v;
    for (const BridgeRow& row : rows)
        for (const BridgeField& f : row)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                v = f.value;
    return v;
}

// The comparison is by text, not by number. "0", an empty string and "-1" sort before "1" and
// fail, since the minus sign comes before the digits, while "1", "2" and "10" pass.
bool railwayAnswered(const QString& result) { return !(result.trimmed() < QLatin1String("1")); }

RailwaySettings railwaySettings()
{
    const ini::IniFile f = gtybIni();
    RailwaySettings s;
    const QString server = QStringLiteral("SERVER"), parameter = QStringLiteral("PARAMETER");
    s.server = f.readString(server, QStringLiteral("SERVER"));
    s.servlet = f.readString(server, QStringLiteral("SERVLET"));
    s.port = bridge::tableCount(f, server, QStringLiteral("PORT"));
    s.staffId = f.readString(parameter, QStringLiteral("STAFF_ID"));
    s.staffPassword = f.readString(parameter, QStringLiteral("STAFF_PWD"));
    s.hospitalNo = f.readString(parameter, QStringLiteral("HOSPITALNO"));
    s.hospitalName = f.readString(parameter, QStringLiteral("HOSP_NAME"));
    s.comPort = bridge::tableCount(f, parameter, QStringLiteral("COM"));
    return s;
}

// Reads the list of section names first and then each section's counts, and replaces the table
// kept for the process. A caller changing its returned copy does not alter the table that the
// calls use.
std::vector<RailwayFunction> LoadHgInterfaceFunctions()
{
    const ini::IniFile f = gtybIni();
    const QString table = QStringLiteral("业务功能");
    const int n = bridge::functionCount(f);
    // The extra slot keeps positions equal to indexes. A count of 0 or below leaves just the empty
    // slot 0, so functionAt rejects every position.
    std::vector<RailwayFunction> functions(size_t(std::max(n, 0)) + 1);
    for (int i = 1; i <= n; ++i) {
        RailwayFunction& fn = functions[size_t(i)];
        fn.section = f.readString(table, QStringLiteral("FUNC") + QString::number(i));
        fn.funcNo = bridge::tableCount(f, fn.section, QStringLiteral("FUNCNO"));
        fn.paramCount = bridge::tableCount(f, fn.section, QStringLiteral("PARAMCOUNT"));
        fn.datasetParamCount = bridge::tableCount(f, fn.section, QStringLiteral("DSET_PARAMCOUNT"));
        fn.dataset = f.readString(fn.section, QStringLiteral("DATASET"));
    }
    railState().functions = functions;
    return functions;
}

const std::vector<RailwayFunction>& hgInterfaceFunctions() { return railState().functions; }

// Takes the counts from the loaded table but reads the names from the ini file at each call. A
// missing key gives the name "0", which keeps the later names in their slots. An unknown position
// gives two empty lists.
RailwayParamNames LoadHgInterfaceParamNames(int position)
{
    RailwayParamNames out;
    const RailwayFunction* fn = functionAt(position);
    if (!fn)
        return out;
    const ini::IniFile f = gtybIni();
    for (int i = 1; i <= fn->paramCount; ++i)
        out.params << f.readString(fn->section, QStringLiteral("PARAM") + QString::number(i), QStringLiteral("0"));
    for (int i = 1; i <= fn->datasetParamCount; ++i)
        out.datasetColumns << f.readString(fn->section, QStringLiteral("DSET_PARAM") + QString::number(i),
                                           QStringLiteral("0"));
    return out;
}

// Does nothing without a handle, so it may be called repeatedly. The handle is forgotten even when
// the destroy entry is missing, and from then on hgInterfaceOpen reports false.
void FreeHgInterface(Ask& ask)
{
    RailwayState& s = railState();
    if (!s.handle)
        return;
    auto destroy = s.lib ? s.lib->entry<DestroyFn>("destoryinterface") : nullptr;
    if (!destroy)
        ask.tell(QStringLiteral("系统错误"), QStringLiteral("HG_Interface释放DLL系统资源操作异常!"), Icon::Critical);
    else
        destroy(s.handle);
    s.handle = nullptr;
}

bool hgInterfaceOpen() { return railState().handle != nullptr; }

// Reads the settings, drops any earlier object, creates a new one and logs in with function 0. The
// handle remains set only on success, which is what lets the other routines take a non-null handle
// as logged in.
bool HgInterfaceLogin(Ask& ask)
{
    RailwayState& s = railState();
    s.settings = railwaySettings();
    FreeHgInterface(ask);
    const QString caption = QStringLiteral("系统错误");
    libs::Library* lib = railLibrary();
    auto make = lib ? lib->entry<NewInterfaceFn>("newinterface") : nullptr;
    s.handle = make ? make() : nullptr;
    if (!s.handle) {
        ask.tell(caption, QStringLiteral("HG_Interface初始化系统操作异常!"), Icon::Critical);
        return false;
    }
    // Shared exit once the object exists: it tells the operator, then frees the object, so a
    // failed login leaves no half-open handle behind.
    const auto refuse = [&](const char* text) {
        ask.tell(caption, QString::fromUtf8(text), Icon::Critical);
        FreeHgInterface(ask);
        return false;
    };
    auto init = lib->entry<InitFn>("init");
    // The thresholds differ from step to step: init and the login run must answer above 0, while
    // start is refused only below 0. An answer of 0 therefore fails the login at init or run but
    // not at start.
    if (!init
        || init(s.handle, text::toGbk(s.settings.server).constData(), s.settings.port,
                text::toGbk(s.settings.servlet).constData())
               <= 0)
        return refuse("HG_Interface初始化系统操作异常,Start失败!");
    auto start = lib->entry<StartFn>("start");
    if (!start || start(s.handle, 0) < 0)
        return refuse("启动登陆中心接口失败!");
    auto putcol = lib->entry<PutColFn>("putcol");
    auto run = lib->entry<RunFn>("run");
    if (!putcol || !run)
        return refuse("登陆中心失败!");
    putcol(s.handle, "staff_id", text::toGbk(s.settings.staffId).constData());
    putcol(s.handle, "staff_pwd", text::toGbk(s.settings.staffPassword).constData());
    if (run(s.handle) <= 0)
        return refuse("登陆中心失败!");
    return true;
}

// Runs the card function on the logged-in object and returns the trimmed number. No box is shown
// on failure, as the caller does the telling. A successful read of a blank number gives an empty
// string, which is not the same as nothing.
std::optional<QString> ReadHgInterfaceCard()
{
    RailwayState& s = railState();
    libs::Library* lib = s.handle ? railLibrary() : nullptr;
    if (!lib)
        return std::nullopt;
    // A port of 0 means none is configured, and the library's own setting is left alone.
    if (s.settings.comPort != 0) {
        auto port = lib->entry<CommPortFn>("set_ic_commport");
        if (!port || port(s.handle, s.settings.comPort) < 0) {
            railMessage();
            return std::nullopt;
        }
    }
    auto start = lib->entry<StartFn>("start");
    auto run = lib->entry<RunFn>("run");
    auto get = lib->entry<GetByNameFn>("getbyname");
    if (!start || !run || !get)
        return std::nullopt;
    start(s.handle, RailCardReadFuncNo);
    char buffer[HgBufferSize] = {};
    if (run(s.handle) < 0 || get(s.handle, "card_no", buffer) < 0) {
        railMessage();
        return std::nullopt;
    }
    return bufferText(buffer).trimmed();
}

// Sends one function with its parameters and dataset rows. A refusal before the run keeps the
// default result "0" with `ran` false, so callers must look at `ran` as well as the text.
RailwayCall CallHgInterface(Ask& ask, int position, const QStringList& values, const std::vector<QStringList>& rows,
                            int funcNo)
{
    RailwayCall call;
    const RailwayFunction* fn = functionAt(position);
    libs::Library* lib = railState().handle ? railLibrary() : nullptr;
    if (!fn || !lib) {
        failed(ask, QStringLiteral("操作失败!,Start操作异常！,详细信息:"));
        return call;
    }
    const RailwayParamNames names = LoadHgInterfaceParamNames(position);
    if (!startAndPut(ask, *lib, *fn, names, values, &rows, funcNo))
        return call;
    auto run = lib->entry<RunFn>("run");
    // Examples: 3 gives result "3" and `ran`; -2 gives "-2", not `ran` but `lost`; a missing run
    // entry counts as -1, which is neither `ran` nor `lost`, because nothing was sent.
    const int answer = run ? run(railState().handle) : -1;
    call.result = QString::number(answer);
    call.ran = answer >= 0;
    call.lost = answer == -2;
    if (answer < 0)
        failed(ask, QStringLiteral("操作失败!,运行实例时错误,详细信息:"));
    return call;
}

// Unlike CallHgInterface, a failed run leaves the result at "0" and does not set `lost`. A
// function without parameters is answered "-1" before the handle is looked at, with no box shown.
RailwayCall QueryHgInterface(Ask& ask, int position, const QStringList& values, const QStringList& names)
{
    RailwayCall call;
    const RailwayFunction* fn = functionAt(position);
    if (fn && fn->paramCount == 0) {
        call.result = QStringLiteral("-1");
        return call;
    }
    libs::Library* lib = railState().handle ? railLibrary() : nullptr;
    if (!fn || !lib) {
        failed(ask, QStringLiteral("操作失败!,Start操作异常！,详细信息:"));
        return call;
    }
    RailwayParamNames sent = LoadHgInterfaceParamNames(position);
    if (!names.isEmpty())
        sent.params = names;
    if (!startAndPut(ask, *lib, *fn, sent, values, nullptr, 0))
        return call;
    auto run = lib->entry<RunFn>("run");
    const int answer = run ? run(railState().handle) : -1;
    if (answer < 0) {
        failed(ask, QStringLiteral("操作失败!,运行实例时错误,详细信息:"));
        return call;
    }
    call.result = QString::number(answer);
    call.ran = true;
    return call;
}

// Reads the answers of the preceding run, with `position` supplying only the layout. That position
// may differ from the one that was run, as in the settlement reversal, where one function asks and
// another describes the rows.
RailwayReply FetchHgInterfaceResults(Ask& ask, int position)
{
    RailwayReply reply;
    const RailwayFunction* fn = functionAt(position);
    libs::Library* lib = railState().handle ? railLibrary() : nullptr;
    if (!fn || !lib)
        return reply;
    HgHandle h = railState().handle;
    auto get = lib->entry<GetByNameFn>("getbyname");
    if (!get)
        return reply;
    const RailwayParamNames names = LoadHgInterfaceParamNames(position);
    char buffer[HgBufferSize];
    int last = 0;
    for (int i = 1; i <= fn->paramCount; ++i) {
        const QString name = names.params.value(i - 1);
        // Emptied before each read, so that a name for which the library writes nothing comes out
        // empty instead of repeating the previous value. The same is done for every dataset cell
        // below.
        buffer[0] = '\0';
        last = get(h, text::toGbk(name).constData(), buffer);
        if (last < 0) {
            failed(ask, QStringLiteral("操作失败!,取返回结果时错误,详细信息:"));
            reply.values.clear();
            return reply;
        }
        reply.values.push_back({name, bufferText(buffer)});
    }
    // Without a dataset the result is the code returned by the last read, or "0" when there were
    // no parameters to read.
    if (fn->datasetParamCount <= 0) {
        reply.result = QString::number(last);
        return reply;
    }
    auto setresultset = lib->entry<SetResultSetFn>("setresultset");
    auto rowCount = lib->entry<RowCountFn>("getrowcount");
    auto nextrow = lib->entry<NextRowFn>("nextrow");
    if (setresultset)
        setresultset(h, text::toGbk(fn->dataset).constData());
    // A missing count entry is treated like a failed one, while a count of 0 is a valid empty
    // dataset. Plain values read earlier stay in the reply in either case.
    const int count = rowCount ? rowCount(h) : -1;
    if (count < 0) {
        failed(ask, QStringLiteral("操作失败!,setresultset操作异常！,详细信息:"));
        return reply;
    }
    for (int r = 1; r <= count; ++r) {
        BridgeRow row;
        for (int c = 1; c <= fn->datasetParamCount; ++c) {
            const QString column = names.datasetColumns.value(c - 1);
            buffer[0] = '\0';
            last = get(h, text::toGbk(column).constData(), buffer);
            if (last < 0) {
                failed(ask, QStringLiteral("操作失败!,getbyname操作异常！,详细信息:"));
                // One unreadable cell drops all rows, so a caller never works with part of a
                // dataset. The result also stays at "0".
                reply.rows.clear();
                return reply;
            }
            row.push_back({column, bufferText(buffer)});
        }
        reply.rows.push_back(row);
        // The cursor moves only between rows: three rows take two moves.
        if (r < count && nextrow)
            nextrow(h);
    }
    reply.result = QString::number(last);
    return reply;
}

// Requires both the session flag and a live handle, so a bridge that was reset or freed logs in
// again although the flag is still set. The flag is raised only after a successful login, which
// lets a failed one be tried again.
bool PrepareHgInterface(Ask& ask)
{
    session::RailwayInsurance& r = session::railwayInsurance();
    if (r.gHgIntfReady && hgInterfaceOpen())
        return true;
    LoadHgInterfaceFunctions();
    if (!HgInterfaceLogin(ask))
        return false;
    r.gHgIntfReady = true;
    return true;
}

bool CancelHgInterfaceOrdinary(Ask& ask, const QString& serial, const QString& type, const QString& person,
                               const QString& operatorBadgeNo, const QString& operatorName)
{
    QStringList params{railState().settings.hospitalNo, serial, QStringLiteral("1"), type, person, operatorBadgeNo,
                       operatorName};
    const int count = int(LoadHgInterfaceParamNames(RailFnCancelOrdinary).params.size());
    // Fills the parameters beyond the seven fixed ones with the operator's name: a table count of
    // 9 adds two. A count below seven adds nothing, and the surplus values are not sent.
    while (params.size() < count)
        params << operatorName;
    const RailwayCall call = CallHgInterface(ask, RailFnCancelOrdinary, params);
    bool ok = false;
    // Compared as a number, so "0" is no reversal here, although CallHgInterface reports such a
    // run as having answered.
    const double answer = call.result.trimmed().toDouble(&ok);
    return call.ran && ok && answer > 0;
}

// Works in three steps: ask the centre for the settled fees, find the local registration, then
// send the reversal with negated fee rows. Every early exit returns "0" before the reversal is
// sent, so nothing has been reversed at that point.
QString CancelHgInterfaceSettlement(Ask& ask, db::Connection& db, const QString& serial, const QString& type,
                                    qint64 patientId, const QString& operatorBadgeNo, const QString& operatorName,
                                    const QDateTime& now)
{
    const QString no = QStringLiteral("0");
    const QString hospitalNo = railState().settings.hospitalNo;
    QStringList query{hospitalNo};
    const RailwayFunction* q = functionAt(RailFnReverseQuery);
    // The hospital number fills the first parameter and the serial every further one: a count of 3
    // gives number, serial, serial.
    for (int i = 2; q && i <= q->paramCount; ++i)
        query << serial;
    const RailwayCall asked = QueryHgInterface(ask, RailFnReverseQuery, query);
    if (!asked.ran || !railwayAnswered(asked.result))
        return no;

    // The settled fee rows, their amounts sent back negated.
    const RailwayReply fees = FetchHgInterfaceResults(ask, RailFnReverseRows);
    std::vector<QStringList> rows;
    for (const BridgeRow& r : fees.rows) {
        // The original amount and its negation go side by side, for instance 12.50 and -12.50.
        // Text that does not parse as money gets a minus sign put in front. The cells are matched
        // to the dataset columns by position, so their order must follow the DSET_PARAM keys.
        const QString money = bridgeFieldValue(r, QStringLiteral("money")).trimmed();
        const std::optional<Money> amount = Money::parse(money);
        rows.push_back({bridgeFieldValue(r, QStringLiteral("medi_item_type")),
                        bridgeFieldValue(r, QStringLiteral("his_item_code")),
                        bridgeFieldValue(r, QStringLiteral("his_item_name")), money,
                        amount ? (-*amount).toString() : QStringLiteral("-") + money,
                        bridgeFieldValue(r, QStringLiteral("serial_fee")), QString()});
    }
    // Types 13 and 16 have reversal numbers of their own; 0 leaves the number in the table.
    const int funcNo = type == u"13" ? 130504 : type == u"16" ? 160104 : 0;

    // Only a registration with a positive amount in state 0 or 1 qualifies. The first such row
    // supplies the person, type, serial and account amount sent below.
    const db::ResultSet reg = db.query(
        QStringLiteral("SELECT * FROM SF_GTYBDJ WHERE BRID00 = :lv_brid00 AND PWYXLH = :lv_YWXLH0 AND PWYLX0 = :ls_YWLX00 "
                       "AND (CXZT00 = '1' OR CXZT00 = '0') AND PZJE00 > 0"),
        {{QStringLiteral("lv_brid00"), patientId}, {QStringLiteral("lv_YWXLH0"), serial}, {QStringLiteral("ls_YWLX00"), type}});
    if (reg.empty()) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,广铁医保登记表sf_pyybdj中无法符合条件的记录！"), Icon::Critical);
        return no;
    }
    const db::Row& r = reg.first();
    const QStringList params{hospitalNo,
                             r.str(u"PGRBH0").trimmed(),
                             r.str(u"PWYLX0").trimmed(),
                             r.str(u"PWYXLH").trimmed(),
                             QStringLiteral("1"),
                             operatorBadgeNo,
                             operatorName,
                             now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                             QStringLiteral("1"),
                             r.money(u"PGRZH0").toString()};
    const RailwayCall reversed = CallHgInterface(ask, RailFnReverse, params, rows, funcNo);
    // Only a run that answered counts: a call refused before its run is no reversal.
    return reversed.ran && !(reversed.result.trimmed() < QLatin1String("0")) ? QStringLiteral("1") : no;
}

// Destroys the object before unloading, because the destroy routine lives in the library. It shows
// no boxes, and the next use has to load the table and log in again.
void resetRailwayBridge()
{
    RailwayState& s = railState();
    if (s.lib && s.handle)
        if (auto destroy = s.lib->entry<DestroyFn>("destoryinterface"))
            destroy(s.handle);
    s.handle = nullptr;
    if (s.lib)
        s.lib->unload();
    s.lib.reset();
    s.functions.clear();
    s.settings = RailwaySettings{};
}

} // namespace his::interfaces

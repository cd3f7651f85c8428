/*
 * Drives the employee-insurance bridge library: login, calls by position in an ini-defined
 * function table, and lookups in a disease list held in memory. PrepareHnHisBridge must succeed
 * first, as it loads the table, logs in and fills the list. CallHnHisBridge then creates an
 * instance, puts parameters and rows, runs it, copies the results into a BridgeReply and destroys
 * the instance. The library, table and diseases live in one shared BridgeState until
 * resetEmployeeBridge drops them.
 */
#include "EmployeeBridge.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "session/EmployeeInsurance.h"

#include <QRegularExpression>
#include <memory>

namespace his::interfaces {

namespace {

// The records the library takes, as it lays them out.
struct HNHISParameter {
    // Both pointers are borrowed; CallHnHisBridge keeps the bytes behind them in its store.
    const char* name;
    const char* value;
};
struct HNHISFieldData {
    // Counted from 0 when rows are sent, whereas GetColData is asked for rows from 1.
    int row;
    const char* name;
    const char* value;
};

using InitializeFn = int (*)(const char*, int, const char*, const char*);
using ReleaseFn = int (*)();
using CreateFn = int (*)();
using PutParamFn = int (*)(int, const HNHISParameter*, int, int);
using PutRowFn = int (*)(int, const char*, const HNHISFieldData*, int, int);
using RunFn = int (*)(int);
using GetParamFn = int (*)(int, const char*, char*, int);
using RowSizeFn = int (*)(int, const char*);
using ColDataFn = int (*)(int, const char*, int, const char*, char*);

struct BridgeState {
    std::unique_ptr<libs::Library> lib;
    // Indexed by the function's position in the ini file, so entry 0 is only a filler.
    std::vector<BridgeFunction> functions;
    std::vector<BridgeDisease> diseases;
};

BridgeState& state()
{
    static BridgeState s;
    return s;
}

// Can be null. HnHisBridgeLogin then reads the error text through state().lib, so it relies on
// that pointer being set even after a failed load.
libs::Library* library() { return bridge::loaded(state().lib, EmployeeBridgeLibraryName); }

ini::IniFile siIni() { return ini::IniFile(workstation::filePath(QString::fromLatin1(EmployeeBridgeIniName))); }

QString sysMessage(libs::Library& lib, int instance) { return bridge::sysMessage(lib, instance); }

void destroy(Ask& ask, libs::Library& lib, int instance)
{
    bridge::destroyInstance(ask, lib, instance, QStringLiteral("HNHISBridge"));
}

// PutParam's count and the dataset of the functions that send rows.
struct CallShape {
    int paramCount = 0;
    const char* dataset = nullptr;
    int fieldsPerRow = 0;
};

// Three function numbers have fixed counts that override the table, and they alone send rows. The
// others add one to the table's count for the function number that goes first, so a paramCount of
// 3 gives 4.
CallShape shapeOf(const BridgeFunction& f)
{
    switch (f.funcNo) {
    case 2004: return {4, "YBJS", 4};
    case 2018: return {12, "CFXMLR", 15};
    case 5002: return {3, "CFXMDR", 11};
    default: return {f.paramCount + 1, nullptr, 0};
    }
}

} // namespace

// The first match wins, ignoring case. An absent field and an empty one both give an empty text,
// so callers cannot tell them apart here.
QString bridgeFieldValue(const BridgeRow& row, const QString& name)
{
    for (const BridgeField& f : row)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.value;
    return {};
}

std::optional<Money> BridgeReply::amount(const QString& name) const { return bridgeAmount(value(name)); }

// Blank text is a zero amount, while malformed text gives nullopt, so a caller can tell "no
// amount" from "unreadable".
std::optional<Money> bridgeAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    // Allows up to twelve digits before the point and four after: "-12.5" and "12." pass, "1,200",
    // "+5" and ".5" do not.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{0,4})?$"));
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return Money::parse(t);
}

std::vector<BridgeFunction> LoadHnHisBridgeFunctions()
{
    const ini::IniFile f = siIni();
    const int n = bridge::functionCount(f);
    // One slot more than the count, so that position i is index i: three functions give four
    // entries. A negative count is treated as 0.
    std::vector<BridgeFunction> functions(size_t(std::max(n, 0)) + 1);
    for (int i = 1; i <= n; ++i)
        functions[size_t(i)] = bridge::readFunction(f, i);
    state().functions = functions;
    return functions;
}

const std::vector<BridgeFunction>& hnHisBridgeFunctions() { return state().functions; }

BridgeParamNames LoadHnHisBridgeParamNames(int position)
{
    const auto& fns = state().functions;
    // An unknown position, or a table not yet loaded, still gets names, built from an empty
    // function.
    if (position < 1 || size_t(position) >= fns.size())
        return bridge::paramNames(siIni(), BridgeFunction{}, QStringLiteral("FUNCNO"));
    return bridge::paramNames(siIni(), fns[size_t(position)], QStringLiteral("FUNCNO"));
}

bool HnHisBridgeLogin(Ask& ask)
{
    const ini::IniFile f = siIni();
    const QString login = QStringLiteral("LOGIN");
    // The converted texts are held in locals because Initialize receives bare pointers into them.
    const QByteArray ip = text::toGbk(f.readString(login, QStringLiteral("IP")));
    const QByteArray user = text::toGbk(f.readString(login, QStringLiteral("USERNAME")));
    const QByteArray password = text::toGbk(f.readString(login, QStringLiteral("PASSWORD")));
    const int port = f.readInteger(login, QStringLiteral("PORT"), 0);
    libs::Library* lib = library();
    auto init = lib ? lib->entry<InitializeFn>("Initialize") : nullptr;
    if (!init) {
        // Two different failures: the library did not load, or it loaded without this entry.
        ask.tell(QStringLiteral("错误"), lib ? QStringLiteral("HNHISBridge.dll缺少Initialize") : state().lib->errorString(),
                 Icon::Critical);
        return false;
    }
    // Any positive answer is a successful login.
    if (init(ip.constData(), port, user.constData(), password.constData()) > 0)
        return true;
    // A failed Initialize is still released. Trouble with the release is reported first, then the
    // login failure, and the result is false either way.
    auto release = lib->entry<ReleaseFn>("Release");
    if (!release || release() != 1)
        ask.tell(QStringLiteral("系统错误"), QStringLiteral("HNHISBridge释放DLL系统资源操作异常!"), Icon::Critical);
    ask.tell(QStringLiteral("系统错误"), QStringLiteral("HNHISBridge初始化系统操作异常!"), Icon::Critical);
    return false;
}

BridgeReply CallHnHisBridge(Ask& ask, int position, const QStringList& values, const std::vector<BridgeRow>& rows)
{
    BridgeReply reply;
    const auto& fns = state().functions;
    libs::Library* lib = library();
    // Before LoadHnHisBridgeFunctions has run the table is empty, so every position is refused
    // here.
    if (!lib || position < 1 || size_t(position) >= fns.size()) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,HNHISBridge释放调用实例操作异常！,详细信息:"), Icon::Critical);
        return reply;
    }
    const BridgeFunction& fn = fns[size_t(position)];
    const ini::IniFile f = siIni();
    // The string is the entry name looked up in the library; respelling it would ask for a
    // different entry.
    auto create = lib->entry<CreateFn>("CreateInstace");
    const int instance = create ? create() : 0;
    if (instance <= 0) {
        // The message is fetched before destroy, while the instance number is still in use; the
        // later failure paths keep the same order.
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,HNHISBridge释放调用实例操作异常！,详细信息:") + sysMessage(*lib, instance),
                 Icon::Critical);
        destroy(ask, *lib, instance);
        return reply;
    }

    // The parameters by the names of the table, the function number first.
    const BridgeParamNames names = LoadHnHisBridgeParamNames(position);
    // Owns the GBK bytes behind every name and value pointer below, so it has to outlive the
    // library calls.
    std::vector<QByteArray> store;
    // Two slots per parameter and 34 per row; the widest row, 15 fields, uses 30, so the vector
    // does not grow while pointers are being taken.
    store.reserve(size_t(values.size() * 2 + rows.size() * 34));
    std::vector<HNHISParameter> params;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A value beyond the known names is sent with an empty name.
        store.push_back(text::toGbk(i < names.names.size() ? names.names[i] : QString()));
        const char* name = store.back().constData();
        store.push_back(text::toGbk(values[i]));
        params.push_back({name, store.back().constData()});
    }
    const CallShape shape = shapeOf(fn);
    // Stays 0 when an entry is missing, which leads to the same failure path as a refusal.
    int answer = 0;
    if (auto put = lib->entry<PutParamFn>("PutParam"))
        answer = put(instance, params.data(), int(params.size()) - 1, std::min<int>(shape.paramCount, int(params.size())));
    // The third argument is the last index and the fourth the count: function 2004 with four
    // values passes 3 and 4.
    if (answer == 1 && shape.dataset) {
        auto putRow = lib->entry<PutRowFn>("PutRow");
        // Stops at the first row refused. With no rows PutRow is not called and the run goes
        // ahead.
        for (size_t r = 0; r < rows.size() && answer == 1; ++r) {
            std::vector<HNHISFieldData> fields;
            for (int c = 0; c < shape.fieldsPerRow; ++c) {
                // A short row is filled up with blank fields; fields beyond fieldsPerRow are not
                // sent.
                const BridgeField field = size_t(c) < rows[r].size() ? rows[r][size_t(c)] : BridgeField{};
                store.push_back(text::toGbk(field.name));
                const char* name = store.back().constData();
                store.push_back(text::toGbk(field.value));
                fields.push_back({int(r), name, store.back().constData()});
            }
            // A blank entry closes each row, so its index equals the field count: four fields pass
            // 4 and 4.
            fields.push_back({int(r), "", ""});
            answer = putRow ? putRow(instance, shape.dataset, fields.data(), int(fields.size()) - 1, shape.fieldsPerRow) : 0;
        }
    }
    // Still before RunInstance, so reply.sent has not been set when this path returns.
    if (answer != 1) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,调用传参函数时错误,详细信息:") + sysMessage(*lib, instance), Icon::Critical);
        destroy(ask, *lib, instance);
        return reply;
    }

    auto run = lib->entry<RunFn>("RunInstance");
    // Set before the outcome is known, so a caller can tell a run that was started from one that
    // never was.
    reply.sent = run != nullptr;
    const int ran = run ? run(instance) : 0;
    reply.result = QString::number(ran);
    // A run answering 0 lost its answer; any other answer is the centre's.
    reply.answered = ran != 0;
    // Only 1 goes on to the results. An answer of -1, for example, returns with answered true and
    // "-1" in result, but without values.
    if (ran != 1) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("操作失败!,运行实例时错误,详细信息:") + sysMessage(*lib, instance), Icon::Critical);
        destroy(ask, *lib, instance);
        return reply;
    }

    char buffer[1024];
    const auto read = [&buffer]() {
        // Guarantees a zero within the buffer, as the conversion reads up to the first one.
        buffer[sizeof buffer - 1] = '\0';
        return text::fromGbk(QByteArray(buffer));
    };
    if (auto get = lib->entry<GetParamFn>("GetParam")) {
        for (int k = 1; k <= fn.returnCount; ++k) {
            const QString name = f.readString(fn.section, QStringLiteral("RETURN") + QString::number(k));
            // Emptied before each call, so an entry that writes nothing does not repeat the
            // previous value.
            buffer[0] = '\0';
            get(instance, text::toGbk(name).constData(), buffer, int(sizeof buffer));
            reply.values.push_back({name, read()});
        }
    }
    auto rowSize = lib->entry<RowSizeFn>("GetRowSize");
    auto colData = lib->entry<ColDataFn>("GetColData");
    // Without both entries the datasets are skipped and the reply keeps just its returned values.
    for (int k = 1; k <= fn.datasetCount && rowSize && colData; ++k) {
        const QString dataset = f.readString(fn.section, QStringLiteral("DATASET") + QString::number(k));
        const int columns = f.readInteger(dataset, QStringLiteral("PARAMCOUNT"), 0);
        if (k == 1)
            reply.firstDatasetColumns = columns;
        // Recorded before the row check, so empty datasets also have their column count here.
        reply.datasetColumns.push_back(columns);
        const QByteArray dsName = text::toGbk(dataset);
        const int count = columns > 0 ? rowSize(instance, dsName.constData()) : 0;
        if (count <= 0)
            continue;
        // A later dataset with rows replaces an earlier one, while an empty one leaves it in
        // place: 3 rows followed by 0 rows keeps the 3.
        reply.rows.clear();
        for (int r = 1; r <= count; ++r) {
            BridgeRow row;
            for (int c = 1; c <= columns; ++c) {
                const QString column = f.readString(dataset, QStringLiteral("PARAM") + QString::number(c));
                buffer[0] = '\0';
                colData(instance, dsName.constData(), r, text::toGbk(column).constData(), buffer);
                row.push_back({column, read()});
            }
            reply.rows.push_back(row);
        }
    }
    destroy(ask, *lib, instance);
    return reply;
}

void LoadHnHisBridgeDiseases(db::Connection& db)
{
    std::vector<BridgeDisease> diseases = bridge::loadDiseases(db, QStringLiteral("BM_PYBZBM"));
    // An empty result keeps the list loaded earlier.
    if (!diseases.empty())
        state().diseases = std::move(diseases);
}

QString GetHnHisBridgeDiseaseName(const QString& code)
{
    // Searches the loaded list only, without a query; an unknown code gives an empty text.
    const BridgeDisease* d = bridge::findDisease(state().diseases, code);
    return d ? d->name : QString();
}

QString GetHnHisBridgeDiseaseItemKind(const QString& code)
{
    const BridgeDisease* d = bridge::findDisease(state().diseases, code);
    return d ? d->itemKind : QString();
}

// Read from the ini file on each call, so it needs no login.
QString HnHisBridgeHospitalNo() { return siIni().readString(QStringLiteral("LOGIN"), QStringLiteral("YYBH")); }

bool PrepareHnHisBridge(Ask& ask, db::Connection& db)
{
    session::EmployeeInsurance& e = session::employeeInsurance();
    // Once ready, later calls return at once without another login.
    if (e.gHisBridgeReady)
        return true;
    // Must come before any bridge call, since calls are looked up in this table.
    LoadHnHisBridgeFunctions();
    if (!HnHisBridgeLogin(ask))
        return false;
    LoadHnHisBridgeDiseases(db);
    // Set last, so a failed login is tried again at the next call. An empty disease list does not
    // hold it back.
    e.gHisBridgeReady = true;
    return true;
}

void resetEmployeeBridge()
{
    BridgeState& s = state();
    // The pointer is null when no library was ever requested. Clearing the table as well makes
    // CallHnHisBridge refuse every position until it is loaded again.
    if (s.lib)
        s.lib->unload();
    s.lib.reset();
    s.functions.clear();
    s.diseases.clear();
}

} // namespace his::interfaces

// The insurance client stand-in: watches its exchange folders for request.txt and answers each
// request with reply.txt as its scenario INI says (success with values, a refusal, an error text,
// or no answer at all). It speaks GBK with CR LF lines, like the real client.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>
#include <QTimer>
#include <map>
#include <set>
#include <vector>

namespace {

QString fromGbk(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    return dec.isValid() ? QString(dec.decode(bytes)) : QString::fromLocal8Bit(bytes);
}

QByteArray toGbk(const QString& text)
{
    QStringEncoder enc("GBK");
    return enc.isValid() ? QByteArray(enc.encode(text)) : text.toLocal8Bit();
}

// UTF-8 when the bytes are valid UTF-8, else GBK.
QString decodeSettings(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromGbk(bytes) : text;
}

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

// The scenario: sections without case, keys in file order (the reply values keep that order).
struct Scenario {
    std::map<QString, std::vector<std::pair<QString, QString>>> sections;

    static Scenario read(const QString& path)
    {
        Scenario s;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return s;
        QString current;
        for (QString line : splitLines(decodeSettings(f.readAll()))) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                current = line.mid(1, line.size() - 2).trimmed().toLower();
                s.sections[current];
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                s.sections[current].emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
        return s;
    }
    const std::vector<std::pair<QString, QString>>* section(const QString& name) const
    {
        const auto it = sections.find(name.toLower());
        return it == sections.end() ? nullptr : &it->second;
    }
    QString value(const QString& sec, const QString& key, const QString& def = {}) const
    {
        if (const auto* s = section(sec))
            for (const auto& [k, v] : *s)
                if (k.compare(key, Qt::CaseInsensitive) == 0)
                    return v;
        return def;
    }
};

// Keys that steer the answer; every other key of a section is a reply value.
const std::set<QString> controlKeys{QStringLiteral("answer"), QStringLiteral("reason"), QStringLiteral("error"),
                                    QStringLiteral("delayms"), QStringLiteral("section"), QStringLiteral("echo"),
                                    QStringLiteral("amounts"), QStringLiteral("fundratio"), QStringLiteral("accountratio"),
                                    QStringLiteral("docprefix"), QStringLiteral("unknown"), QStringLiteral("serial"),
                                    QStringLiteral("exitafter")};

QString existingFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return {};
}

// The card service: two-line requests without an id ("[control]" frees the reader port,
// "[reset]" reads a one-card's raw data, "[mzghsk]" swipes an insurance card). Their replies
// carry the values at fixed lines: line 4 the card number (or the raw data), line 5 the id.
// Scenario section [card]: answer=success|refuse|none, cardno=, id0000=, data=, reason=.
bool isCardServiceRequest(const QString& section, const QStringList& request)
{
    QStringList lines = request;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString s = section.toLower();
    return lines.size() == 2 && (s == u"control" || s == u"reset" || s == u"mzghsk");
}

QStringList cardServiceReply(const Scenario& scenario, const QString& section)
{
    const QString answer = scenario.value(QStringLiteral("card"), QStringLiteral("answer"), QStringLiteral("success")).toLower();
    if (answer == u"none")
        return {};
    QStringList reply{u'[' + section + u']', QStringLiteral("reply=TRUE")};
    if (answer != u"success") {
        reply << QStringLiteral("success=FALSE")
              << scenario.value(QStringLiteral("card"), QStringLiteral("reason"), QStringLiteral("无卡"));
        return reply;
    }
    reply << QStringLiteral("success=TRUE");
    const QString s = section.toLower();
    if (s == u"reset")
        reply << QStringLiteral("data=") + scenario.value(QStringLiteral("card"), QStringLiteral("data"));
    else if (s == u"mzghsk")
        reply << QStringLiteral("cardno=") + scenario.value(QStringLiteral("card"), QStringLiteral("cardno"))
              << QStringLiteral("id0000=") + scenario.value(QStringLiteral("card"), QStringLiteral("id0000"));
    return reply;
}

// The item query's answer: after its values a "[xmsfmx]" block of four lines per item, from the
// section's item= keys ("code|name|flag|usage"), counted in cfxms0.
QStringList itemQueryLines(const Scenario& scenario, const QString& key)
{
    QStringList items;
    if (const auto* values = scenario.section(key))
        for (const auto& [k, v] : *values)
            if (k.compare(QStringLiteral("item"), Qt::CaseInsensitive) == 0)
                items << v;
    QStringList lines{QStringLiteral("cfxms0=") + QString::number(items.size()), QStringLiteral("[xmsfmx]")};
    for (const QString& item : items) {
        const QStringList parts = item.split(u'|');
        for (int i = 0; i < 4; ++i)
            lines << parts.value(i).trimmed();
    }
    return lines;
}

// Settlement scenarios with amounts: a section with "amounts=request" answers from the request's
// summary sections (insured items [yb0000]/[nh0000], others [fyb000]/[fnh000]): the fund pays
// "fundratio" (default 0.5) and the account "accountratio" (default 0.3) of the insured items,
// the person the rest; bcbxf0 is the whole cost and "djlsh0" numbers the settled documents. A
// reversal section with "amounts=document" answers with the negated amounts of the document
// named by cxdjh0 and refuses an unknown one. Every request is appended to received.txt in its folder.
struct SettledDocument {
    QString fund, account, self, total;
};

QString yuanText(qint64 fen) { return QString::number(fen / 100) + u'.' + QString::number(qAbs(fen % 100)).rightJustified(2, u'0'); }

qint64 fenOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? qRound64(v * 100) : 0;
}

QString requestValue(const QStringList& request, const QString& key)
{
    for (const QString& line : request) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// The sum of a summary section's "name=value" lines.
qint64 sectionFen(const QStringList& request, const QStringList& names)
{
    qint64 sum = 0;
    bool inside = false;
    for (const QString& line : request) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            inside = names.contains(t.mid(1, t.size() - 2), Qt::CaseInsensitive);
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (inside && eq > 0)
            sum += fenOf(t.mid(eq + 1));
    }
    return sum;
}

std::map<QString, SettledDocument>& settledDocuments()
{
    static std::map<QString, SettledDocument> documents;
    return documents;
}

// The computed values of a settlement or reversal; false refuses with `reason`.
bool settlementAmounts(const Scenario& scenario, const QString& key, const QStringList& request, QStringList& values,
                       QString& reason)
{
    const QString mode = scenario.value(key, QStringLiteral("amounts")).toLower();
    if (mode == u"request") {
        const qint64 insured = sectionFen(request, {QStringLiteral("yb0000"), QStringLiteral("nh0000")});
        const qint64 other = sectionFen(request, {QStringLiteral("fyb000"), QStringLiteral("fnh000")});
        const double fundRatio = scenario.value(key, QStringLiteral("fundratio"), QStringLiteral("0.5")).toDouble();
        const double accountRatio = scenario.value(key, QStringLiteral("accountratio"), QStringLiteral("0.3")).toDouble();
        const qint64 fund = qRound64(insured * fundRatio), account = qRound64(insured * accountRatio);
        const qint64 total = insured + other, self = total - fund - account;
        static int serial = 0;
        const QString doc = scenario.value(key, QStringLiteral("docprefix"), QStringLiteral("DJ")) + QString::number(++serial).rightJustified(6, u'0');
        values << QStringLiteral("bcbxf0=") + yuanText(total) << QStringLiteral("jjzfe0=") + yuanText(fund)
               << QStringLiteral("zhzfe0=") + yuanText(account) << QStringLiteral("grzfe0=") + yuanText(self)
               << QStringLiteral("djlsh0=") + doc;
        settledDocuments()[doc] = {yuanText(fund), yuanText(account), yuanText(self), yuanText(total)};
    } else if (mode == u"document") {
        const QString doc = requestValue(request, QStringLiteral("cxdjh0"));
        const auto it = settledDocuments().find(doc);
        if (it == settledDocuments().end() && scenario.value(key, QStringLiteral("unknown")).toLower() != u"accept") {
            reason = QStringLiteral("医保单据[") + doc + QStringLiteral("]不存在");
            return false;
        }
        const SettledDocument d = it == settledDocuments().end() ? SettledDocument{} : it->second;
        values << QStringLiteral("djlsh0=") + doc << QStringLiteral("jjzfe0=-") + d.fund << QStringLiteral("zhzfe0=-") + d.account
               << QStringLiteral("grzfe0=-") + d.self;
        if (it != settledDocuments().end())
            settledDocuments().erase(it);
    }
    return true;
}

// Visit registrations of the settlement window: a section with "serial=<key>" answers with a new
// serial under that key ("tjlsh0" for a check-up visit, "ghlsh0" for an ordinary one), numbered
// after "docprefix". A settlement of a card-less or rural patient names the hospital's settlement
// ("yy_djlsh0"); the reply gives it back as "yyjsdh".
QStringList registrationSerial(const Scenario& scenario, const QString& key, const QStringList& request)
{
    QStringList values;
    const QString serialKey = scenario.value(key, QStringLiteral("serial"));
    if (!serialKey.isEmpty()) {
        static int registered = 0;
        values << serialKey + u'=' + scenario.value(key, QStringLiteral("docprefix"), QStringLiteral("GH"))
                      + QString::number(++registered).rightJustified(6, u'0');
    }
    const QString hospitalSettlement = requestValue(request, QStringLiteral("yy_djlsh0"));
    if (!hospitalSettlement.isEmpty())
        values << QStringLiteral("yyjsdh=") + hospitalSettlement;
    return values;
}

// Registrations with serials: a section with "amounts=registration" answers a registration
// ([mzgh], [tjdj] ...) with a new serial ("ghlsh0", or "tjlsh0" for a check-up; numbered after
// "docprefix", default "GH") and the fee the request sent ("ghfy00"), and keeps the serial; a
// reversal section with "amounts=registrationdocument" ([mzghcx], [tjdjcx]) undoes a kept serial
// and refuses one it never gave.
std::set<QString>& registeredSerials()
{
    static std::set<QString> serials;
    return serials;
}

bool registrationAmounts(const Scenario& scenario, const QString& key, const QString& section, const QStringList& request,
                         QStringList& values, QString& reason)
{
    const QString mode = scenario.value(key, QStringLiteral("amounts")).toLower();
    const bool checkup = section.toLower().startsWith(QStringLiteral("tj"));
    const QString serialKey = checkup ? QStringLiteral("tjlsh0") : QStringLiteral("ghlsh0");
    if (mode == u"registration") {
        static int serial = 0;
        const QString no = scenario.value(key, QStringLiteral("docprefix"), QStringLiteral("GH")) + QString::number(++serial).rightJustified(6, u'0');
        registeredSerials().insert(no);
        values << serialKey + u'=' + no << QStringLiteral("ghfy00=") + requestValue(request, QStringLiteral("ghfy00"));
    } else if (mode == u"registrationdocument") {
        const QString no = requestValue(request, serialKey);
        if (!registeredSerials().erase(no)) {
            reason = QStringLiteral("医保挂号[") + no + QStringLiteral("]不存在");
            return false;
        }
    }
    return true;
}

void appendReceived(const QString& folder, const QStringList& request)
{
    QFile f(QDir(folder).filePath(QStringLiteral("received.txt")));
    if (f.open(QIODevice::Append))
        f.write(toGbk(request.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

class Client : public QObject {
public:
    Client(Scenario scenario, QStringList folders, int pollMs)
        : m_scenario(std::move(scenario)), m_folders(std::move(folders))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(pollMs);
    }

private:
    void poll()
    {
        for (const QString& folder : m_folders) {
            const QString path = existingFile(folder, QStringLiteral("request.txt"));
            if (path.isEmpty()) {
                m_seen.erase(folder);
                continue;
            }
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            if (m_seen[folder] == bytes)
                continue;   // answered, waiting or deliberately silent
            m_seen[folder] = bytes;
            handle(folder, splitLines(fromGbk(bytes)));
        }
    }

    void handle(const QString& folder, const QStringList& request)
    {
        QString section = request.value(0).trimmed();
        if (section.startsWith(u'[') && section.endsWith(u']'))
            section = section.mid(1, section.size() - 2);
        QString id;
        for (const QString& line : request) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.left(eq).trimmed() == u"requestid")
                id = line.mid(eq + 1).trimmed();
        }
        if (isCardServiceRequest(section, request) && m_scenario.section(QStringLiteral("card"))) {
            const QStringList reply = cardServiceReply(m_scenario, section);
            QTextStream(stdout) << "card request [" << section << "]" << Qt::endl;
            if (!reply.isEmpty())
                writeReply(folder, reply);
            return;
        }
        const QString key = m_scenario.section(section) ? section : QStringLiteral("default");
        const QString answer = m_scenario.value(key, QStringLiteral("answer"),
                                                m_scenario.section(key) ? QStringLiteral("success") : QStringLiteral("refuse"))
                                   .toLower();
        QTextStream(stdout) << "request [" << section << "] " << answer << Qt::endl;
        appendReceived(folder, request);
        if (answer == u"none")
            return;
        QStringList computed;
        QString computedRefusal;
        const bool computedOk = settlementAmounts(m_scenario, key, request, computed, computedRefusal)
                                && registrationAmounts(m_scenario, key, section, request, computed, computedRefusal);

        QStringList reply;
        reply << u'[' + m_scenario.value(key, QStringLiteral("section"), section) + u']' << QStringLiteral("reply=TRUE");
        if (answer == u"success" && !computedOk) {
            reply << QStringLiteral("success=FALSE") << QStringLiteral("error=") + computedRefusal;
        } else if (answer == u"success") {
            reply << QStringLiteral("success=TRUE") << QStringLiteral("error=") << computed
                  << registrationSerial(m_scenario, key, request);
        } else if (answer == u"error") {
            reply << QStringLiteral("success=FALSE")
                  << QStringLiteral("error=") + m_scenario.value(key, QStringLiteral("error"), QStringLiteral("ORA-20001: 医保中心处理失败!*"));
        } else {
            const QString fallback = m_scenario.section(key) ? QStringLiteral("医保中心拒绝办理")
                                                             : QStringLiteral("模拟接口未配置交易[") + section + u']';
            reply << QStringLiteral("success=FALSE") << QStringLiteral("error=") + m_scenario.value(key, QStringLiteral("reason"), fallback);
        }
        if (m_scenario.value(key, QStringLiteral("echo"), QStringLiteral("Y")).toUpper() != u"N" && !id.isEmpty())
            reply << QStringLiteral("requestid=") + id;
        if (const auto* values = m_scenario.section(key))
            for (const auto& [k, v] : *values)
                if (!controlKeys.count(k.toLower()) && k.compare(QStringLiteral("item"), Qt::CaseInsensitive) != 0)
                    reply << k + u'=' + v;
        if (answer == u"success" && key.compare(QStringLiteral("xmsfcx"), Qt::CaseInsensitive) == 0)
            reply << itemQueryLines(m_scenario, key);

        const int delay = m_scenario.value(key, QStringLiteral("delayms"), QStringLiteral("0")).toInt();
        // "exitafter=Y": the client dies right after this reply, as one that crashed would.
        const bool exitAfter = m_scenario.value(key, QStringLiteral("exitafter")).toUpper() == u"Y";
        QTimer::singleShot(delay, this, [folder, reply, exitAfter] {
            writeReply(folder, reply);
            if (exitAfter) {
                QTextStream(stdout) << "exit after the reply" << Qt::endl;
                QCoreApplication::exit(3);
            }
        });
    }

    // The reply is written beside and renamed into place; the request is gone before it appears.
    static void writeReply(const QString& folder, const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += toGbk(l) + "\r\n";
        const QDir dir(folder);
        const QString temp = dir.filePath(QStringLiteral("reply.tmp"));
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return;
        f.close();
        const QString request = existingFile(folder, QStringLiteral("request.txt"));
        if (!request.isEmpty())
            QFile::remove(request);
        const QString target = dir.filePath(QStringLiteral("reply.txt"));
        QFile::remove(target);
        QFile::rename(temp, target);
    }

    Scenario m_scenario;
    QStringList m_folders;
    QTimer m_poll;
    std::map<QString, QByteArray> m_seen;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString iniPath = args.size() > 1
                                ? args[1]
                                : QDir(app.applicationDirPath()).filePath(QFileInfo(app.applicationFilePath()).baseName() + QStringLiteral(".ini"));
    const Scenario scenario = Scenario::read(iniPath);
    const QDir base = QFileInfo(iniPath).absoluteDir();
    QStringList folders;
    for (const char* key : {"DIR", "NHDIR"}) {
        const QString dir = scenario.value(QStringLiteral("main"), QString::fromLatin1(key));
        if (!dir.isEmpty() && !folders.contains(base.absoluteFilePath(dir)))
            folders << base.absoluteFilePath(dir);
    }
    if (folders.isEmpty()) {
        QTextStream(stderr) << "no exchange folder: " << iniPath << " [MAIN] DIR" << Qt::endl;
        return 2;
    }
    for (const QString& f : folders)
        QDir().mkpath(f);
    Client client(scenario, folders, scenario.value(QStringLiteral("main"), QStringLiteral("POLLMS"), QStringLiteral("100")).toInt());
    QTextStream(stdout) << "watching " << folders.join(u", ") << Qt::endl;
    return app.exec();
}

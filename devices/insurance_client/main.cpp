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
                                    QStringLiteral("delayms"), QStringLiteral("section"), QStringLiteral("echo")};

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
        if (answer == u"none")
            return;

        QStringList reply;
        reply << u'[' + m_scenario.value(key, QStringLiteral("section"), section) + u']' << QStringLiteral("reply=TRUE");
        if (answer == u"success") {
            reply << QStringLiteral("success=TRUE") << QStringLiteral("error=");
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
        QTimer::singleShot(delay, this, [folder, reply] { writeReply(folder, reply); });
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

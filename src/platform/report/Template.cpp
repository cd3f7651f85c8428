#include "Template.h"

#include "ReportError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace his::report {

namespace {

Qt::Alignment alignment(const QString& name)
{
    if (name == u"center" || name == u"centre")
        return Qt::AlignHCenter | Qt::AlignTop;
    if (name == u"right")
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

Template Template::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("template %1 cannot be read").arg(path));
    return parse(file.readAll(), path);
}

Template Template::parse(const QByteArray& json, const QString& origin)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        throw ReportError(QStringLiteral("template %1 is not valid: %2").arg(origin, error.errorString()));
    const QJsonObject root = doc.object();
    Template t;
    const QJsonObject paper = root.value(u"paper").toObject();
    t.paper.widthMm = paper.value(u"widthMm").toDouble(210);
    t.paper.lengthMm = paper.value(u"lengthMm").toDouble(297);
    if (paper.value(u"orientation").toString() == u"landscape")
        t.paper.orientation = QPageLayout::Landscape;
    const QJsonObject margins = root.value(u"margins").toObject();
    t.leftMm = margins.value(u"leftMm").toDouble(0);
    t.topMm = margins.value(u"topMm").toDouble(0);
    const QJsonValue objects = root.value(u"objects");
    if (!objects.isArray())
        throw ReportError(QStringLiteral("template %1 has no objects").arg(origin));
    for (const QJsonValue& v : objects.toArray()) {
        const QJsonObject o = v.toObject();
        TemplateObject obj;
        obj.name = o.value(u"name").toString();
        obj.rect = QRectF(o.value(u"x").toDouble(), o.value(u"y").toDouble(), o.value(u"w").toDouble(),
                          o.value(u"h").toDouble());
        obj.text = o.value(u"text").toString();
        const QJsonObject f = o.value(u"font").toObject();
        if (f.contains(u"family"))
            obj.font.family = f.value(u"family").toString();
        obj.font.pointSize = f.value(u"size").toDouble(obj.font.pointSize);
        obj.font.bold = f.value(u"bold").toBool(false);
        obj.align = alignment(o.value(u"align").toString());
        obj.visible = o.value(u"visible").toBool(true);
        obj.fixed = o.value(u"fixed").toBool(false);
        obj.band = o.value(u"band").toString().trimmed().toLower();
        t.m_objects.push_back(std::move(obj));
    }
    return t;
}

TemplateObject* Template::find(const QString& name, Qt::CaseSensitivity cs)
{
    for (TemplateObject& o : m_objects)
        if (o.name.compare(name, cs) == 0)
            return &o;
    return nullptr;
}

void Template::clearTexts()
{
    for (TemplateObject& o : m_objects)
        if (!o.fixed)
            o.text.clear();
}

Page Template::build(const std::function<QString(const QString&)>& field) const
{
    static const QRegularExpression expression(QStringLiteral("\\[([A-Za-z0-9_]+)\\]"));
    Page page;
    page.paper = paper;
    for (const TemplateObject& o : m_objects) {
        if (!o.visible)
            continue;
        QString text = o.text;
        if (text.contains(u'[')) {
            QString out;
            qsizetype at = 0;
            for (auto it = expression.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                out += text.mid(at, m.capturedStart() - at);
                out += field ? field(m.captured(1)) : QString();
                at = m.capturedEnd();
            }
            text = out + text.mid(at);
        }
        TextItem item;
        item.name = o.name;
        item.rect = o.rect.translated(leftMm, topMm);
        item.text = text;
        item.font = o.font;
        item.align = o.align;
        page.items.emplace_back(std::move(item));
    }
    return page;
}

} // namespace his::report

/*
 * Turns a JSON print template into positioned text items and writes it back as JSON. Parsing fills
 * the paper, the margins and a list of text objects in file order; a program may then find objects
 * by name, clear or set their texts, and build a page or save. Building leaves the template
 * unchanged, so one loaded template can give many pages. Each replaced field value comes from a
 * callback, which keeps data access out of here. Failures to read, parse or write are thrown as
 * ReportError.
 */
#include "Template.h"

#include "ReportError.h"

#include <QFile>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace his::report {

namespace {

// The vertical part is top in every case; a missing or unknown name, or one in other letter case
// such as "Right", falls through to left.
Qt::Alignment alignment(const QString& name)
{
    if (name == u"center" || name == u"centre")
        return Qt::AlignHCenter | Qt::AlignTop;
    if (name == u"right")
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

// Reads the file whole and leaves the checks on its content to parse, passing the path on so that
// the error texts name the file.
Template Template::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("template %1 cannot be read").arg(path));
    return parse(file.readAll(), path);
}

// Strict only about the outline: the root must be an object and "objects" an array. Any other
// missing or mistyped value quietly takes its default, so a template without "paper" gets 210 x
// 297 mm.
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
    // An entry that is not a JSON object is not rejected: toObject gives an empty one, which
    // becomes a nameless object with an empty box.
    for (const QJsonValue& v : objects.toArray()) {
        const QJsonObject o = v.toObject();
        TemplateObject obj;
        obj.name = o.value(u"name").toString();
        obj.rect = QRectF(o.value(u"x").toDouble(), o.value(u"y").toDouble(), o.value(u"w").toDouble(),
                          o.value(u"h").toDouble());
        obj.text = o.value(u"text").toString();
        const QJsonObject f = o.value(u"font").toObject();
        // Tested first because toString of a missing key gives an empty string, which would wipe
        // the default family; the size below passes its default in instead.
        if (f.contains(u"family"))
            obj.font.family = f.value(u"family").toString();
        obj.font.pointSize = f.value(u"size").toDouble(obj.font.pointSize);
        obj.font.bold = f.value(u"bold").toBool(false);
        obj.align = alignment(o.value(u"align").toString());
        // These defaults have to agree with toJson, which leaves out "visible" when true and
        // "fixed" when false.
        obj.visible = o.value(u"visible").toBool(true);
        obj.fixed = o.value(u"fixed").toBool(false);
        obj.band = o.value(u"band").toString().trimmed().toLower();
        t.m_objects.push_back(std::move(obj));
    }
    return t;
}

QByteArray Template::toJson() const
{
    QJsonObject root;
    root.insert(QLatin1String("paper"),
                QJsonObject{{QLatin1String("widthMm"), paper.widthMm},
                            {QLatin1String("lengthMm"), paper.lengthMm},
                            {QLatin1String("orientation"),
                             paper.orientation == QPageLayout::Landscape ? QLatin1String("landscape") : QLatin1String("portrait")}});
    root.insert(QLatin1String("margins"), QJsonObject{{QLatin1String("leftMm"), leftMm}, {QLatin1String("topMm"), topMm}});
    QJsonArray objects;
    for (const TemplateObject& o : m_objects) {
        QJsonObject j{{QLatin1String("name"), o.name},
                      {QLatin1String("x"), o.rect.x()},
                      {QLatin1String("y"), o.rect.y()},
                      {QLatin1String("w"), o.rect.width()},
                      {QLatin1String("h"), o.rect.height()},
                      {QLatin1String("text"), o.text},
                      {QLatin1String("font"), QJsonObject{{QLatin1String("family"), o.font.family},
                                                          {QLatin1String("size"), o.font.pointSize},
                                                          {QLatin1String("bold"), o.font.bold}}}};
        // Left alignment is not written, since parse falls back to it when "align" is missing.
        if (o.align & Qt::AlignHCenter)
            j.insert(QLatin1String("align"), QLatin1String("center"));
        else if (o.align & Qt::AlignRight)
            j.insert(QLatin1String("align"), QLatin1String("right"));
        if (!o.visible)
            j.insert(QLatin1String("visible"), false);
        if (o.fixed)
            j.insert(QLatin1String("fixed"), true);
        if (!o.band.isEmpty())
            j.insert(QLatin1String("band"), o.band);
        objects.append(j);
    }
    root.insert(QLatin1String("objects"), objects);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void Template::save(const QString& path) const
{
    QSaveFile file(path);
    // The order matters: QSaveFile writes to a temporary file and replaces the target only in
    // commit, so a failed open or write stops the chain with the old file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit())
        throw ReportError(QStringLiteral("template %1 cannot be written").arg(path));
}

// With duplicate names the first object in file order wins. The pointer goes into m_objects, so
// adding or removing objects can invalidate it.
TemplateObject* Template::find(const QString& name, Qt::CaseSensitivity cs)
{
    for (TemplateObject& o : m_objects)
        if (o.name.compare(name, cs) == 0)
            return &o;
    return nullptr;
}

void Template::clearTexts()
{
    // A cleared text loses its field expressions too, so build gives nothing for that object until
    // a program sets a new text.
    for (TemplateObject& o : m_objects)
        if (!o.fixed)
            o.text.clear();
}

Page Template::build(const std::function<QString(const QString&)>& field) const
{
    // Only ASCII letters, digits and underscores count as a column name; other bracketed text,
    // such as "[]" or "[a b]", is printed as it stands.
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
            // Copies the text between matches and puts the field values in their place. In "No.
            // [ID]/[X]" the first match spans 4 to 8, so "No. " and the value of ID are added and
            // copying resumes at 8 with "/". Matching runs over the original text, so brackets
            // inside a value are not expanded again.
            for (auto it = expression.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                out += text.mid(at, m.capturedStart() - at);
                // An empty std::function would throw when called, so without a callback each
                // expression becomes empty text.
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

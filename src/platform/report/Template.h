#pragma once

#include "Page.h"

#include <QString>
#include <functional>
#include <vector>

namespace his::report {

// A text object of a template: a name, a box in millimetres on the page, a font and its text. The
// text may hold field expressions "[COLUMN]", replaced by the column's value when the page is
// built; a program sets an object's text by name. There is no script.
struct TemplateObject {
    QString name;
    QRectF rect;
    QString text;
    TextFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool visible = true;
    bool fixed = false;   // a printed caption: kept when the data objects are emptied
    // A report layout's band ("title" when empty, "header", "detail", "summary", "footer"); y is
    // then measured from the band's top. A one-page template has no bands.
    QString band;
};

// A print template file of our own (JSON; docs/templates.md): the paper and its text objects.
class Template {
public:
    // Loads the file at that full path. Throws ReportError when it is missing or not a template.
    static Template load(const QString& path);
    static Template parse(const QByteArray& json, const QString& origin = {});
    // The template as its file holds it (parse gives it back); save writes it whole or throws
    // ReportError, leaving the old file when the new one cannot be written.
    QByteArray toJson() const;
    void save(const QString& path) const;

    Paper paper;
    double leftMm = 0;
    double topMm = 0;

    std::vector<TemplateObject>& objects() { return m_objects; }
    const std::vector<TemplateObject>& objects() const { return m_objects; }
    // By name, letter case ignored (or exact); nullptr when there is none.
    TemplateObject* find(const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    // Empties the text of every data object (captions stay).
    void clearTexts();

    // One page: each visible object at its box shifted by the margins, its field expressions
    // replaced by `field` (unknown columns give an empty text).
    Page build(const std::function<QString(const QString& column)>& field = {}) const;

private:
    std::vector<TemplateObject> m_objects;
};

} // namespace his::report

#pragma once

#include "cards/engine/CardIssue.h"
#include "cards/engine/HealthCardIssue.h"

#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <optional>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

namespace his::db {
class Connection;
class ResultSet;
}
namespace his::widgets {
class TInputEditBDE;
}

// The pieces the card issue windows and the patient window build alike.
namespace his::cards {

// An edit or a list of those windows, named for the key scripts and the required-field rules.
QLineEdit* cardLine(QWidget* parent, const char* name);
QComboBox* cardList(QWidget* parent, const char* name, const QStringList& items, bool editable = true);
// One column of the rows, trimmed.
QStringList textsOf(const db::ResultSet& rows, QStringView column);
// The occupations the health card windows offer, a blank first.
QStringList OccupationChoices();

// The person, contact and deposit fields the card desks name alike, read into the form by their
// names: a field may be an edit in one desk and a list in the other.
void ReadNamedFields(const QWidget* window, CardIssueForm& f);

// The contract unit picker ("TfrmMZSF_ShowTYDWMC"): the unit chosen goes into the two edits.
void PickContractUnit(QWidget* window, QLineEdit* unitId, QLineEdit* unitName);

// How a window's mzjksetfocus.INI rule moves the focus after a caption's field.
struct IniFocus {
    QString sectionSuffix;        // "" for the card desk, "_GZ", "_SMK"
    bool onlyFocusable = false;   // the control named must be visible, enabled and take the focus
};
// True when the INI names where the focus goes after `caption` (focused when found); false
// when it leaves the window its own order ("N").
bool FocusNextFromIni(QWidget* window, const IniFocus& how, const QString& caption);

// One step of a window's Enter order: from a field, by its caption in the INI rules, to the next.
struct EnterStep {
    QWidget* from;
    const char* caption;
    QWidget* to;
};
// Enter in `field`: the INI's rule for its step's caption, else the step's next field; false when
// no step starts at the field (the window then moves on its own way).
bool FollowEnterStep(QWidget* window, const IniFocus& how, std::initializer_list<EnterStep> steps, QWidget* field);

// The edit inside a date picker or a list speaks for its field: `watched` becomes that field.
QWidget* FieldOf(QObject*& watched);

// The address dictionary's look-up (name, pinyin and wubi codes, the id hidden), hidden until a
// level is picked.
widgets::TInputEditBDE* AddressLookup(QWidget* parent);

// The card in the reader, read as the given card kind, for the health card windows' save.
class KindReaderDesk : public HealthCardDesk {
public:
    explicit KindReaderDesk(QString kind) : m_kind(std::move(kind)) {}
    bool readCard(QString& cardNo, QString& innerNo) override;

private:
    QString m_kind;
};

// The four address levels (province, city, town, village) with the dictionary's look-up laid over
// the level picked, and the ids chosen of the first three, each the next level's parent.
class AddressLevels {
public:
    // How a picked level's look-up starts: with the text typed (the village's field taking the
    // town's), or blank but for the village's own text (its field taking the town's untrimmed).
    enum class Seed { Typed, VillageOnly };
    AddressLevels(widgets::TInputEditBDE* lookup, std::array<QLineEdit*, 4> fields, Seed seed);
    widgets::TInputEditBDE* lookup() const { return m_lookup; }
    QLineEdit* field(int level) const { return m_fields[size_t(level - 1)]; }
    // The level (1 to 4) of a field, 0 for none of them.
    int levelOf(const QObject* field) const;
    // The dictionary's default entries; a province without one shows `provinceWithout` when given,
    // the other levels without one clear their text or keep it (`clearWithout`).
    void loadDefaults(db::Connection& db, const std::optional<QString>& provinceWithout, bool clearWithout);
    void pick(int level);
    // Takes the look-up's choice into the level's field when it is open: that level, else 0.
    int choose();

private:
    widgets::TInputEditBDE* m_lookup;
    std::array<QLineEdit*, 4> m_fields;
    Seed m_seed;
    int m_level = 0;
    std::array<QString, 3> m_ids{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

} // namespace his::cards

#pragma once

#include "FeeBill.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace his::db {
class Connection;
class Row;
}

// Importing the doctor's prescriptions, medical-technology orders and the lines of an existing
// bill into the fee bill. Reads only: what the documents must be marked with is collected and
// written by the charge's own save.
namespace his::charge {

inline const QString ImportKindRx = QStringLiteral("0");
inline const QString ImportKindOrder = QStringLiteral("1");
inline const QString ImportKindBill = QStringLiteral("2");

// What the import reads of the fee window.
struct ImportContext {
    QString patientId;         // BRID00
    QString insId;             // PatientInsId
    QString centreClass;       // InsCentreClass
    QString patientClass;      // InsPatientClass
    QString feeClassNo;        // edFBBH00
    QString feeClassName;      // edFBMC00
    bool feeClassChanged = false;
    bool cashAccountClass = false; // edYJJZH0 reads "现金结算"
    QString registrationNo;    // edMZH000
    QString siteHospitalId;    // gSiteHospitalId

    QString skinTestNotChecked = QStringLiteral("N"); // SF_FYDJSFTSWPSCF
    QString insuredNoDecoction = QStringLiteral("N"); // SF_YBFYDJSFZDBSDJF
    QString firstDecoctionItem = QStringLiteral("0"); // YF_ZYJYF_SFDM_FIRST
    QString decoctionSurcharge = QStringLiteral("0"); // SF_ZYDJFJFBM
    QString orderReduction = QStringLiteral("Y");     // SF_SFXYBFSJMJE
    // A scheme with a mapping of its own maps the lines itself: the insured mapping stays off.
    bool insuredMapping = true;
    // The decoction fee is YF_ZYJYF_SFDM alone, whatever the daily times or the site.
    bool plainDecoction = false;

    bool insured() const;
    // The lines take the insured mapping of the centre.
    bool mapsInsured() const { return insuredMapping && insured(); }
    bool letteredSite() const;
};

enum class ImportStatus { Added, AlreadyOnBill, SkinTestAllergic, SkinTestMissing, DecoctionItemError, LineLimit };

struct ImportResult {
    ImportStatus status = ImportStatus::Added;
    QString caption; // of the message to show; empty when none
    QString text;
    int linesAdded = 0;
};

// Marks of the imported documents that the charge's save writes (SFXJJZ, ZYDJS0).
struct DocumentMarks {
    std::vector<std::pair<QString, QString>> cashFlags; // prescription, flag "1" or "0"
    QStringList decoctionsCleared;                      // prescriptions whose ZYDJS0 goes to 0

    bool empty() const { return cashFlags.empty() && decoctionsCleared.empty(); }
    void clear();
    // Runs only inside the caller's open save; sends no commit.
    void apply(db::Connection& db) const;
};

// The window's fields of the import.
struct ImportState {
    QString LastImportedDocNo;
    QString ImportMark;
    DocumentMarks marks;
};

class FeeImporter {
public:
    FeeImporter(db::Connection& db, FeeBill& bill, ImportState& state) : m_db(db), m_bill(bill), m_state(state) {}

    // AddPrescriptionsAndOrders without the window: `currentRow` is the grid's current row and
    // moves with the lines placed. A document whose lines do not fit is refused whole.
    ImportResult import(int& currentRow, const ImportContext& context, const QString& docNo, const QString& kind);

private:
    struct Pending {
        FeeLine line;
        bool inheritAbove = false; // department and doctor of the row above
        bool reprice = false;      // the fee class changed: price it again
    };
    ImportResult importRx(int& row, const ImportContext& c, const QString& docNo);
    ImportResult importOrder(int& row, const ImportContext& c, const QString& docNo);
    ImportResult importBill(int& row, const ImportContext& c, const QString& docNo);
    bool place(int& row, std::vector<Pending>& lines, ImportResult& result);
    bool feeItemLine(const ImportContext& c, qint64 itemId, FeeLine& out);
    void amountRuleA(const ImportContext& c, const db::Row& r, FeeLine& l, bool orderLine) const;
    void mapDrug(const ImportContext& c, const QString& drugCode, FeeLine& l);
    void mapItem(const ImportContext& c, FeeLine& l, bool order);
    void remapRatio(const ImportContext& c, bool drug, const QString& itemId, FeeLine& l);

    db::Connection& m_db;
    FeeBill& m_bill;
    ImportState& m_state;
};

} // namespace his::charge

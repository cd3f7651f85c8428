#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <vector>

// The bill of the fee registration window: its lines with typed values, their pricing, the
// totals and the account ceiling. The window's grids only show it.
namespace his::charge {

// A quantity or a ratio: ten-thousandths, exact ("0.2" stays 0.2).
class Fixed4 {
public:
    constexpr Fixed4() = default;
    static constexpr Fixed4 fromUnits(std::int64_t units) { Fixed4 f; f.m_units = units; return f; }
    static constexpr Fixed4 whole(std::int64_t n) { return fromUnits(n * 10000); }
    static std::optional<Fixed4> parse(QStringView text);
    // A text that is not a number counts as 0 (the cells' rule).
    static Fixed4 parseOrZero(QStringView text);
    static Fixed4 fromDouble(double value);
    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // Shortest plain decimal text: 0.2, 1, 2.5.
    QString text() const;
    bool isZero() const { return m_units == 0; }
    constexpr auto operator<=>(const Fixed4&) const = default;

private:
    std::int64_t m_units = 0;
};

// money x factor, kept to four decimals (half away from zero).
his::Money times(his::Money money, Fixed4 factor);
// Ties to the even neighbour, to the cent.
his::Money roundHalfEven2(his::Money value);

inline constexpr int MaxLines = 300;
inline const QString RegFeeDocText = QStringLiteral("挂号记账");

// Row kinds of the hidden grid.
inline const QString RowKindRx = QStringLiteral("0");
inline const QString RowKindOrder = QStringLiteral("1");
inline const QString RowKindRegAccount = QStringLiteral("2");

// One fee line: the visible columns first, then the hidden twin.
struct FeeLine {
    QString docNo;            // 0 单据号
    QString name;             // 1 项目名称
    QString spec;             // 2 规格
    QString unit;             // 3 单位
    his::Money price;         // 4 收费标准
    Fixed4 quantity = Fixed4::whole(1); // 5 数量
    his::Money amount;        // 6 合计金额
    his::Money cash;          // 7 现金支付
    his::Money account;       // 8 记账支付
    his::Money other;         // 9 其它支付
    his::Money selfPaid;      // 10 自费额
    QString execDeptName;     // 11 执行科室
    QString doctorName;       // 12 医生
    Fixed4 shownRatio = Fixed4::whole(1); // 13 自付比例

    QString itemId;           // SFXMID, or the bill number of an open registration fee line
    QString execDeptId;
    QString doctorId;
    QString insItemCode;
    QString invoiceItemName;  // a name with "药" marks a drug line
    QString insItemFlag;      // "Y": insurance item, drawn red
    QString registerFlag;     // "1" keyed or mapped, "0" imported
    QString rowKind;          // "0" prescription, "1" order, "2" registration account line, "" keyed
    QString invoiceItemCode;
    QString orderGroupNo;
    QString insItemName;
    bool priceEditable = false;
    Fixed4 selfPayRatio = Fixed4::whole(1);
    Fixed4 otherRatio;
    his::Money selfPaidAmount; // the catalogue's wholly self-paid amount
    his::Money otherAmount;    // per unit: the other part is quantity x this
    QString detailId;
    QString linkedRxNo;
    QString insChargeAttr;
    QString drugCode;

    QString rowDoctorName;                 // ordering doctor of an imported line
    std::array<QString, 4> nationalCodes;  // GJBM00, LSCL00, JSXM00, SFXMID

    bool hasItem() const { return !name.trimmed().isEmpty(); }
    bool isRegAccountLine() const { return rowKind == RowKindRegAccount; }
};

// The columns of the bill's grid, and a line's text in each.
struct FeeColumns {
    enum Column { DocNo, Name, Spec, Unit, Price, Quantity, Amount, Cash, Account, Other, SelfPaid, Dept, Doctor, Ratio, ColumnCount };
    static QString cellText(const FeeLine& line, int column);
};

// A priced catalogue item as the item picker's query gives it.
struct PricedItem {
    QString itemId, insItemCode, insChargeAttr, invoiceItemName, insItemFlag, invoiceItemCode;
    QString name, spec, unit;
    his::Money price, cashAmount, otherAmount, selfPaidAmount;
    Fixed4 selfPayRatio = Fixed4::whole(1), otherRatio;
    std::array<QString, 3> nationalCodes; // GJBM00, LSCL00, JSXM00
};

// One line of a package for the patient's classes.
struct PackageLine {
    QString itemId, insItemCode, insChargeAttr, invoiceItemName, insItemFlag, invoiceItemCode;
    QString name, spec, unit;
    his::Money price;
    Fixed4 quantity = Fixed4::whole(1);
    Fixed4 selfPayRatio = Fixed4::whole(1), otherRatio;
};

struct IdName {
    QString id;
    QString name;
    bool isBlank() const { return id.trimmed().isEmpty(); }
};

// Where a keyed line's department and doctor come from when none was chosen.
struct LineDefaults {
    bool registrationDeptByDefault = true; // SF_ZXKSSFMRGHKS "Y"
    IdName registrationDept;               // edGHKS01, edGHKS00
    IdName visitingDoctor;                 // edJZYS00, edJZYSxm
};

// What the pricing reads of the window.
struct PricingContext {
    QString feeClassNo;        // edFBBH00
    QString feeClassName;      // edFBMC00
    bool letteredSite = false; // the site identifier sorts at or after "A"
    int roundingMode = 0;      // YF_CFMXJE_CZFS
    bool schemeWhollyCash = false; // a scheme that settles the bill itself: every line cash and self-paid
    bool feeClassCashRules = true; // fee class 3 and an insured lettered site price wholly cash (base window)
};

struct Totals {
    his::Money amount, cash, account, other, selfPay;
};

// The key-up checks of a line.
enum class LineCheck { Ok, NegativeValue, SelfPaidWrong, RatioWrong };

// The ceiling: what is left above it when a pass could lower no account part.
struct CeilingResult {
    bool applied = false;
    std::vector<std::pair<Fixed4, his::Money>> stuckGroups; // ratio, account amount left
};

struct VisitSequenceInput {
    Fixed4 defaultSelfPayRatio;
    QString prefix; // " 顺序号:" + serial under the lettered site's public-medical class, else empty
    bool drugTotalsInFen = false; // the scheme windows write the two drug totals as "0.00"
};

class FeeBill {
public:
    // A new bill holds one empty line for the first item.
    FeeBill() { m_lines.resize(1); }

    PricingContext context;

    int lineCount() const { return int(m_lines.size()); }
    FeeLine& line(int index) { return m_lines.at(size_t(index)); }
    const FeeLine& line(int index) const { return m_lines.at(size_t(index)); }
    const std::vector<FeeLine>& lines() const { return m_lines; }
    bool isFull() const { return lineCount() >= MaxLines; }
    // Appends an empty line; false (nothing added) at the limit of lines.
    bool appendLine();
    // Fills the given line, or a new last one when it holds an item; false at the limit.
    bool placeLine(int& index, const FeeLine& line);

    // PriceCurrentRow.
    void priceLine(int index);
    // Every priced line wholly cash and self-paid (a scheme that settles the bill itself).
    void applyWhollyCash();
    // RecalcGridTotals without the cursor move.
    void recalcTotals();
    const Totals& totals() const { return m_totals; }
    const std::array<QString, MaxLines>& rxNumbers() const { return m_rx; }
    const std::array<QString, MaxLines>& orderNumbers() const { return m_orders; }
    int rxCount() const;
    bool isRxOnBill(const QString& docNo) const;
    bool isOrderOnBill(const QString& docNo) const;
    // The summary line of the visit-sequence mode.
    QString visitSequenceSummary(const VisitSequenceInput& in) const;

    // The checks of a line the cashier has keyed; the self-paid amount is reset on a failure.
    LineCheck checkLine(int index, const QString& reductionItemId);

    // ApplyAccountCeiling for ceiling K (the caller checks when it applies).
    CeilingResult applyCeiling(his::Money ceiling);

    // DeleteGridRow.
    void removeLine(int index);
    // Removes every line of that row kind; how many went.
    int removeLinesOfKind(const QString& kind);
    bool hasItems() const;
    // Del on a line: the whole document, its group and its linked prescription; false for a
    // registration account line (nothing removed).
    bool deleteKey(int index);

    // A picked item into line `index` (the item column's entry).
    void enterItem(int index, const PricedItem& item, bool nationalCodes);
    // Department and doctor defaults of a keyed line, as a package entry gives them.
    void applyLineDefaults(int index, const LineDefaults& defaults);
    // A doctor picked on line `index`: every line of its document takes him; the line itself takes
    // his department when `deptFromDoctor` and it has none.
    void takeDoctor(int index, const IdName& doctor, const IdName& doctorDept, bool deptFromDoctor);
    // The lines of a package from line `index` on; returns the last line written and false in
    // `complete` when the limit of lines stopped it.
    int enterPackage(int index, const std::vector<PackageLine>& lines, const IdName& dept, const IdName& doctor,
                     const LineDefaults& defaults, bool& complete);

private:
    // Removes the lines that match until none is left; how many went.
    int removeWhere(const std::function<bool(const FeeLine&)>& matches);
    his::Money roundAmount(his::Money value, int places) const;
    void repriceWithSelfPaid(FeeLine& l) const;

    std::vector<FeeLine> m_lines;
    Totals m_totals;
    std::array<QString, MaxLines> m_rx;
    std::array<QString, MaxLines> m_orders;
};

} // namespace his::charge

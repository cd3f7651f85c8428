#pragma once

#include "charge/engine/FeeBill.h"

#include <QAbstractTableModel>
#include <functional>

namespace his::charge {

// The visible item grid over the bill: 14 columns, one row per line (the heading is the view's).
class FeeGridModel : public QAbstractTableModel, public FeeColumns {
    Q_OBJECT
public:
    explicit FeeGridModel(FeeBill& bill, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_bill(bill), m_rows(bill.lineCount()) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // After the bill changed outside the model. Rows are added or removed at the end and every
    // cell repainted: no reset, so the view keeps its cursor and an open editor stays its own.
    void refresh();
    // Runs after a typed cell was stored (the key-up checks).
    std::function<void(int row, int column)> afterEdit;
    // A line is drawn red by its self-pay ratio other than 1 instead of its insurance-item flag.
    void setColoursByRatio(bool on) { m_coloursByRatio = on; }

private:
    FeeBill& m_bill;
    int m_rows = 0;
    bool m_coloursByRatio = false;
};

} // namespace his::charge

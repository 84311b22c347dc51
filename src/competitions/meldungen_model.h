// The grid of frm_vb_mldg: one row per open report (the entries of the form's `mldg` cursor),
// with the member's name, the report's date, reason and remark and the member's book and pass
// flags. The stored rows are read in one query; the current report shows what its cursors hold,
// typed changes included. Only the current row's flags can be changed: they go into the member's
// cursor.
#pragma once

#include "engine/Value.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace engine {
class Cursor;
}

namespace competitions {

class MeldungenModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MeldungenModel(engine::Cursor& mldg, engine::Cursor& mitgl, QObject* parent = nullptr);

    // Reads the stored rows again.
    void reload();
    // The current row shows its cursors again.
    void currentChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Zeile {
        int64_t mldg = 0;
        QString mitglied, erstellt, grund, vermerk;
        bool mibu = false, wkp = false;
    };
    Zeile current() const;
    const Zeile& row(int r) const;

    engine::Cursor& mldg_;
    engine::Cursor& mitgl_;
    std::vector<Zeile> rows_;
    mutable Zeile current_;
};

} // namespace competitions

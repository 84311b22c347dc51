/*
 * Shows the open reports as a table: the rows come from one query, while the row at the report
 * cursor's position is rebuilt from the two live cursors whenever it is asked for. row() chooses
 * between the two sources and data() reads only through it. Edits run the other way, with
 * setData() putting a flag into the member cursor. Stored rows and cursor are matched by position
 * alone, so the query must give the same reports in the same order as the cursor.
 */
#include "competitions/meldungen_model.h"

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Date.h"

namespace competitions {

using engine::Value;

namespace {

// Spalten comes last and so equals the number of columns; the texts in headerData() must keep this
// order.
enum Spalte { Mitglied, Erstellt, Grund, MiBu, Wkp, Vermerk, Spalten };

QString name(const Value& vname, const Value& fname) {
    return vname.toText().trimmed() + u' ' + fname.toText().trimmed();
}

} // namespace

MeldungenModel::MeldungenModel(engine::Cursor& mldg, engine::Cursor& mitgl, QObject* parent)
    : QAbstractTableModel(parent), mldg_(mldg), mitgl_(mitgl) {
    reload();
}

void MeldungenModel::reload() {
    beginResetModel();
    rows_.clear();
    // The left join keeps a report whose member row is missing; its name parts and flags are then
    // null.
    auto rows = mldg_.database().query(QStringLiteral(
        "SELECT r.mldg, m.vname, m.fname, r.erstellt, r.grund, r.vermerk, m.mitgl_buch, m.wk_pass "
        "FROM area.mldg r LEFT JOIN area.mitgl m ON m.mid = r.mid WHERE r.status = 0 ORDER BY r.mldg"));
    // A failed query leaves the table empty, since the old rows are already gone; the reset is
    // closed either way.
    if (rows.ok()) {
        rows_.reserve(rows->size());
        for (const engine::Row& r : *rows)
            rows_.push_back({r[0].toInt(), name(r[1], r[2]), r[3].toDate().toGerman(),
                             r[4].toText().trimmed(), r[5].toText().trimmed(), r[6].toBool(), r[7].toBool()});
    }
    endResetModel();
}

void MeldungenModel::currentChanged() {
    const int r = mldg_.position();
    if (r >= 0 && r < rowCount())
        emit dataChanged(index(r, 0), index(r, Spalten - 1));
}

MeldungenModel::Zeile MeldungenModel::current() const {
    Zeile z;
    z.mldg = mldg_.recNo();
    // Without a member the name is a single blank and both flags read false, whatever the member
    // cursor would give.
    const bool member = !mitgl_.eof() && !mitgl_.bof();
    z.mitglied = member ? name(mitgl_.value(QStringLiteral("vname")), mitgl_.value(QStringLiteral("fname")))
                        : QStringLiteral(" ");
    z.erstellt = mldg_.value(QStringLiteral("erstellt")).toDate().toGerman();
    z.grund = mldg_.value(QStringLiteral("grund")).toText().trimmed();
    z.vermerk = mldg_.value(QStringLiteral("vermerk")).toText().trimmed();
    z.mibu = member && mitgl_.value(QStringLiteral("mitgl_buch")).toBool();
    z.wkp = member && mitgl_.value(QStringLiteral("wk_pass")).toBool();
    return z;
}

const MeldungenModel::Zeile& MeldungenModel::row(int r) const {
    // The reference returned here points to current_, which the next call for this row overwrites,
    // so it must not be kept.
    if (r == mldg_.position() && mldg_.isOpen()) {
        current_ = current();
        return current_;
    }
    return rows_[size_t(r)];
}

int MeldungenModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int MeldungenModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Spalten;
}

QVariant MeldungenModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Zeile& z = row(index.row());
    // The flag columns answer with a check state only; asked for display text they reach the
    // default below and stay empty.
    if (role == Qt::CheckStateRole && (index.column() == MiBu || index.column() == Wkp))
        return (index.column() == MiBu ? z.mibu : z.wkp) ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Mitglied:
        return z.mitglied;
    case Erstellt:
        return z.erstellt;
    case Grund:
        return z.grund;
    case Vermerk:
        return z.vermerk;
    default:
        return {};
    }
}

bool MeldungenModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The member cursor stands for the current report's member, so another row's flag cannot be
    // written through it.
    if (role != Qt::CheckStateRole || index.row() != mldg_.position() || mitgl_.eof() || mitgl_.bof())
        return false;
    const QString field = index.column() == MiBu ? QStringLiteral("mitgl_buch") : QStringLiteral("wk_pass");
    if (!mitgl_.set(field, Value(value.toInt() == Qt::Checked)))
        return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags MeldungenModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if ((index.column() == MiBu || index.column() == Wkp) && index.row() == mldg_.position())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant MeldungenModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headers[] = {"Mitglied", "Erstellt", "Grund", "MiBu", "WKP", "Vermerk"};
    return section >= 0 && section < Spalten ? QString::fromUtf8(headers[section]) : QVariant();
}

} // namespace competitions

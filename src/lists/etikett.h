// The label sheets `etikett` in the global folder (one table for every area and workstation of
// the installation) and the geometry derived from a sheet. Measures are kept as exact decimals in
// ten-thousandths of a centimetre, so that a quotient that is whole in decimals counts as whole.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

namespace lists {

// One sheet; the six measures in ten-thousandths of a centimetre.
struct Etikett {
    qint64 e_id = 0; // the key; ascending is table order
    QString e_name;
    QString e_abmess;
    qint64 e_breit = 0;
    qint64 e_hoch = 0;
    qint64 e_links = 0;
    qint64 e_oben = 0;
    qint64 e_leer_s = 0;
    qint64 e_leer_z = 0;
    int e_spalten = 1;
};

// Ten-thousandths of a centimetre per centimetre, and the A4 sheet.
inline constexpr qint64 kMeasureUnit = 10000;
inline constexpr qint64 kSheetWidth = 210000;  // 21.00 cm
inline constexpr qint64 kSheetHeight = 297000; // 29.70 cm

const engine::TableDef& etikett_table();

// Creates the table when it is missing and puts the stock A4 sheets in while it is empty.
engine::Status ensure_etikett(engine::Database& db);

// All sheets in table order.
engine::Result<std::vector<Etikett>> etikett_rows(const engine::Database& db);
// Appends (e_id 0) or overwrites the sheet's row; answers the row's key.
engine::Result<qint64> save_etikett(engine::Database& db, const Etikett& e);
engine::Status delete_etikett(engine::Database& db, qint64 id);

// The dimension text: width and height with two decimals, right-aligned in five characters, each
// followed by " cm", joined by " x " (" 7,00 cm x  3,70 cm" with a decimal comma).
QString _get_abmessung(qint64 breit, qint64 hoch, const QLocale& locale = QLocale());

// A typed measure ("3,7", "3.70", "12,3456") in ten-thousandths; nullopt when it is none. The
// empty text is 0.
std::optional<qint64> parseMeasure(const QString& text);
// A measure as typed into the edit window ("3,7000" with the locale's separator).
QString measureText(qint64 value, const QLocale& locale = QLocale());

// Rows per sheet: (29.7 − top margin) / (label height + row gap), rounded to three decimals and
// cut to its whole part. 0 when the divisor is 0 or no row fits.
int rowsPerSheet(const Etikett& e);
// The width rule: left margin + columns × column gap + columns × label width ≤ 21.00 cm.
bool fitsSheetWidth(const Etikett& e);
// A sheet the label wizard can print on: at least one row fits.
inline bool fitsOneRow(const Etikett& e) {
    return rowsPerSheet(e) >= 1;
}

} // namespace lists

// The right-hand side of frm_Daten: the entries tree, the entry details and the removals.
#include "app/app.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace competitions {

namespace {

// Qt::UserRole is the first role Qt leaves to the application, so neither value can collide with
// the text or icon role of an item.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kBildRole = Qt::UserRole + 1;

// The status pictures of the entries (and of the teams' tree).
const std::array<QString, 3> kBilder{QStringLiteral("wk_bild1.png"), QStringLiteral("wk_bild2.png"),
                                     QStringLiteral("wk_bild3.png")};

// The pictures from the working folder's graphics folder (a QIcon reads its file when drawn).
std::array<QIcon, 3> bilder() {
    // Without an open application object the icons stay null and the rows simply show no picture.
    // An unreadable file likewise yields an empty icon, not an error.
    std::array<QIcon, 3> icons;
    if (app::hasOApp())
        for (size_t i = 0; i < kBilder.size(); ++i)
            icons[i] = QIcon(QPixmap(app::oApp().paths().graphics() + u'/' + kBilder[i]));
    return icons;
}

// Pads with blanks and, through the last argument, also cuts longer text, so the result has
// exactly `width` characters. Code that reads a node text back by position depends on this.
QString column(const QString& text, int width) {
    return text.leftJustified(width, u' ', true);
}

// Hands the pointer back in its own type, so a control can be created, named and assigned in one
// expression.
template <class W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// The lower bound of 0 keeps an empty box acceptable. QLineEdit emits returnPressed only for
// acceptable input, so the handlers see either nothing or up to n digits.
QRegularExpressionValidator* digits(int n, QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(n)), parent);
}

} // namespace

// `valid` is tested first, so an entry that is not reported gets 2 whatever its chk4 says.
// m_refresh_lst_meldungen uses the number minus one as an index into three icons, so the result
// must stay within 1 to 3.
int frm_daten::bildNr(const wk::Meldung& m) {
    if (!m.valid)
        return 2;
    return m.chk4 ? 1 : 3;
}

// The columns start at 0, 45, 55, 61 and 71, 75 characters in all. removeClicked cuts the name and
// the discipline code out of this text again at 0 and 45, so a changed width must be changed there
// and in the tree header too.
QString frm_daten::knotenText(const wk::Meldung& m) {
    return column(m.fname.trimmed() + QStringLiteral(", ") + m.vname.trimmed(), 45) +
           column(m.dz.trimmed() + u'.' + m.ak, 10) + column(QString::number(m.erge), 6) +
           column(QString::number(m.ergm), 10) + column(QString::number(m.man_nr), 4);
}

// The padding does not shorten a longer id. For ids of up to 16 characters the key has 17, and
// both left(16) and chopped(1) give the padded id back: "AB12" becomes "AB12", twelve blanks and
// "_".
QString frm_daten::knotenKey(const QString& mldgid) {
    return mldgid.leftJustified(16, u' ') + u'_';
}

// Builds the tree, the two removal buttons, the details box and the message field from top to
// bottom. The controls have Qt parents, so the member pointers do not own them.
QWidget* frm_daten::buildRight() {
    auto* right = new QWidget(this);
    auto* col = new QVBoxLayout(right);

    lst_mldg = named(new QTreeWidget(right), QStringLiteral("lst_mldg"));
    lst_mldg->setColumnCount(1);
    // The whole header is one label laid out like a node text. Its 16 characters for the results
    // span the node's columns of 6 and 10.
    lst_mldg->setHeaderLabels({column(QStringLiteral(" Name, Vorname"), 45) +
                               column(QStringLiteral(" DZ, AK"), 10) +
                               column(QStringLiteral(" Ergebnis/e"), 16) + QStringLiteral(" Ma.-Nr.")});
    lst_mldg->setRootIsDecorated(false);
    // The columns are made of blanks inside one string, so they line up only in a fixed-width
    // font.
    lst_mldg->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(lst_mldg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { showDetails(item); });
    col->addWidget(lst_mldg, 1);

    auto* co_mldg = named(new QWidget(right), QStringLiteral("co_mldg"));
    auto* buttons = new QHBoxLayout(co_mldg);
    cmdReMove =
        named(new QPushButton(QStringLiteral("Schütze entfernen"), co_mldg), QStringLiteral("cmdReMove"));
    cmdReMove->setToolTip(QStringLiteral("Gewählten Schützen entfernen"));
    cmdDelListe =
        named(new QPushButton(QStringLiteral("Liste entfernen"), co_mldg), QStringLiteral("cmdDelListe"));
    cmdDelListe->setToolTip(QStringLiteral("Schützen  der Liste entfernen"));
    buttons->addWidget(cmdReMove);
    buttons->addWidget(cmdDelListe);
    connect(cmdReMove, &QPushButton::clicked, this, [this] { removeClicked(); });
    connect(cmdDelListe, &QPushButton::clicked, this, [this] { removeListClicked(); });
    col->addWidget(co_mldg);

    co_mitgl = named(new QGroupBox(right), QStringLiteral("co_mitgl"));
    auto* details = new QFormLayout(co_mitgl);
    auto readOnly = [this](const QString& name) { return named(new forms::txt_reo(co_mitgl), name); };
    txt_fname = readOnly(QStringLiteral("txt_fname"));
    txt_vname = readOnly(QStringLiteral("txt_vname"));
    txt_ak = readOnly(QStringLiteral("txt_ak"));
    txt_wkstand = readOnly(QStringLiteral("txt_wkstand"));
    details->addRow(new forms::lbl(QStringLiteral("Name:"), co_mitgl), txt_fname);
    details->addRow(new forms::lbl(QStringLiteral("Vorname:"), co_mitgl), txt_vname);
    details->addRow(new forms::lbl(QStringLiteral("AK:"), co_mitgl), txt_ak);
    details->addRow(new forms::lbl(QStringLiteral("Nation:"), co_mitgl), txt_wkstand);
    txt_erg = named(new forms::txt(co_mitgl), QStringLiteral("txt_erg"));
    txt_erg->setValidator(digits(4, txt_erg));
    details->addRow(new forms::lbl(QStringLiteral("Ergebnis:"), co_mitgl), txt_erg);
    txt_platz = named(new forms::txt(co_mitgl), QStringLiteral("txt_platz"));
    txt_platz->setValidator(digits(3, txt_platz));
    details->addRow(new forms::lbl(QStringLiteral("Platz:"), co_mitgl), txt_platz);
    opt_melden = named(new forms::chk(QStringLiteral("Melden"), co_mitgl), QStringLiteral("opt_melden"));
    details->addRow(opt_melden);
    // This hidden box holds the id of the entry shown in the details. The edit handlers take their
    // target from it, and an empty text means that no entry is shown.
    txt_mldgid = named(new QLineEdit(co_mitgl), QStringLiteral("txt_mldgid"));
    txt_mldgid->hide();
    // `clicked` fires only on user action, unlike `toggled`. The setChecked calls in showDetails
    // and clearDetails therefore do not write to the database.
    connect(opt_melden, &QCheckBox::clicked, this, [this](bool on) { meldenClicked(on); });
    connect(txt_erg, &QLineEdit::returnPressed, this, [this] { resultEntered(); });
    connect(txt_platz, &QLineEdit::returnPressed, this, [this] { placeEntered(); });
    col->addWidget(co_mitgl);

    txt_info_mitgl = named(new QPlainTextEdit(right), QStringLiteral("txt_info_mitgl"));
    txt_info_mitgl->setReadOnly(true);
    txt_info_mitgl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_info_mitgl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_info_mitgl->setMaximumHeight(80);
    col->addWidget(txt_info_mitgl);
    return right;
}

// Turns the choices on the left into the query for the tree. Only the first two characters of the
// class key count. With PassendeKlasse but neither discipline nor class chosen the answer is
// Keine, while the other options without a discipline ask for all entries.
wk::Auswahl frm_daten::auswahl() const {
    const QString dz = chosenDz();
    const QString ak = chosenAkprim().left(2);
    const bool passend = anzeige() == wk::Anzeige::PassendeKlasse;
    if (dz.isEmpty()) {
        if (!passend)
            return {wk::Auswahl::Art::Alle, QString()};
        return ak.isEmpty() ? wk::Auswahl{wk::Auswahl::Art::Keine, QString()}
                            : wk::Auswahl{wk::Auswahl::Art::Klasse, ak};
    }
    if (!passend)
        return {wk::Auswahl::Art::Disziplin, dz};
    return {wk::Auswahl::Art::DisziplinKlasse, dz + ak};
}

// Rebuilds the tree from the database and empties the details, so after a change the user has to
// click an entry again to see it. The error path also runs to the end, because updates must be
// switched on again.
void frm_daten::m_refresh_lst_meldungen() {
    lst_mldg->setUpdatesEnabled(false);
    // This deletes the old items, so a QTreeWidgetItem pointer taken before a refresh must not be
    // used after it.
    lst_mldg->clear();
    auto rows = wk::meldungen(set_.database(), auswahl());
    if (!rows) {
        failed(rows.error(), QStringLiteral("m_refresh_lst_meldungen"));
    } else {
        const QString filter = set_._dzak;
        const std::array<QIcon, 3> icons = bilder();
        QList<QTreeWidgetItem*> items;
        items.reserve(int(rows->size()));
        for (const wk::Meldung& m : *rows) {
            // `_dzak` narrows the rows further after the query. It may hold a discipline with
            // class, which matches `dzak`, or a discipline alone, which matches `dz` and lets all
            // its classes through. Empty means no filter.
            if (!filter.isEmpty() && m.dzak != filter && m.dz != filter)
                continue;
            auto* item = new QTreeWidgetItem(QStringList{knotenText(m)});
            const int nr = bildNr(m);
            item->setData(0, kKeyRole, knotenKey(m.mldgid));
            item->setData(0, kBildRole, nr);
            item->setIcon(0, icons[size_t(nr - 1)]);
            items << item;
        }
        // The items are created without a parent; the tree takes ownership here, in one insertion
        // for the whole list.
        lst_mldg->addTopLevelItems(items);
    }
    lst_mldg->setUpdatesEnabled(true);
    clearDetails();
    lst_mldg->setFocus();
}

// Only sets the filter. The tree keeps its rows until the next m_refresh_lst_meldungen.
void frm_daten::m_set_filter_meldungen(bool mitKlasse) {
    set_._dzak = chosenDz() + (mitKlasse ? chosenAkprim().left(2) : QString());
    lst_mldg->setFocus();
    lst_mitgl->setFocus();
}

// Emptying txt_mldgid with the other boxes also disarms meldenClicked and storeEntered, which
// return at once without an id.
void frm_daten::clearDetails() {
    for (QLineEdit* box : {txt_fname, txt_vname, txt_ak, txt_wkstand, txt_erg, txt_platz, txt_mldgid})
        box->clear();
    opt_melden->setChecked(false);
    co_mitgl->setEnabled(false);
    txt_info_mitgl->clear();
}

// Reads the entry afresh by its key instead of using the node text, which may be cut and lacks the
// check results.
void frm_daten::showDetails(QTreeWidgetItem* item) {
    if (!item)
        return;
    co_mitgl->setEnabled(true);
    const QString id = item->data(0, kKeyRole).toString().left(16);
    auto found = wk::meldung(set_.database(), id);
    if (!found) {
        failed(found.error(), QStringLiteral("frm_Daten.lst_mldg"));
        return;
    }
    if (!*found)
        return;
    const wk::Meldung& m = **found;
    txt_mldgid->setText(m.mldgid);
    txt_fname->setText(m.fname);
    txt_vname->setText(m.vname);
    txt_ak->setText(m.ak);
    txt_erg->setText(QString::number(m.erge));
    txt_wkstand->setText(m.wkstand);
    opt_melden->setChecked(m.valid);
    // Reporting can be switched here only when both checks hold, whatever the current tick.
    opt_melden->setEnabled(m.chk3 && m.chk4);

    // An entry already reported counts as possible even if a check fails; the reason for the
    // failed check is still added below. With valid true, chk3 false and chk4 true, the text is
    // kMeldungMoeglich followed by kKeineStartberechtigung.
    QStringList info{(m.valid || (m.chk3 && m.chk4)) ? text::kMeldungMoeglich : text::kMeldungNichtMoeglich};
    if (!m.chk3 && m.chk4)
        info << text::kKeineStartberechtigung;
    if (!m.chk3 && !m.chk4)
        info << text::kWaffenrecht;
    // This case overrides everything before it: the list is replaced, not extended, and disabling
    // the group locks result, place and "Melden" together, even if opt_melden was just enabled.
    if (m.wkstand != u"D" && !m.chk1 && !m.chk2) {
        co_mitgl->setEnabled(false);
        info = QStringList{text::kMeldungNichtMoeglich, text::kAuslaenderOhne};
    } else if (m.chk1) {
        info << text::kAuslaenderAk;
    }
    txt_info_mitgl->setPlainText(info.join(u'\n'));

    auto place = wk::platz(set_.database(), m);
    if (!place) {
        failed(place.error(), QStringLiteral("frm_Daten.lst_mldg"));
        return;
    }
    // An entry without a stored place shows 0.
    txt_platz->setText(QString::number(place->value_or(0)));
}

void frm_daten::meldenClicked(bool on) {
    const QString id = txt_mldgid->text();
    if (id.isEmpty())
        return;
    if (engine::Status s = wk::setMelden(set_.database(), id, on); !s) {
        failed(s.error(), QStringLiteral("opt_melden"));
        return;
    }
    // Reached only after a successful write, and called before the tree is read again; the other
    // changing methods keep the same order.
    set_.tablesChanged();
    m_refresh_lst_meldungen();
}

// Common path for both edit boxes. `store` runs only after the confirmation and gets the id, while
// it reads the typed value itself. `rebuild` decides whether the tree is read again, which also
// empties the details.
void frm_daten::storeEntered(const QString& caption,
                             const std::function<engine::Status(const QString&)>& store, bool rebuild) {
    const QString id = txt_mldgid->text();
    if (id.isEmpty())
        return;
    if (ui::messageBox(text::kAenderungSpeichern, caption, ui::Icon::Question, ui::Buttons::OkCancel) !=
        ui::Answer::Ok)
        return;
    // On failure the typed value stays in its box and nothing is stored.
    if (engine::Status s = store(id); !s) {
        failed(s.error(), caption);
        return;
    }
    set_.tablesChanged();
    if (rebuild)
        m_refresh_lst_meldungen();
}

// The result is part of the node text, so the tree must be rebuilt. An empty box converts to 0.
void frm_daten::resultEntered() {
    storeEntered(
        text::kErgebnis,
        [this](const QString& id) {
            return wk::setErgebnis(set_.database(), id, txt_erg->text().toLongLong());
        },
        true);
}

// The place does not appear in the node text, so no rebuild is needed and the details stay open.
// setPlatz returns a value besides its error; only success or failure is passed on.
void frm_daten::placeEntered() {
    storeEntered(
        text::kPlatzierung,
        [this](const QString& id) -> engine::Status {
            auto written = wk::setPlatz(set_.database(), id, txt_platz->text().toInt());
            return written ? engine::Status() : engine::Status(written.error());
        },
        false);
}

void frm_daten::removeClicked() {
    QTreeWidgetItem* item = lst_mldg->currentItem();
    if (!item)
        return;
    // Name and code for the question come from the fixed columns of the node, the first 45
    // characters and the 10 after them.
    const QString node = item->text(0);
    const QString name = node.left(45).trimmed();
    const QString code = node.mid(45, 10).trimmed();
    if (name.isEmpty())
        return;
    if (ui::messageBox(text::schuetzeLoeschen(name, code), text::kLoeschen, ui::Icon::Question,
                       ui::Buttons::OkCancel) == ui::Answer::Ok)
        m_remove_from_meldung();
}

// Asks nothing itself; the confirmation lies in removeClicked. The tree's current row decides what
// is removed, not the entry in the details.
void frm_daten::m_remove_from_meldung() {
    QTreeWidgetItem* item = lst_mldg->currentItem();
    // Dropping the closing "_" leaves the id with its padding, and it is passed on that way.
    // Trimming serves only the test for an empty id.
    const QString id = item ? item->data(0, kKeyRole).toString().chopped(1) : QString();
    if (id.trimmed().isEmpty()) {
        ui::messageBox(text::kKeinSchuetze, text::kHinweis, ui::Icon::Information);
        return;
    }
    txt_info_mitgl->clear();
    if (engine::Status s = wk::removeMeldung(set_.database(), id); !s) {
        failed(s.error(), QStringLiteral("m_remove_from_meldung"));
        return;
    }
    set_.tablesChanged();
    m_refresh_lst_meldungen();
}

void frm_daten::removeListClicked() {
    if (ui::messageBox(text::kListeLoeschen, text::kLoeschen, ui::Icon::Question, ui::Buttons::OkCancel) ==
        ui::Answer::Ok)
        m_remove_mldg_from_liste();
}

// Also without a question of its own. The ids come from the rows in the tree, so entries left out
// by the selection or by `_dzak` are not removed.
void frm_daten::m_remove_mldg_from_liste() {
    QStringList ids;
    for (int i = 0; i < lst_mldg->topLevelItemCount(); ++i)
        ids << lst_mldg->topLevelItem(i)->data(0, kKeyRole).toString().chopped(1);
    // All ids go into one call with one status; on failure the tree is left as it was.
    if (engine::Status s = wk::removeMeldungen(set_.database(), ids); !s) {
        failed(s.error(), QStringLiteral("m_remove_mldg_from_liste"));
        return;
    }
    set_.tablesChanged();
    m_refresh_lst_meldungen();
}

} // namespace competitions

/*
 * Edits the signature groups of urk.ini in a grid of line edits, one row of nine fields per group.
 * The enum Key, keys() and the stem table share one order, so a single index leads to the field,
 * its ini key and its object name. create() builds the fields first and then loads them with
 * m_read_ini(); m_write_ini() turns them back into entries and writes them in one call. Margins
 * are text with a decimal comma in the fields and the file, but are compared as whole tenths of a
 * cm.
 */
#include "competitions/frm_us.h"

#include "competitions/texts.h"
#include "forms/controls.h"
#include "forms/field_guard.h"
#include "platform/IniFile.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace competitions {

namespace {

// The order has to match keys(), the stems and the captions. The four margins stay together at the
// end, because isMargin() tests for Oben and above and the defaults are indexed by k - Oben.
enum Key { Bez, Osm, Spl, OsmUz, SplUz, Oben, Unten, Links, Rechts };

// The field names end in the group's number: txt_bez1, txt_osm1uz, txt_oben1, ...
QString fieldName(int group, int key) {
    // A stem with a placeholder takes the number inside, the others at the end: for group 2
    // "osm%1uz" gives txt_osm2uz and "oben" gives txt_oben2.
    static const char* const stems[] = {"bez",  "osm",   "spl",   "osm%1uz", "spl%1uz",
                                        "oben", "unten", "links", "rechts"};
    const QString stem = QString::fromLatin1(stems[key]);
    return QStringLiteral("txt_") + (stem.contains(u'%') ? stem.arg(group) : stem + QString::number(group));
}

// frm_urk reads the groups under the same section names, "Urkunde1" to "Urkunde3", so the two have
// to stay alike.
QString section(int group) {
    return QStringLiteral("Urkunde%1").arg(group);
}

// The margins the form shows for "0,0": top, bottom, left, right.
constexpr double kDefaults[] = {12.5, 1.0, 2.5, 2.5};

// A margin in tenths of a cm ("12,5" and "12.5" alike; empty is 0), so that the checks compare
// exact numbers.
int tenths(const QString& text) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return t.isEmpty() ? 0 : int(std::lround(t.toDouble() * 10));
}

// The counterpart of tenths(), with exactly one decimal: 8 becomes "8,0" and 12.5 becomes "12,5".
QString shown(double cm) {
    return QString::number(cm, 'f', 1).replace(u'.', u',');
}

bool isMargin(int key) {
    return key >= Oben;
}

} // namespace

const std::array<const char*, 9>& frm_us::keys() {
    static const std::array<const char*, 9> k = {"BEZ",  "OSM",   "SPL",   "OSMUZ", "SPLUZ",
                                                 "OBEN", "UNTEN", "LINKS", "RECHTS"};
    return k;
}

frm_us* frm_us::create(const QVariantList& args) {
    if (args.size() != 2)
        return nullptr;
    // The constructor has created all fields by the time m_read_ini() writes into them.
    auto* f = new frm_us(args.value(0).toString().trimmed(), args.value(1).toString().trimmed());
    f->m_read_ini();
    return f;
}

frm_us::frm_us(QString apppath, QString datapath)
    : _apppath(std::move(apppath)), _datapath(std::move(datapath)) {
    setObjectName(QStringLiteral("frm_us"));
    setWindowTitle(text::kUsCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    build();
}

QString frm_us::iniPath() const {
    return QDir(_datapath).filePath(QStringLiteral("urk.ini"));
}

QLineEdit* frm_us::field(int group, const char* key) const {
    // Keys are compared exactly, including case, and an unknown one gives nullptr. The group is
    // not checked: it has to lie between 1 and kGroups, as it is used as an index.
    for (size_t k = 0; k < keys().size(); ++k)
        if (qstrcmp(keys()[k], key) == 0)
            return fields_[size_t(group - 1)][k];
    return nullptr;
}

void frm_us::build() {
    guard_ = new forms::FieldGuard(this);
    auto* layout = new QVBoxLayout(this);
    static const char* const captions[] = {"Bezeichnung", "Pfad (Logo SM)", "Pfad (Logo SPL)",
                                           "Unterzeichner (SM)", "Unterzeichner (SPL)"};
    static const char* const margins[] = {"Oben", "Unten", "Links", "Rechts"};
    // Up to two digits, then optionally a comma or point with at most one decimal: "12,5", "7" and
    // an empty field pass, "100" and "2,55" do not. The validator belongs to the form and is
    // shared by the margin fields.
    auto* margin = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,2}([.,]\\d?)?\\s*")), this);
    for (int g = 1; g <= kGroups; ++g) {
        auto* box = new QGroupBox(QStringLiteral("Gruppe %1").arg(g), this);
        auto* grid = new QGridLayout(box);
        auto& row = fields_[size_t(g - 1)];
        for (int k = 0; k < int(keys().size()); ++k) {
            auto* edit = new forms::txt(box);
            edit->setObjectName(fieldName(g, k));
            row[size_t(k)] = edit;
            if (isMargin(k)) {
                edit->setValidator(margin);
                edit->setMaximumWidth(60);
                const char* key = keys()[size_t(k)];
                // The lambda keeps the key as a pointer, which stays valid because it comes from
                // the static array in keys().
                guard_->guard(edit, [this, g, key] { return marginPasses(g, key); });
            }
        }
        // The enum value is also the grid row, so the picture buttons added below land beside
        // their path fields.
        for (int k = Bez; k <= SplUz; ++k) {
            grid->addWidget(new QLabel(QString::fromUtf8(captions[k]), box), k, 0);
            grid->addWidget(row[size_t(k)], k, 1);
        }
        for (int k : {Osm, Spl}) {
            auto* pick = new QPushButton(QStringLiteral("..."), box);
            // mid(4) cuts off "txt_", so the button beside txt_osm1 is named cmd_osm1.
            pick->setObjectName(QStringLiteral("cmd_") + fieldName(g, k).mid(4));
            pick->setToolTip(k == Osm ? QStringLiteral("Unterschrift Schützenmeister")
                                      : QStringLiteral("Unterschrift Sportleiter"));
            QLineEdit* path = row[size_t(k)];
            connect(pick, &QPushButton::clicked, this, [this, path] { pickPicture(path); });
            grid->addWidget(pick, k, 2);
        }
        // textEdited reports typing only; the setText() calls in m_read_ini() therefore do not set
        // off the default margins.
        connect(row[Bez], &QLineEdit::textEdited, this, [this, g] { nameTyped(g); });
        auto* frame = new QGroupBox(QStringLiteral("Urkunde - Randeinstellung"), box);
        auto* m = new QHBoxLayout(frame);
        for (int k = Oben; k <= Rechts; ++k) {
            m->addWidget(new QLabel(QString::fromUtf8(margins[k - Oben]), frame));
            m->addWidget(row[size_t(k)]);
            m->addWidget(new QLabel(QStringLiteral("cm"), frame));
        }
        grid->addWidget(frame, SplUz + 1, 0, 1, 3);
        layout->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Speichern"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    connect(save, &QPushButton::clicked, this, [this] { (void)m_write_ini(); });
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdExit"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void frm_us::m_read_ini() {
    const platform::IniFile ini(iniPath());
    const bool exists = ini.exists();
    for (int g = 1; g <= kGroups; ++g)
        for (int k = 0; k < int(keys().size()); ++k) {
            QLineEdit* edit = fields_[size_t(g - 1)][size_t(k)];
            // Values are read whole: a path longer than 99 characters is kept as it is.
            const QString v =
                exists ? ini.value(section(g), QString::fromLatin1(keys()[size_t(k)])).value_or(QString())
                       : QString();
            if (isMargin(k)) {
                const QString t = v.trimmed();
                // A stored zero stands for the form's default, so "0,0" under OBEN is shown as
                // "12,5". A missing or empty margin is not replaced here: it appears as "0,0"
                // until nameTyped() fills it.
                const bool isDefault = t == QLatin1String("0,0") || t == QLatin1String("0.0");
                edit->setText(shown(isDefault ? kDefaults[k - Oben] : tenths(t) / 10.0));
            } else if (k == OsmUz || k == SplUz) {
                // "leer" is how m_write_ini() stores a signer left blank; it is turned back into
                // an empty field here.
                edit->setText(v.trimmed().compare(QLatin1String("leer"), Qt::CaseInsensitive) == 0 ? QString()
                                                                                                   : v);
            } else {
                edit->setText(v);
            }
        }
}

bool frm_us::m_write_ini() {
    platform::IniFile ini(iniPath());
    QList<platform::IniFile::Entry> entries;
    for (int g = 1; g <= kGroups; ++g)
        for (int k = 0; k < int(keys().size()); ++k) {
            const QString key = QLatin1String(keys()[size_t(k)]);
            const QString typed = fields_[size_t(g - 1)][size_t(k)]->text().trimmed();
            QString value;
            if (isMargin(k)) {
                // The round trip through tenths() brings every spelling into one form: "7", "7."
                // and "7.0" are all written as "7,0", an empty field as "0,0".
                value = shown(tenths(typed) / 10.0);
            } else if (k == OsmUz || k == SplUz) {
                value = typed.isEmpty() ? QStringLiteral("leer") : typed;
            } else if (typed.isEmpty()) {
                // A name or path the user cleared is cleared in the file too; a key never set
                // stays absent.
                if (ini.value(section(g), key).value_or(QString()).trimmed().isEmpty())
                    continue;
            } else {
                value = typed;
            }
            // Reached with an empty value when a stored name or path was cleared, which empties
            // the key in the file.
            entries.append({section(g), key, value});
        }
    if (!ini.write(entries)) {
        ui::messageBox(text::kNichtGespeichert, text::kHinweis, ui::Icon::Information);
        return false;
    }
    ui::messageBox(text::kGespeichert, text::kHinweis, ui::Icon::Information);
    return true;
}

void frm_us::pickPicture(QLineEdit* path) {
    const auto chosen =
        ui::Dialogs::instance().openFile(text::kOeffnen, path->text().trimmed(), text::kBilddatei);
    // Cancelling keeps the path that was there.
    if (chosen)
        path->setText(chosen->trimmed());
}

void frm_us::nameTyped(int group) {
    auto& row = fields_[size_t(group - 1)];
    // Runs at each keystroke in the name field, but fills the margins only while the top one is
    // zero. After the first fill the top margin is 12,5, that is 125, so further typing leaves the
    // user's values alone.
    if (tenths(row[Oben]->text()) > 0)
        return;
    for (int k = Oben; k <= Rechts; ++k)
        row[size_t(k)]->setText(shown(kDefaults[k - Oben]));
}

bool frm_us::marginPasses(int group, const char* key) {
    auto& row = fields_[size_t(group - 1)];
    // The current text of all four fields is read, because each limit concerns the sum of two
    // opposite margins.
    const int top = tenths(row[Oben]->text());
    const int bottom = tenths(row[Unten]->text());
    const int left = tenths(row[Links]->text());
    const int right = tenths(row[Rechts]->text());
    const QString k = QLatin1String(key);
    const QString* refusal = nullptr;
    // Only the direction of the field being checked is tested, so a width out of range does not
    // hold the user in a height field.
    if (k == QLatin1String("OBEN") || k == QLatin1String("UNTEN")) {
        // Group 1 lets its bottom field go down to a print height of 12.5 cm.
        const int least = group == 1 && k == QLatin1String("UNTEN") ? 125 : 162;
        // With the defaults 297 - 125 - 10 = 162, just enough. A bottom margin of 1,1 leaves 161
        // and is refused in groups 2 and 3, while group 1 takes up to 4,7, as 297 - 125 - 47 =
        // 125.
        if (297 - top - bottom < least)
            refusal = least == 125 ? &text::kHoehe125 : &text::kHoehe162;
    } else if (210 - left - right < 120) {
        // Left 2,5 and right 6,5 leave 210 - 25 - 65 = 120 and pass; 6,6 on the right leaves 119
        // and is refused.
        refusal = &text::kBreite120;
    }
    if (!refusal)
        return true;
    ui::messageBox(*refusal, text::kHinweis, ui::Icon::Information);
    return false;
}

} // namespace competitions

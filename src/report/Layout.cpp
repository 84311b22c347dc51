/*
 * Turns layout files into checked records and back. Loading parses the JSON, reads the records one
 * by one into a local list, runs the same validation callers can use on patched layouts, and
 * replaces the object's state only when all of it passed. Saving leaves out values equal to those
 * of a fresh record, which works because reading starts from such a record too. Reading settles
 * field names and JSON types; the rules on values and on how records fit together belong to the
 * validation.
 */
#include "report/Layout.h"

#include "report/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {
namespace {

// save() writes this tag and load() demands it, so other JSON files are refused before their
// records are looked at.
const QString kFormatTag = QStringLiteral("vareno-layout");

QString brokenText(const QString& name) {
    return QStringLiteral("Berichtsdatei %1 ist fehlerhaft.").arg(name);
}

bool isKnownObjType(int t) {
    return t == ObjType::Header || t == ObjType::Text || t == ObjType::Line || t == ObjType::Box ||
           t == ObjType::Field || t == ObjType::Band || t == ObjType::Picture;
}

// validate() compares operators as exact text, so "EMPTY" makes the layout broken.
const QStringList& conditionOps() {
    static const QStringList ops = {"==", "!=", "<", "<=", ">", ">=", "empty", "notempty"};
    return ops;
}

QJsonValue variantToJson(const QVariant& v) {
    return QJsonValue::fromVariant(v);
}

// Writes only what differs from a default record, so files stay short and readable.
QJsonObject toJson(const Record& r) {
    // The defaults come from the struct itself, so changing one in Record changes what is left out
    // here and also what a missing key means in files already saved.
    static const Record d;
    QJsonObject o;
    // objtype is written even at its default because fromJson() refuses a record without it.
    o["objtype"] = r.objtype;
    o["objcode"] = r.objcode;
    auto str = [&](const char* key, const QString& v, const QString& def) {
        if (v != def)
            o[key] = v;
    };
    auto num = [&](const char* key, double v, double def) {
        if (v != def)
            o[key] = v;
    };
    auto flag = [&](const char* key, bool v) {
        if (v)
            o[key] = true;
    };
    str("user", r.user, d.user);
    str("expr", r.expr, d.expr);
    str("format", r.format, d.format);
    str("picture", r.picture, d.picture);
    num("hpos", r.hpos, d.hpos);
    num("vpos", r.vpos, d.vpos);
    num("width", r.width, d.width);
    num("height", r.height, d.height);
    flag("bottom", r.bottom);
    num("paperwidth", r.paperwidth, d.paperwidth);
    num("paperheight", r.paperheight, d.paperheight);
    num("orientation", r.orientation, d.orientation);
    num("topmargin", r.topmargin, d.topmargin);
    num("bottommargin", r.bottommargin, d.bottommargin);
    num("rightmargin", r.rightmargin, d.rightmargin);
    str("fontface", r.fontface, d.fontface);
    num("fontsize", r.fontsize, d.fontsize);
    num("fontstyle", r.fontstyle, d.fontstyle);
    str("align", r.align, d.align);
    flag("stretch", r.stretch);
    num("pen", r.pen, d.pen);
    flag("newpage", r.newpage);
    str("total", r.total, d.total);
    str("reset", r.reset, d.reset);
    if (!r.printwhen.isEmpty()) {
        QJsonArray conds;
        for (const Condition& c : r.printwhen) {
            QJsonObject co;
            co["expr"] = c.expr;
            co["op"] = c.op;
            // An invalid value means the comparison has none, as with "empty"; without the key it
            // is invalid again after reading.
            if (c.value.isValid())
                co["value"] = variantToJson(c.value);
            conds.append(co);
        }
        o["printwhen"] = conds;
    }
    return o;
}

// Reads one record; a value of the wrong JSON type makes the file broken.
bool fromJson(const QJsonObject& o, Record& r, QString& why) {
    // A field added to Record must be listed here as well as in toJson() and in the chain below,
    // or files that carry it are refused. Unknown keys fail so that a misspelt name is reported
    // instead of ignored.
    static const QStringList known = {
        "objtype",   "objcode",      "user",        "expr",     "format",     "picture",     "hpos",
        "vpos",      "width",        "height",      "bottom",   "paperwidth", "paperheight", "orientation",
        "topmargin", "bottommargin", "rightmargin", "fontface", "fontsize",   "fontstyle",   "align",
        "stretch",   "pen",          "newpage",     "total",    "reset",      "printwhen"};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!known.contains(it.key())) {
            why = QStringLiteral("unbekanntes Feld \"%1\"").arg(it.key());
            return false;
        }
    }
    // Like the readers after it, this leaves the target at its default when the key is missing and
    // fills why only on failure.
    auto str = [&](const char* key, QString& out) {
        if (!o.contains(key))
            return true;
        if (!o[key].isString()) {
            why = QStringLiteral("Feld \"%1\" ist kein Text").arg(key);
            return false;
        }
        out = o[key].toString();
        return true;
    };
    auto num = [&](const char* key, double& out) {
        if (!o.contains(key))
            return true;
        if (!o[key].isDouble()) {
            why = QStringLiteral("Feld \"%1\" ist keine Zahl").arg(key);
            return false;
        }
        out = o[key].toDouble();
        return true;
    };
    // Starts from the current value, so a missing key passes the whole-number test unchanged. A
    // file may say 1.0 for 1, but 1.5 is refused.
    auto integer = [&](const char* key, int& out) {
        double v = out;
        if (!num(key, v))
            return false;
        if (v != double(int(v))) {
            why = QStringLiteral("Feld \"%1\" ist keine ganze Zahl").arg(key);
            return false;
        }
        out = int(v);
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        if (!o.contains(key))
            return true;
        if (!o[key].isBool()) {
            why = QStringLiteral("Feld \"%1\" ist kein Wahrheitswert").arg(key);
            return false;
        }
        out = o[key].toBool();
        return true;
    };
    if (!o.contains("objtype")) {
        why = QStringLiteral("Feld \"objtype\" fehlt");
        return false;
    }
    // The chain stops at the first failure, so why names the first bad field in this order, not in
    // the order of the file.
    bool ok = integer("objtype", r.objtype) && integer("objcode", r.objcode) && str("user", r.user) &&
              str("expr", r.expr) && str("format", r.format) && str("picture", r.picture) &&
              num("hpos", r.hpos) && num("vpos", r.vpos) && num("width", r.width) &&
              num("height", r.height) && flag("bottom", r.bottom) && num("paperwidth", r.paperwidth) &&
              num("paperheight", r.paperheight) && integer("orientation", r.orientation) &&
              num("topmargin", r.topmargin) && num("bottommargin", r.bottommargin) &&
              num("rightmargin", r.rightmargin) && str("fontface", r.fontface) &&
              num("fontsize", r.fontsize) && integer("fontstyle", r.fontstyle) && str("align", r.align) &&
              flag("stretch", r.stretch) && num("pen", r.pen) && flag("newpage", r.newpage) &&
              str("total", r.total) && str("reset", r.reset);
    if (!ok)
        return false;
    if (o.contains("printwhen")) {
        if (!o["printwhen"].isArray()) {
            why = QStringLiteral("Feld \"printwhen\" ist keine Liste");
            return false;
        }
        for (const QJsonValue& cv : o["printwhen"].toArray()) {
            const QJsonObject co = cv.toObject();
            // A comparison needs a text expr. A missing op stays "==" from the struct, and value
            // may have any JSON type, since validate() does not look at it either.
            if (!cv.isObject() || !co["expr"].isString() || (co.contains("op") && !co["op"].isString())) {
                why = QStringLiteral("Druckbedingung unvollständig");
                return false;
            }
            Condition c;
            c.expr = co["expr"].toString();
            if (co.contains("op"))
                c.op = co["op"].toString();
            if (co.contains("value"))
                c.value = co["value"].toVariant();
            r.printwhen.append(c);
        }
    }
    return true;
}

} // namespace

QString Layout::displayName() const {
    return QFileInfo(path_).fileName();
}

Status Layout::load(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // A missing file gets its own message, and a folder counts as missing because isFile() is
    // false for it.
    if (!QFileInfo(path).isFile())
        return Status::failure(QStringLiteral("Berichtsdatei %1 nicht gefunden.").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(brokenText(name), file.errorString());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        return Status::failure(
            brokenText(name),
            QStringLiteral("JSON-Fehler an Position %1: %2").arg(err.offset).arg(err.errorString()));
    const QJsonObject root = doc.object();
    // object() gives an empty object when the document is an array, so root can be read before
    // isObject() is tested.
    if (!doc.isObject() || root["format"].toString() != kFormatTag || !root["records"].isArray())
        return Status::failure(brokenText(name), QStringLiteral("keine Berichtsdatei"));
    QList<Record> records;
    const QJsonArray arr = root["records"].toArray();
    for (qsizetype i = 0; i < arr.size(); ++i) {
        Record r;
        QString why;
        // Record numbers in messages count from 1: the entry at index 0 is "Datensatz 1".
        if (!arr[i].isObject() || !fromJson(arr[i].toObject(), r, why))
            return Status::failure(brokenText(name), QStringLiteral("Datensatz %1: %2").arg(i + 1).arg(why));
        records.append(r);
    }
    Layout loaded;
    loaded.records_ = records;
    // The path must be set before validate(), whose messages take the file name from it.
    loaded.path_ = path;
    Status check = loaded.validate();
    if (!check)
        return check;
    *this = std::move(loaded);
    return Status::success();
}

// Checks the list as a whole first (header, group pairing), then each record in list order. It
// returns at the first finding, so one call reports one problem.
Status Layout::validate() const {
    const QString name = displayName();
    auto broken = [&](qsizetype index, const QString& why) {
        return Status::failure(brokenText(name),
                               index < 0 ? why : QStringLiteral("Datensatz %1: %2").arg(index + 1).arg(why));
    };
    // The paginator dereferences header() without a test of its own and relies on this check.
    if (!header())
        return broken(-1, QStringLiteral("Kopfdatensatz (objtype 1, objcode 53) fehlt"));
    int groupHeaders = 0;
    int groupFooters = 0;
    for (qsizetype i = 0; i < records_.size(); ++i) {
        if (records_[i].objtype == ObjType::Band && records_[i].objcode == int(BandCode::GroupHeader))
            ++groupHeaders;
        if (records_[i].objtype == ObjType::Band && records_[i].objcode == int(BandCode::GroupFooter))
            ++groupFooters;
    }
    // The paginator uses the number of group headers to index the footers as well, so a group
    // without a footer would reach past the end of that list. A footer may still have height 0.
    if (groupHeaders != groupFooters)
        return broken(-1, QStringLiteral("Gruppenköpfe und Gruppenfüße passen nicht zusammen"));
    for (qsizetype i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (!isKnownObjType(r.objtype))
            return broken(i, QStringLiteral("unbekannte Objektart %1").arg(r.objtype));
        // Summary is the highest code, so this range keeps both the cast to BandCode and the index
        // into the paginator's nine-slot table within bounds.
        if (r.objtype == ObjType::Band && (r.objcode < 0 || r.objcode > int(BandCode::Summary)))
            return broken(i, QStringLiteral("unbekannter Bandtyp %1").arg(r.objcode));
        if (r.objtype == ObjType::Band && r.objcode == int(BandCode::GroupHeader) &&
            r.expr.trimmed().isEmpty())
            return broken(i, QStringLiteral("Gruppenausdruck fehlt"));
        if (r.height < 0 || r.width < 0)
            return broken(i, QStringLiteral("negative Größe"));
        if (r.fontstyle < 0 || r.fontstyle > 3)
            return broken(i, QStringLiteral("unbekannter Schriftstil %1").arg(r.fontstyle));
        if (r.fontsize <= 0)
            return broken(i, QStringLiteral("ungültige Schriftgröße"));
        if (r.align != "left" && r.align != "right" && r.align != "center")
            return broken(i, QStringLiteral("unbekannte Ausrichtung \"%1\"").arg(r.align));
        if (!r.format.isEmpty() && !format::isValidPicture(r.format))
            return broken(i, QStringLiteral("unbekanntes Format \"%1\"").arg(r.format));
        // reset matters only together with a total; on other records its content is not checked.
        if (!r.total.isEmpty()) {
            static const QStringList totals = {"sum", "count", "avg", "min", "max"};
            if (!totals.contains(r.total))
                return broken(i, QStringLiteral("unbekannte Summenart \"%1\"").arg(r.total));
            bool levelOk = false;
            // "group2" leaves "2" after the prefix, so level is 2 and is valid when the layout has
            // at least two group headers. "group" alone leaves levelOk false, and so does any text
            // without the prefix.
            const int level = r.reset.startsWith("group") ? r.reset.mid(5).toInt(&levelOk) : 0;
            if (r.reset != "report" && r.reset != "page" && !(levelOk && level >= 1 && level <= groupHeaders))
                return broken(i, QStringLiteral("unbekannte Rücksetzung \"%1\"").arg(r.reset));
        }
        for (const Condition& c : r.printwhen) {
            if (!conditionOps().contains(c.op) || c.expr.trimmed().isEmpty())
                return broken(i, QStringLiteral("ungültige Druckbedingung"));
        }
    }
    return Status::success();
}

Status Layout::save(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    QJsonArray arr;
    for (const Record& r : records_)
        arr.append(toJson(r));
    QJsonObject root;
    root["format"] = kFormatTag;
    root["version"] = 1;
    root["records"] = arr;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Berichtsdatei %1 kann nicht geschrieben werden.").arg(name),
                               file.errorString());
    // The bytes go to a temporary file that replaces the target only in commit(). The result of
    // write() needs no test here, because QSaveFile remembers a write error and makes commit()
    // fail.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return Status::failure(QStringLiteral("Berichtsdatei %1 kann nicht geschrieben werden.").arg(name),
                               file.errorString());
    return Status::success();
}

// A null tag matches whatever the record carries, while an empty but non-null tag matches only
// records whose trimmed tag is empty. The pointer leads into records_, so adding or removing
// records can leave it dangling.
const Record* Layout::findFirst(int objtype, int objcode, const QString& tag) const {
    for (const Record& r : records_) {
        if (r.objtype == objtype && r.objcode == objcode && (tag.isNull() || r.user.trimmed() == tag))
            return &r;
    }
    return nullptr;
}

Record* Layout::findFirst(int objtype, int objcode, const QString& tag) {
    return const_cast<Record*>(std::as_const(*this).findFirst(objtype, objcode, tag));
}

QList<Record*> Layout::findAll(int objtype, int objcode) {
    QList<Record*> out;
    // Looping over the non-const list detaches it first when it is shared, so the pointers lead to
    // this layout's own records.
    for (Record& r : records_) {
        if (r.objtype == objtype && (objcode < 0 || r.objcode == objcode))
            out.append(&r);
    }
    return out;
}

} // namespace report

/*
 * Joins short codes and names into one display string per call and stores nothing; disciplineText
 * takes its first part from disciplineCode.
 */
#include "members/pick_texts.h"

namespace members {

QString clubTextA(const engine::Value& kurzbez1, const engine::Value& kurzbez2) {
    if (kurzbez1.isNull())
        return kurzbez2.toText();
    // Pads or cuts to 8: "SV1" gets five blanks, so `kurzbez2` starts at the ninth character.
    return kurzbez1.toText().leftJustified(8, u' ', true) + kurzbez2.toText();
}

QString clubTextB(const engine::Value& kurzbez1, const engine::Value& kurzbez2) {
    if (kurzbez1.isNull())
        return kurzbez2.toText();
    return kurzbez1.toText().trimmed() + u' ' + kurzbez2.toText();
}

QString disciplineCode(const engine::Value& dz) {
    return dz.toText().left(1) + u'.' + dz.toText().trimmed().mid(1, 3);
}

QString disciplineText(const engine::Value& dz, const engine::Value& dzbez) {
    return disciplineCode(dz) + u' ' + dzbez.toText();
}

} // namespace members

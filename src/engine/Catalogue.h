// Text forms of layout details as the catalogue tables keep them (internal to the engine).
#pragma once

#include "engine/TableDef.h"

#include <QString>
#include <optional>

namespace engine::catalogue {

QString typeCode(FieldType t); // "C", "I", "N", "Y", "D", "T", "L", "M"
std::optional<FieldType> typeFromCode(const QString& code);
QString kindName(TagKind k); // "regular", "candidate", "primary"
std::optional<TagKind> kindFromName(const QString& name);
QString collationName(Collation c); // "MACHINE", "UNIQWT"
std::optional<Collation> collationFromName(const QString& name);
// "field:mkqnr;digits:fkt:4"
QString partsText(const std::vector<TagPart>& parts);
std::optional<std::vector<TagPart>> partsFromText(const QString& text);

// Letters (umlauts and ß included), digits and '_', not starting with a digit.
bool validName(const QString& name);

} // namespace engine::catalogue

// Settings of this installation in `vareno.ini` of the working folder:
//   [Update] Url=https://<server>/zorv/update/prg/   the update server's folder
//   [Kontakt] Telefon=, EMail=, WWW=                the maker's contact texts for the about box
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace frame {

inline const QString kInstallationIni = QStringLiteral("vareno.ini");

// The update server's folder: VARENO_UPDATE_URL when it is set (even empty); else none in a
// headless run; else the [Update] Url setting. Empty: no update check.
QString updateServerSetting(const QString& workingFolder);

// Telephone, e-mail and web page for the about box; a setting that is missing or empty gives an
// invalid QVariant, which leaves the box's caption in its place.
QVariantList contactTexts(const QString& workingFolder);

} // namespace frame

// Fixture of the synchronisation tests: the new club area 9999 filled from a small package by the
// first import, later packages written beside it, the form opened through "Datenbank" >
// "Datenabgleich", its file choice answered, and the protocol print caught (its laid-out lines).
#pragma once

#include "exchange/exchange_fixture.h"
#include "exchange/package_builder.h"

#include <QPushButton>
#include <QString>
#include <QStringList>

namespace exchange {
class FrmAbgleich;
}

namespace xtest {

class AbgleichTest : public ExchangeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first import of `package` (written as erst.zip in its own folder).
    void importFirst(const TestPackage& package);
    // The package written as <name> in the folder "abgleich"; answers its path.
    QString write(const TestPackage& package, const QString& name = QStringLiteral("9999_MITGLIEDER.ZIP"));
    // The form as the menu opens it.
    exchange::FrmAbgleich* openForm();
    // "Durchsuchen..." answered with `path`; `refusal`: the information box of the check.
    void choose(exchange::FrmAbgleich* form, const QString& path, const QString& refusal = {});
    // "Abgleichen" of a run that succeeds: "Abgleich beendet", then the protocol.
    void runToEnd(exchange::FrmAbgleich* form);
    static QPushButton* button(QWidget* form, const char* name);
    QString text(QWidget* form, const char* name);

    // The protocol as stored: "mkqnr|fname|vname|ptext" in written order.
    QStringList protocol();
    // The text lines of the last protocol print (the preview's document), and how many prints.
    QStringList printed;
    int prints = 0;
};

// The later package of the fixture: the first one with one change of each kind.
TestPackage laterPackage();
// The first package of the fixture: the shared small package with one more club.
TestPackage firstPackage();

} // namespace xtest

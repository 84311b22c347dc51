// The about box `about`: what the program's version block says about the program, the working
// folder and the maker's contact data (telephone, e-mail, web page, each shown when given as text).
#pragma once

#include "platform/VersionInfo.h"

#include <QDialog>
#include <QVariant>

class QLabel;

namespace frame {

class About : public QDialog {
    Q_OBJECT

public:
    // `workingFolder` is shown in upper case; pictures come from `graphicsFolder` when present.
    About(const platform::VersionInfo& version, const QString& workingFolder, const QString& graphicsFolder,
          const QVariant& telefon = {}, const QVariant& email = {}, const QVariant& www = {},
          QWidget* parent = nullptr);

    // The form registry's factory: arguments (telephone, e-mail, web page), all optional.
    static QWidget* create(const QVariantList& args);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label(const QString& name, const QString& caption);
    QLabel* product_ = nullptr;
};

} // namespace frame

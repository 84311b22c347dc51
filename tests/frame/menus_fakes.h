// Stand-ins for the forms of later subsystems that the menus, dispatchers and toolbars act on: a
// form set with `_do_function`, `m_reset_wkmeldg` and `fieldValue`, forms inside it, and a form
// registry factory that counts what it opened.
#pragma once

#include "FrameTest.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <map>
#include <vector>

namespace menustest {

class FakeFormSet : public QWidget {
    Q_OBJECT

public:
    explicit FakeFormSet(const QString& name) { setObjectName(name); }

    Q_INVOKABLE void _do_function(int code) {
        intCodes.append(code);
        if (onCode)
            onCode(code);
    }
    Q_INVOKABLE void _do_function(QString code) { textCodes.append(code); }
    Q_INVOKABLE void m_reset_wkmeldg() { ++resets; }
    Q_INVOKABLE QVariant fieldValue(QString alias, QString field) {
        return values.value(alias.toLower() + '.' + field.toLower());
    }

    // A form of the set, a child widget of that name.
    QWidget* addForm(const QString& name) {
        auto* form = new QWidget(this);
        form->setObjectName(name);
        return form;
    }

    QList<int> intCodes;
    QStringList textCodes;
    int resets = 0;
    QVariantMap values; // "alias.field" -> value
    std::function<void(int)> onCode;
};

// Counts the forms a name opened and their arguments; each opened form is a plain tracked widget.
class FormRecorder {
public:
    ~FormRecorder();
    // Registers a factory for `name`; the forms it makes are owned by the recorder.
    void record(const QString& name);
    int opened(const QString& name) const;
    QVariantList lastArgs(const QString& name) const;
    QWidget* last(const QString& name) const;

private:
    struct Entry {
        int count = 0;
        QVariantList args;
        QPointer<QWidget> form;
    };
    std::map<QString, Entry> entries_;
    std::vector<QString> names_;
};

} // namespace menustest

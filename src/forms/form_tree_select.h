// `form_tree_select`: a resizable selection form with a tree `oTree`, the search box `Treesearch1`
// and the buttons `cmdCancel` ("Schließen ohne Übernahme") and `cmdSend` ("Schließen mit
// Übernahme"). A click on a node hands its number and text to the form that called it
// (`_form_called`) as a pair of its properties chosen by the key's prefix; `_return_value` is then
// true and is the form's answer when it closes.
//
// Node keys are a prefix, a whole number and one closing character ("AK12_"). The prefix is the
// key's part before the number and must be one of the closed set below, so "K15_" is prefix "K"
// with the number 15; any other key changes nothing.
//
// A derived form fills the tree with addNode() and gives `cmdSend` its action in cmdSendClick().
#pragma once

#include "forms/controls.h"

#include "forms/fenster_verwalten.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>

class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace forms {

class FormTreeSelect : public QDialog, public TreeNodeClick {
    Q_OBJECT

public:
    explicit FormTreeSelect(const QString& name = QStringLiteral("form_tree_select"),
                            QWidget* parent = nullptr);
    ~FormTreeSelect() override;

    // A node's key as read from a clicked node: the property names of the pair it fills and its
    // number. nullopt for a key outside the closed set of prefixes or without a whole number.
    struct Choice {
        QString idProperty;
        QString textProperty;
        qlonglong number = 0;
    };
    static std::optional<Choice> parseKey(const QString& key);

    // Adds a node under `parent` (top level when nullptr) with its key and text.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text);
    static QString nodeKey(const QTreeWidgetItem* node);

    QTreeWidget* oTree() const { return tree_; }

    // The form that receives the choice.
    QPointer<QObject> _form_called;
    bool _return_value = false;
    FensterVerwalten _fenster;

public slots:
    // Hands the node's number and text to `_form_called` by the key's prefix.
    void NodeClick(QTreeWidgetItem* node) override;

protected:
    // The action of `cmdSend`; nothing in the base.
    virtual void cmdSendClick() {}
    // Lays out the form: the tree fills it above the search box and the buttons.
    virtual void Resize();

    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    treesearch* treesearch_;
    QPushButton* cmdCancel_;
    QPushButton* cmdSend_;

private:
    QTreeWidget* tree_;
    QTimer* timer_;
    QString registeredName_;
    bool shown_ = false;
};

} // namespace forms

// The member explorer `frmve_mitgl` ("Mitglied-Explorer"): the members of the open area in a tree,
// read in steps: the surnames' first letters when the explorer is first shown, a letter's members
// when the letter is clicked, a member's honours, clubs, start permissions and league entries when
// the member is clicked. A node's children are read once. It only reads; it is opened by name.
#pragma once

#include <QHash>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
class Database;
}

namespace forms {
class cmd_exit;
}

namespace members {

class frmve_mitgl : public QWidget {
    Q_OBJECT
public:
    // The pictures of the levels, in share/graphics.
    enum Image { Letter = 1, Member, Honour, HomeClub, OtherClub, Discipline, League };

    explicit frmve_mitgl(engine::Database& db, QWidget* parent = nullptr);

    QTreeWidget* oTree;
    forms::cmd_exit* cmd_exit;

    // The letter level (once per opening of the explorer).
    void buildLetters();
    // The tree's node click: expands a node with children, else reads a letter's members or a
    // member's records.
    void NodeClick(QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& key, const QString& text, Image image);
    void readLetter(QTreeWidgetItem* letter);
    void readMember(QTreeWidgetItem* member);

    engine::Database& db_;
    QHash<QString, QTreeWidgetItem*> nodes_; // by key
    bool lettersBuilt_ = false;
};

} // namespace members

// The letter editor's window `myForm`: the rich-text control `oTextEditor`, the ruler with its
// left-indent marker `shpLinks` and right-indent marker `shpRechts`, and the status texts `txtZeile`
// ("Zeile : ...") and `txtZeichen` ("Zeichen : ... / ..."). The window stays maximised. Right-button
// release over the text opens the shortcut menu mv_txted.
#pragma once

#include <QWidget>

class QLineEdit;
class QTextEdit;

namespace lists {

class FsEditor;
class RulerMarker;

class MyForm : public QWidget {
    Q_OBJECT

public:
    MyForm();

    QTextEdit* oTextEditor() const { return text_; }
    FsEditor* formSet() const { return set_; }
    void setFormSet(FsEditor* set);
    QWidget* leftMarker() const;
    QWidget* rightMarker() const;

    // The selection changed: status texts, font boxes, ruler markers; the focus back to the text.
    void selectionMoved();
    // Ruler drags in ruler coordinates (mouse x); `released` at the end of the drag.
    void dragLeft(int x, bool released);
    void dragRight(int x, bool released);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void maximise();

    FsEditor* set_ = nullptr;
    QTextEdit* text_ = nullptr;
    QWidget* ruler_ = nullptr;
    RulerMarker* left_ = nullptr;
    RulerMarker* right_ = nullptr;
    QLineEdit* line_ = nullptr;
    QLineEdit* chars_ = nullptr;
};

// Width of a ruler marker in editor units.
inline constexpr int kMarkerWidth = 15;

} // namespace lists

// `fortschritt`: a small progress form for long runs. A centred window without a close box, caption
// "...", with the action text `lbAktion`, the percentage `lbProzent` and a bar `_fortschritt` that
// grows over the 326-pixel track `rahmen_3d2`. A click anywhere on the form closes it; the form
// that uses it owns it and releases it.
//
//   Fortschritt progress;
//   progress.show();
//   progress.m_init(rows, "Mitglieder werden geprüft...");
//   for (...) progress.m_refresh(done, text);
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace forms {

class Fortschritt : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTrackWidth = 326;

    explicit Fortschritt(QWidget* parent = nullptr);

    // Sets the largest value (values of 0 or less count as 1) and the action text and computes the
    // width of one unit.
    void m_init(double largest, const QString& text);
    // Sets the current value and the action text and redraws bar and percentage.
    void m_refresh(double value, const QString& text);
    // Width of one unit: track width / largest value.
    void m_berechne_teiler();

    double _max_value = 0;
    double _akt_value = 0;
    double _teiler = 0;

    // Bar width and percentage text for a value (the percentage right-aligned in three digits
    // followed by a blank and "%").
    int barWidth(double value) const;
    QString percentText(double value) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lbAktion_;
    QLabel* lbProzent_;
    QFrame* track_;
    QFrame* bar_;
    bool centred_ = false;
};

} // namespace forms

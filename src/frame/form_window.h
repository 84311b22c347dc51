// Window handling shared by the frame's forms that end only through their own "Schließen" button:
// they show no close box, ignore the window system's close, and run their close check when the
// program closes them (the end of the run asks every open form).
#pragma once

class QCloseEvent;
class QWidget;

namespace frame::form_window {

// Removes the close box from the form's window: its sub-window of the main window (call it once the
// form is shown), or the form itself while it is not shown yet.
void hideCloseButton(QWidget* form);

// Closes the window that stands for the form (its sub-window, or the form itself).
void closeFrame(QWidget* form);

// Decides a close event: accepted while `releasing`; ignored when the window system sent it;
// otherwise accepted when `check()` passes.
template <typename Check> void decideClose(QCloseEvent* event, bool releasing, Check&& check);

} // namespace frame::form_window

#include <QCloseEvent>

template <typename Check>
void frame::form_window::decideClose(QCloseEvent* event, bool releasing, Check&& check) {
    if (releasing || (!event->spontaneous() && check()))
        event->accept();
    else
        event->ignore();
}

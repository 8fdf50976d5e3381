// What the three windows a window opens share -- the results window (opened
// by Calculate), the response and the Bars windows (opened from the results
// window): each is shown in front and active, remembers the window that
// was active before it, and when Close, Esc or the title-bar close hides
// it, hands activation back to that one if it still shows. None of them is
// ever destroyed by a close; its owner destroys it.
#pragma once

#include <QPointer>
#include <QWidget>

class TChildWindow : public QWidget {
public:
    explicit TChildWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Shows the window in front and active, un-minimised (BringToFront,
    // Layout.h); without a window manager Qt does not activate a window by
    // showing it. Remembers the window
    // active before, if this one was hidden.
    void ShowInFront();
    // Hides the window; the window that was active when it was shown
    // becomes active again, if this one was active and that one shows.
    void HideAndHandBack();

protected:
    // The title-bar close and the system close key hide the window, as Close does.
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> opener_;
};

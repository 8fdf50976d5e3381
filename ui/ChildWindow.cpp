#include "ChildWindow.h"

#include <QApplication>
#include <QCloseEvent>

#include "Layout.h"

TChildWindow::TChildWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Closing the design input window ends the program even while this
    // window is showing.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TChildWindow::ShowInFront()
{
    if (!isVisible()) {
        QWidget* active = QApplication::activeWindow();
        opener_ = active != this ? active : nullptr;
    }
    BringToFront(this);
}

void TChildWindow::HideAndHandBack()
{
    const bool wasActive = isActiveWindow();
    hide();
    if (wasActive && opener_ && opener_->isVisible())
        opener_->activateWindow();
}

void TChildWindow::closeEvent(QCloseEvent* event)
{
    // Hidden, never destroyed: the same as Close.
    event->ignore();
    HideAndHandBack();
}

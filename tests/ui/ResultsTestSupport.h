// Helpers of the results window's tests (tests/ui) and print tests
// (tests/print): known design records, reading the labels off the real
// window, and catching the real error box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "Combline.h"
#include "ComblineData.h"
#include "ComblineResults.h"
#include "Layout.h"

// A design the run completes: n resonators, maximally flat, f0 1000 MHz,
// 100 MHz wide, 45 degree lines between ground planes 12.7 mm apart, air,
// copper. LineLength is in degrees, as the input window stores it.
inline TComblineData KnownDesign(int n, const std::string& response = "Maximally Flat")
{
    TComblineData data{};
    data.NumElements = n;
    data.ResponseType = response;
    data.Ripple = 0.1L;
    data.Bandwidth = 100;
    data.CentreFreq = 1000;
    data.LineLength = 45;
    data.GPSpacing = 12.7L;
    data.Dielectric = 1;
    data.Material = "Copper";
    return data;
}

// The same record with f0 = 0: the run stops in its first step with
// "Floating point division by zero" and writes nothing.
inline TComblineData FaultingDesign(int n)
{
    TComblineData data = KnownDesign(n);
    data.CentreFreq = 0;
    return data;
}

// What the window shows: every label's text and whether it is visible
// within the window, by objectName.
struct TLabelState {
    QString text;
    bool visible;
    QRect geometry;
    bool operator==(const TLabelState& other) const
    {
        return text == other.text && visible == other.visible && geometry == other.geometry;
    }
};

inline std::map<QString, TLabelState> LabelStates(const QWidget* window)
{
    std::map<QString, TLabelState> states;
    for (const TAutoLabel* label : window->findChildren<TAutoLabel*>())
        states[label->objectName()] = {label->text(), label->isVisibleTo(window), label->geometry()};
    return states;
}

// What a message box showed while it was up.
struct TResultsBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Armed for a whole test: polls for an application-modal message box
// every few milliseconds (a zero timer armed before a click would fire
// inside the click, before the box exists), records it and closes it with
// its OK button. A box nobody expected is caught the same way, so a test
// fails on it instead of hanging.
class TResultsBoxCatcher : public QObject {
public:
    TResultsBoxCatcher()
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { answer(); });
        poll_.start();
    }

    QList<TResultsBox> Take()
    {
        QList<TResultsBox> caught;
        caught.swap(boxes_);
        return caught;
    }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answering_)
            return;
        answering_ = box;
        boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    QTimer poll_;
    QPointer<QMessageBox> answering_;
    QList<TResultsBox> boxes_;
};

// Both windows as the program builds them -- the input window first, the
// results window hidden -- with a box catcher armed before either, and the
// input window shown.
inline void OpenWindows(std::unique_ptr<TResultsBoxCatcher>& boxes, std::unique_ptr<TInputForm>& input,
                        std::unique_ptr<TComblineResultsForm>& results)
{
    boxes = std::make_unique<TResultsBoxCatcher>();
    input = std::make_unique<TInputForm>();
    InputForm = input.get();
    results = std::make_unique<TComblineResultsForm>();
    ComblineResultsForm = results.get();
    input->show();
}

// Closes both windows again; false, with a warning for each, when boxes
// came up that no test took.
inline bool CloseWindowsWithNoBoxLeft(std::unique_ptr<TResultsBoxCatcher>& boxes, std::unique_ptr<TInputForm>& input,
                                      std::unique_ptr<TComblineResultsForm>& results)
{
    ComblineResultsForm = nullptr;
    results.reset();
    input.reset();
    InputForm = nullptr;
    const QList<TResultsBox> unexpected = boxes->Take();
    boxes.reset();
    for (const TResultsBox& box : unexpected)
        qWarning("unexpected box: %s", qPrintable(box.text));
    return unexpected.isEmpty();
}

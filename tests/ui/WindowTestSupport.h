// The one fixture of the window tests (tests/ui) and the print tests
// (tests/print): the message-box catcher, the overlap check, typing the
// inputs into the design input window as a user does, known design
// records, and opening and closing the program's two windows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "BarsWindow.h"
#include "Combline.h"
#include "ComblineData.h"
#include "ComblineResults.h"
#include "RealisationChoice.h"
#include "ResponseWindow.h"
#include "ErrorReport.h"
#include "Layout.h"

// --- Message boxes -----------------------------------------------------------

// What a box showed, read off the real QMessageBox while it was up.
struct TCapturedBox {
    QString caption;
    QString text;
    QString informativeText;     // the detail beneath the text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
    QStringList buttonTexts;
    Qt::TextFormat textFormat = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    QStringList blockedWindows;  // objectNames of the top-level windows blocked by it
    QString activeWindow;        // objectName of the active window while it was up
};

// What a file dialog showed, and the answer it was given.
struct TCapturedDialog {
    QString name;     // objectName
    QString caption;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString folder;   // the folder it opened in
    QString answer;   // the file chosen, empty when cancelled
};

// Armed for the whole of a test, and its watchdog: polls for an
// application-modal box every few milliseconds (a zero timer armed before
// QTest::mouseClick fires inside the click, before the box exists),
// records it and presses its OK button (or the button set with
// PressOnQuestions) with the mouse. A file dialog takes the next answer
// queued with AnswerFileDialog. A box nobody expected is answered the same
// way and kept, so a test fails on it (see NoBoxLeft) instead of hanging in
// the box's event loop; any other modal dialog, and a file dialog with no
// answer queued, is rejected. Also keeps track of which top-level windows
// are blocked.
class TBoxCatcher : public QObject {
public:
    TBoxCatcher()
    {
        qApp->installEventFilter(this);
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, this, [this] { answer(); });
        poll_.start();
    }
    ~TBoxCatcher() override { qApp->removeEventFilter(this); }

    // The boxes caught since the last call, oldest first.
    QList<TCapturedBox> Take()
    {
        QList<TCapturedBox> caught;
        caught.swap(boxes_);
        return caught;
    }

    // The next file dialog chooses `path` (typed into its file name, then
    // accepted); an empty path cancels it.
    void AnswerFileDialog(const QString& path) { fileAnswers_.append(path); }
    // The file dialogs answered since the last call, oldest first.
    QList<TCapturedDialog> TakeDialogs()
    {
        QList<TCapturedDialog> caught;
        caught.swap(dialogs_);
        return caught;
    }
    // The button pressed on a box that has one (Yes or No on a question).
    void PressOnQuestions(QMessageBox::StandardButton button) { press_ = button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                if (event->type() == QEvent::WindowBlocked)
                    blocked_.insert(widget->objectName());
                else
                    blocked_.remove(widget->objectName());
            }
        }
        return false;
    }

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answering_)
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !fileAnswers_.isEmpty()) {
            answerFileDialog(dialog);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            TCapturedBox odd;
            odd.caption = modal->windowTitle();
            odd.text = QStringLiteral("<a modal %1 that is no message box>").arg(modal->metaObject()->className());
            boxes_.append(odd);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        answering_ = box;
        // A box is shown first and activated afterwards. Whichever window is
        // active then is recorded below, for the tests to judge.
        (void)QTest::qWaitForWindowActive(box, 1000);
        TCapturedBox caught;
        caught.caption = box->windowTitle();
        caught.text = box->text();
        caught.informativeText = box->informativeText();
        caught.icon = box->icon();
        caught.standardButtons = box->standardButtons();
        for (QAbstractButton* button : box->buttons())
            caught.buttonTexts.append(button->text().remove(QLatin1Char('&')));  // "&OK" under xcb
        caught.textFormat = box->textFormat();
        caught.modality = box->windowModality();
        caught.blockedWindows = QStringList(blocked_.cbegin(), blocked_.cend());
        caught.blockedWindows.sort();
        if (QWidget* active = QApplication::activeWindow())
            caught.activeWindow = active->objectName();
        boxes_.append(caught);

        QAbstractButton* ok = box->button(press_);
        if (!ok)
            ok = box->button(QMessageBox::Ok);
        if (!ok && !box->buttons().isEmpty())
            ok = box->buttons().constFirst();
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    }

    // Answered from a zero timer, outside this poll: accepting may bring up
    // a box of its own (replace an existing file?), which the poll answers.
    void answerFileDialog(QFileDialog* dialog)
    {
        answering_ = dialog;
        TCapturedDialog caught{dialog->objectName(), dialog->windowTitle(), dialog->nameFilters(),
                               dialog->acceptMode(), dialog->directory().absolutePath(), fileAnswers_.takeFirst()};
        dialogs_.append(caught);
        QTimer::singleShot(0, dialog, [dialog, path = caught.answer] {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed into the file name box, as a user types a whole path.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(path);
            else
                dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog's override is protected
        });
    }

    QTimer poll_;
    QPointer<QWidget> answering_;
    QSet<QString> blocked_;
    QList<TCapturedBox> boxes_;
    QStringList fileAnswers_;
    QList<TCapturedDialog> dialogs_;
    QMessageBox::StandardButton press_ = QMessageBox::Ok;
};

// The texts of the boxes, for a one-line comparison.
// The named control that has the keyboard focus (an editable list's inner
// edit counts as the list).
inline QString FocusName()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return QStringLiteral("<none>");
}

inline QStringList BoxTexts(const QList<TCapturedBox>& boxes)
{
    QStringList texts;
    for (const TCapturedBox& box : boxes)
        texts << box.text;
    return texts;
}

// The box ReportError shows: the program's title as caption, the stop
// icon, a single OK button, the text as plain text, modal to the whole
// application.
inline void VerifyStopBox(const TCapturedBox& box, const QString& text)
{
    QCOMPARE(box.caption, ProgramTitle());
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonTexts, QStringList{QStringLiteral("OK")});
    QCOMPARE(box.textFormat, Qt::PlainText);
    QCOMPARE(box.modality, Qt::ApplicationModal);
}

// Ends a test's catcher: false, with a warning for each, when boxes came up
// that the test did not take.
inline bool NoBoxLeft(std::unique_ptr<TBoxCatcher>& catcher)
{
    const QList<TCapturedBox> unexpected = catcher ? catcher->Take() : QList<TCapturedBox>{};
    catcher.reset();
    for (const TCapturedBox& box : unexpected)
        qWarning("unexpected box: %s", qPrintable(box.text));
    return unexpected.isEmpty();
}

inline void VerifyNoBoxLeft(std::unique_ptr<TBoxCatcher>& catcher)
{
    QVERIFY2(NoBoxLeft(catcher), "a box came up that the test did not expect");
}

// --- Layout --------------------------------------------------------------------

// Every direct child of `parent` visible within `window` that leaves the
// parent's rectangle or overlaps another such child, as texts "A leaves P"
// and "A overlaps B" (each pair once); empty when the layout is clean.
inline QStringList LayoutFaults(const QWidget* parent, const QWidget* window)
{
    QStringList faults;
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* a = children[i];
        if (!a->isVisibleTo(window))
            continue;
        if (!parent->rect().contains(a->geometry()))
            faults << a->objectName() + QStringLiteral(" leaves ") + parent->objectName();
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QWidget* b = children[j];
            if (b->isVisibleTo(window) && a->geometry().intersects(b->geometry()))
                faults << a->objectName() + QStringLiteral(" overlaps ") + b->objectName();
        }
    }
    return faults;
}

// --- Typing the inputs -----------------------------------------------------

// Replaces an edit's text as a user does: a click into it, select all, type.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void TypeInto(QComboBox* list, const QString& text) { TypeInto(list->lineEdit(), text); }

// The nine input texts in the window's top-to-bottom order.
struct TInputs {
    QString count, response, ripple, centre, bandwidth, length, spacing, dielectric, material;
};

template <class T>
T* Control(const QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Types the nine inputs into the design input window.
inline void EnterInputs(const QWidget* form, const TInputs& in)
{
    TypeInto(Control<QLineEdit>(form, "NumElementsEdit"), in.count);
    TypeInto(Control<QComboBox>(form, "ResponseTypeEdit"), in.response);
    TypeInto(Control<QLineEdit>(form, "RippleEdit"), in.ripple);
    TypeInto(Control<QLineEdit>(form, "CentreFreqEdit"), in.centre);
    TypeInto(Control<QLineEdit>(form, "BandwidthEdit"), in.bandwidth);
    TypeInto(Control<QLineEdit>(form, "LineLengthEdit"), in.length);
    TypeInto(Control<QLineEdit>(form, "SpacingEdit"), in.spacing);
    TypeInto(Control<QLineEdit>(form, "DielectricEdit"), in.dielectric);
    TypeInto(Control<QComboBox>(form, "MaterialEdit"), in.material);
}

// A user's click on Calculate: the window comes to the front first, as
// the window manager makes it on a click. Returns the boxes it brought up.
inline QList<TCapturedBox> PressCalculate(QWidget* form, TBoxCatcher& catcher)
{
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        qWarning("the input window did not become active");
    QTest::mouseClick(Control<QPushButton>(form, "CalculateButton"), Qt::LeftButton);
    return catcher.Take();
}

// --- The results window ----------------------------------------------------

// The results window, found among the top-level windows as a user would
// (no window of the program reaches another through a global); the first
// one when a test made several.
inline TComblineResultsForm* ResultsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* results = qobject_cast<TComblineResultsForm*>(window))
            return results;
    qFatal("no results window");
    return nullptr;
}

// Waits until a window's work on its worker thread is done (busy() false),
// the events it posts handled. The longest it may take, the tapped design
// of twenty resonators unoptimised under the sanitizers, is about half a
// minute; twice that before it fails.
template <class Busy>
bool WaitUntilIdle(Busy busy)
{
    return QTest::qWaitFor([&busy] { return !busy(); }, 60000);
}

// Waits until no window has work on a worker thread: no response or Bars
// window busy, no export waiting.
inline bool WaitForWorkers()
{
    return WaitUntilIdle([] {
        for (QWidget* widget : QApplication::allWidgets()) {
            const auto* response = qobject_cast<const TResponseForm*>(widget);
            const auto* bars = qobject_cast<const TBarsForm*>(widget);
            const auto* results = qobject_cast<const TComblineResultsForm*>(widget);
            if ((response && response->Busy()) || (bars && bars->Busy()) || (results && results->Exporting()))
                return true;
        }
        return false;
    });
}

// The three ways a user hides a child window: its Close button (0), Esc
// (1), the title-bar close (2).
inline void CloseTheWay(QWidget* window, int way)
{
    if (way == 0)
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    else if (way == 1)
        QTest::keyClick(window, Qt::Key_Escape);
    else
        window->close();
}

// A design's build, as the results window hands it to its windows.
inline TSharedBuild Built(const TComblineData& design) { return std::make_shared<const TDesignBuild>(design); }

// The text of one of the results window's labels.
inline QString ResultText(const char* name)
{
    const QLabel* label = ResultsWindow()->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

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

// Both windows as the program builds them -- the input window first, the
// results window hidden -- with a box catcher armed before either, and the
// input window shown.
inline void OpenWindows(std::unique_ptr<TBoxCatcher>& boxes, std::unique_ptr<TInputForm>& input,
                        std::unique_ptr<TComblineResultsForm>& results)
{
    boxes = std::make_unique<TBoxCatcher>();
    input = std::make_unique<TInputForm>();
    results = std::make_unique<TComblineResultsForm>();
    input->ShowResultsIn(results.get());
    input->show();
}

// Closes both windows again; false, with a warning for each, when boxes
// came up that no test took.
inline bool CloseWindowsWithNoBoxLeft(std::unique_ptr<TBoxCatcher>& boxes, std::unique_ptr<TInputForm>& input,
                                      std::unique_ptr<TComblineResultsForm>& results)
{
    results.reset();
    input.reset();
    return NoBoxLeft(boxes);
}

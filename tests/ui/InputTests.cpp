// The design input window on the offscreen platform, found
// by name and driven with the mouse and the keyboard as a user drives it,
// through the whole road: the nine inputs, Calculate, the design run and
// the results window; the conversion errors and faults as the real error
// box shows them; the keyboard; Exit. The regional separator is a full
// stop here (CTest runs this with LC_ALL=C.UTF-8); InputCommaTests.cpp
// covers a comma.
#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <charconv>
#include <cmath>

#include "Combline.h"
#include "ComblineResults.h"
#include "ErrorReport.h"
#include "WindowTestSupport.h"
#include "Layout.h"
#include "Regional.h"

namespace {

// A design that runs to its end. f0 = 100 MHz and 45 degrees give an end
// capacitance of 0.0143 S / (2 pi f0 tan 45 deg) = 22.76 pF, 22.8 to one
// decimal, and a line an eighth of the 2.998 m wavelength long in air
// (relative permittivity 1): 374.75 mm.
const TInputs Valid = {"5", "Tchebyscheff", "0.1", "100", "10", "45", "12.7", "1", "Copper"};

// The valid design with one text changed.
TInputs With(QString TInputs::*field, const char* text)
{
    TInputs in = Valid;
    in.*field = QString::fromUtf8(text);
    return in;
}

// Values no calculation writes, so a test sees which fields a press stored.
TComblineData Sentinel()
{
    TComblineData data{};
    data.NumElements = -7;
    data.ResponseType = "old response";
    data.Ripple = 91;
    data.Bandwidth = 92;
    data.CentreFreq = 93;
    data.LineLength = 94;
    data.GPSpacing = 95;
    data.Dielectric = 96;
    data.Material = "old material";
    return data;
}

// Everything the results window shows of its design: each label's text
// and visibility, but for the banner that says whether it is out of date.
QStringList ResultsSnapshot()
{
    QStringList shown;
    for (const QLabel* label : ResultsWindow()->findChildren<QLabel*>())
        if (label->objectName() != QLatin1String("OutOfDateNote"))
            shown << label->objectName() + (label->isVisibleTo(ResultsWindow()) ? "=" : "(hidden)=") +
                     label->text();
    shown << QStringLiteral("window visible: %1").arg(ResultsWindow()->isVisible());
    return shown;
}

}  // namespace

Q_DECLARE_METATYPE(TInputs)
Q_DECLARE_METATYPE(long double)

namespace QTest {
// Shows a failed comparison of two extended reals to the last digit.
template <>
inline char* toString(const long double& value)
{
    char text[64] = {};
    std::to_chars(text, text + sizeof text - 1, value);
    return qstrdup(text);
}
}  // namespace QTest

class TInputTests : public QObject {
    Q_OBJECT

    TInputForm* form = nullptr;
    std::unique_ptr<TBoxCatcher> catcher;

    template <class T>
    T* control(const char* name)
    {
        return Control<T>(form, name);
    }

    void enter(const TInputs& in) { EnterInputs(form, in); }

    TInputs shownInputs()
    {
        return {control<QLineEdit>("NumElementsEdit")->text(), control<QComboBox>("ResponseTypeEdit")->currentText(),
                control<QLineEdit>("RippleEdit")->text(),      control<QLineEdit>("CentreFreqEdit")->text(),
                control<QLineEdit>("BandwidthEdit")->text(),   control<QLineEdit>("LineLengthEdit")->text(),
                control<QLineEdit>("SpacingEdit")->text(),     control<QLineEdit>("DielectricEdit")->text(),
                control<QComboBox>("MaterialEdit")->currentText()};
    }

    QList<TCapturedBox> pressCalculate() { return PressCalculate(form, *catcher); }

    static void verifyOneErrorBox(const QList<TCapturedBox>& boxes, const QString& text)
    {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().caption, QStringLiteral("input_tests"));
        VerifyStopBox(boxes.front(), text);
    }

private slots:
    void initTestCase()
    {
        // As main() does: the input window first, then the results window.
        form = new TInputForm;
        form->ShowResultsIn(new TComblineResultsForm);
        QCOMPARE(DesignData.NumElements, 0);
        QVERIFY(DesignData.ResponseType.empty());
        QCOMPARE(DesignData.CentreFreq, 0.0L);
        QCOMPARE(DecimalSeparator(), '.');
        QVERIFY(!ResultsWindow()->isVisible());

        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // When the window is first activated the focus is on the count.
        QCOMPARE(FocusName(), QStringLiteral("NumElementsEdit"));
    }

    void init()
    {
        catcher = std::make_unique<TBoxCatcher>();
        form->show();
        ResultsWindow()->hide();
        enter({"", "Maximally Flat", "", "", "", "", "", "", "Aluminium"});
        DesignData = Sentinel();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void cleanup() { VerifyNoBoxLeft(catcher); }

    // Caption, place, size and background of the window.
    void window()
    {
        QCOMPARE(form->objectName(), QStringLiteral("InputForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Design Input"));
        // The offscreen platform has 96 dpi and the window font is 13
        // pixels high there, so the layout is placed unscaled.
        QCOMPARE(LayoutScale(form->font()), 1.0);
        QCOMPARE(form->pos(), QPoint(192, 107));
        // 370 x 378 outside, less the layout table's 4-pixel border and 19-pixel caption.
        QCOMPARE(form->size(), QSize(362, 351));
        // An ordinary resizable frame with the system menu, minimise and maximise.
        QCOMPARE(form->windowType(), Qt::Window);
        for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinMaxButtonsHint,
                                    Qt::WindowCloseButtonHint})
            QVERIFY(form->windowFlags().testFlag(hint));
        QVERIFY(!form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(form->minimumSize().isNull() || form->minimumSize() == QSize(0, 0));
        QCOMPARE(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(form->autoFillBackground());
        QCOMPARE(form->backgroundRole(), QPalette::Button);
        QCOMPARE(form->font().pointSize(), 8);
        QCOMPARE(QFontMetrics(form->font()).height(), 13);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, const char* kind, QRect stored, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(kind) << stored << QString::fromUtf8(text);
        };
        row("TitleLabel", "label", {72, 16, 228, 21}, "Veltrane");
        row("NumElementsLabel", "label", {56, 70, 139, 13}, "Number of Elements (Max 20)");
        row("ResponseTypeLabel", "label", {56, 92, 100, 13}, "Filter Response Type");
        row("RippleLabel", "label", {56, 114, 84, 13}, "Pass Band Ripple");
        row("CentreFreqLabel", "label", {56, 138, 84, 13}, "Centre Frequency");
        row("BandwidthLabel", "label", {56, 162, 50, 13}, "Bandwidth");
        row("LineLengthLabel", "label", {56, 186, 56, 13}, "Line Length");
        row("SpacingLabel", "label", {56, 210, 107, 13}, "Ground Plane Spacing");
        row("DielectricLabel", "label", {56, 234, 87, 13}, "Insulator Dielectric");
        row("MaterialLabel", "label", {56, 256, 37, 13}, "Material");
        row("dBLabel", "label", {264, 116, 13, 13}, "dB");
        row("MHzLabel1", "label", {264, 138, 22, 13}, "MHz");
        row("MHzLabel2", "label", {266, 164, 22, 13}, "MHz");
        row("DegreesLabel", "label", {264, 188, 40, 13}, "Degrees");
        row("mmLabel", "label", {264, 212, 16, 13}, "mm");
        row("NumElementsEdit", "edit", {216, 64, 41, 21}, "");
        row("ResponseTypeEdit", "list", {216, 88, 97, 21}, "Maximally Flat");
        row("RippleEdit", "edit", {216, 112, 41, 21}, "");
        row("CentreFreqEdit", "edit", {216, 136, 41, 21}, "");
        row("BandwidthEdit", "edit", {216, 160, 41, 21}, "");
        row("LineLengthEdit", "edit", {216, 184, 41, 21}, "");
        row("SpacingEdit", "edit", {216, 208, 41, 21}, "");
        row("DielectricEdit", "edit", {216, 232, 41, 21}, "");
        row("MaterialEdit", "list", {216, 256, 73, 21}, "Aluminium");
        row("CalculateButton", "button", {66, 298, 73, 31}, "Calculate");
        row("ExitButton", "button", {288, 304, 41, 25}, "Exit");
        // Added between Calculate and Exit (DesignFileWindowTests.cpp drives them).
        row("OpenButton", "button", {148, 304, 62, 25}, "Open…");
        row("SaveButton", "button", {216, 304, 62, 25}, "Save…");
    }

    // Every control of the layout table by name, kind, place, size and text.
    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, stored);
        QFETCH(QString, text);
        QWidget* widget = form->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), form);
        QVERIFY(widget->isVisible());
        if (kind == "label") {
            auto* label = qobject_cast<QLabel*>(widget);
            QVERIFY(label);
            QCOMPARE(label->text(), text);
            // Labels size themselves to their text from the stored left edge.
            QCOMPARE(label->geometry().topLeft(), stored.topLeft());
            QCOMPARE(label->height(), stored.height());
            QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(text));
            QVERIFY(label->focusPolicy() == Qt::NoFocus);
            if (label->objectName() != "TitleLabel")
                QCOMPARE(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
        } else if (kind == "edit") {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            QVERIFY(edit);
            QCOMPARE(edit->geometry(), stored);
            QCOMPARE(edit->text(), text);
            QVERIFY(!edit->isReadOnly());
            QCOMPARE(edit->maxLength(), 32767);
            QVERIFY(!edit->validator());
        } else if (kind == "list") {
            auto* list = qobject_cast<QComboBox*>(widget);
            QVERIFY(list);
            QCOMPARE(list->geometry(), stored);
            QCOMPARE(list->currentText(), text);
            QVERIFY(list->isEditable());
        } else {
            auto* button = qobject_cast<QPushButton*>(widget);
            QVERIFY(button);
            QCOMPARE(button->geometry(), stored);
            QCOMPARE(button->text(), text);
        }
    }

    // With DejaVu Sans Condensed standing in for MS Sans Serif no caption
    // runs into its neighbour and everything lies inside the window.
    void noControlOverlapsAnother()
    {
        // The layout table's 26 controls and Open and Save.
        QCOMPARE(form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 28);
        QCOMPARE(LayoutFaults(form, form), QStringList());
    }

    // "Veltrane" in Lucida Calligraphy bold 12 pt, which Linux lacks: Z003.
    void heading()
    {
        auto* title = control<QLabel>("TitleLabel");
        QVERIFY(title->font().families().contains(QStringLiteral("Lucida Calligraphy")));
        QCOMPARE(title->font().pointSize(), 12);
        QVERIFY(title->font().bold());
        const QFontInfo shown(title->font());
        QVERIFY2(shown.family().startsWith(QStringLiteral("Z003")), qPrintable(shown.family()));  // "Z003 [urw]"
        QCOMPARE(shown.pointSize(), 12);
        QCOMPARE(title->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
        // The other labels keep the window font.
        QVERIFY(QFontInfo(control<QLabel>("MaterialLabel")->font()).family().startsWith(QStringLiteral("DejaVu Sans")));
    }

    // Unsorted lists whose items never change, showing the start of a
    // text that does not fit.
    void dropDownLists()
    {
        auto* response = control<QComboBox>("ResponseTypeEdit");
        auto* material = control<QComboBox>("MaterialEdit");
        auto items = [](const QComboBox* list) {
            QStringList texts;
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
            return texts;
        };
        QCOMPARE(items(response), (QStringList{"Maximally Flat", "Tchebyscheff"}));
        QCOMPARE(items(material), (QStringList{"Aluminium", "Brass", "Copper", "Silver"}));
        for (QComboBox* list : {response, material}) {
            QCOMPARE(list->insertPolicy(), QComboBox::NoInsert);
            QVERIFY(!list->completer());
        }

        // A fresh window shows the start of its initial texts.
        TInputForm fresh;
        for (const char* name : {"ResponseTypeEdit", "MaterialEdit"})
            QCOMPARE(fresh.findChild<QComboBox*>(name)->lineEdit()->cursorPosition(), 0);

        // So does a text chosen from the list, with the keyboard.
        response->setFocus(Qt::TabFocusReason);
        QTest::keyClick(response, Qt::Key_Down);
        QCOMPARE(response->currentText(), QStringLiteral("Tchebyscheff"));
        QCOMPARE(response->lineEdit()->cursorPosition(), 0);
        QTest::keyClick(response, Qt::Key_Up);
        QCOMPARE(response->currentText(), QStringLiteral("Maximally Flat"));
        QCOMPARE(response->lineEdit()->cursorPosition(), 0);
    }

    // A typed text is read exactly as typed and never joins the items; a
    // response type that is not one of the two is refused by the run, the
    // box quoting it as typed with its full stop.
    void typedListTextsStayAsTyped()
    {
        TInputs in = Valid;
        in.response = "tchebyscheff";
        in.material = "Brass";
        enter(in);
        QTest::keyClick(control<QComboBox>("MaterialEdit")->lineEdit(), Qt::Key_Return);
        QTest::keyClick(control<QComboBox>("ResponseTypeEdit")->lineEdit(), Qt::Key_Tab);
        QCOMPARE(control<QComboBox>("ResponseTypeEdit")->currentText(), QStringLiteral("tchebyscheff"));
        QCOMPARE(control<QComboBox>("ResponseTypeEdit")->count(), 2);
        QCOMPARE(control<QComboBox>("MaterialEdit")->count(), 4);
        const QList<TCapturedBox> boxes = pressCalculate();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().text, QStringLiteral("'tchebyscheff' is not a known response type."));
        QCOMPARE(DesignData.ResponseType, std::string("tchebyscheff"));
        QCOMPARE(DesignData.Material, std::string("Brass"));
        QCOMPARE(control<QComboBox>("ResponseTypeEdit")->count(), 2);
        QCOMPARE(control<QComboBox>("MaterialEdit")->count(), 4);
    }

    // Tab and Shift+Tab go through the window's keyboard order: the two
    // lists after all seven edits, Open and Save after Exit.
    void keyboardOrder()
    {
        const QStringList order = {"NumElementsEdit", "RippleEdit",      "CentreFreqEdit", "BandwidthEdit",
                                   "LineLengthEdit",  "SpacingEdit",     "DielectricEdit", "ResponseTypeEdit",
                                   "MaterialEdit",    "CalculateButton", "ExitButton",     "OpenButton",
                                   "SaveButton"};
        control<QLineEdit>("NumElementsEdit")->setFocus(Qt::MouseFocusReason);
        QStringList forward = {FocusName()};
        for (int i = 1; i < order.size() + 1; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << FocusName();
        }
        QCOMPARE(forward, order + QStringList{order.front()});  // and round again

        QStringList backward = {FocusName()};
        for (int i = 1; i < order.size() + 1; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << FocusName();
        }
        QStringList reversed(order.crbegin(), order.crend());
        QCOMPARE(backward, QStringList{order.front()} + reversed);
    }

    // An edit or list entered from the keyboard has its whole text selected.
    void controlEnteredFromKeyboardHasTextSelected()
    {
        enter(Valid);
        control<QLineEdit>("NumElementsEdit")->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            auto* list = qobject_cast<QComboBox*>(focus);
            auto* edit = list ? list->lineEdit() : qobject_cast<QLineEdit*>(focus);
            QVERIFY2(edit, qPrintable(FocusName()));
            QCOMPARE(edit->selectedText(), edit->text());
            QVERIFY(!edit->text().isEmpty());
        }
    }

    // Neither button is a default or a cancel button.
    void enterAndEscapeInAnEditPressNeitherButton()
    {
        enter(Valid);
        for (const char* name : {"NumElementsEdit", "DielectricEdit"}) {
            auto* edit = control<QLineEdit>(name);
            edit->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(edit, Qt::Key_Escape);
        }
        QTest::keyClick(control<QComboBox>("MaterialEdit")->lineEdit(), Qt::Key_Return);
        QVERIFY(!ResultsWindow()->isVisible());
        QCOMPARE(DesignData.NumElements, -7);
        QVERIFY(form->isVisible());
        for (const char* name : {"CalculateButton", "ExitButton"})
            QVERIFY(!control<QPushButton>(name)->isDefault());
    }

    // Space, and Enter as on Windows, press the button that has the focus.
    void spaceOrEnterPressesTheFocusedButton()
    {
        enter(Valid);
        auto* calculate = control<QPushButton>("CalculateButton");
        calculate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(calculate, Qt::Key_Space);
        QVERIFY(ResultsWindow()->isVisible());
        QCOMPARE(DesignData.NumElements, 5);

        ResultsWindow()->hide();
        DesignData = Sentinel();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        calculate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(calculate, Qt::Key_Return);
        QVERIFY(ResultsWindow()->isVisible());
        QCOMPARE(DesignData.NumElements, 5);
    }

    void noAccelerators()
    {
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            QVERIFY(!label->text().contains('&'));
            QVERIFY(!label->buddy());
        }
        for (const QPushButton* button : form->findChildren<QPushButton*>()) {
            QVERIFY(!button->text().contains('&'));
            QVERIFY(button->shortcut().isEmpty());
        }
        enter(Valid);
        QTest::keyClick(form, Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(form, Qt::Key_E, Qt::AltModifier);
        QVERIFY(!ResultsWindow()->isVisible());
        QVERIFY(form->isVisible());
    }

    // The whole road: nine inputs typed, Calculate, the record filled, the
    // design run, the results window shown and active with its texts.
    void calculateShowsTheResults()
    {
        enter(Valid);
        QVERIFY(pressCalculate().isEmpty());

        QCOMPARE(DesignData.NumElements, 5);
        QCOMPARE(DesignData.ResponseType, std::string("Tchebyscheff"));
        QCOMPARE(DesignData.Ripple, 0.1L);
        QCOMPARE(DesignData.Bandwidth, 10.0L);
        QCOMPARE(DesignData.CentreFreq, 100.0L);
        QCOMPARE(DesignData.LineLength, 45.0L * std::acos(-1.0L) / 180);  // radians after the run
        QCOMPARE(DesignData.GPSpacing, 12.7L);
        QCOMPARE(DesignData.Dielectric, 1.0L);
        QCOMPARE(DesignData.Material, std::string("Copper"));

        QVERIFY(ResultsWindow()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(ResultsWindow()));
        QCOMPARE(QApplication::activeWindow(), ResultsWindow());
        QCOMPARE(ResultsWindow()->windowTitle(), QStringLiteral("Comb Line Filter Results"));
        QCOMPARE(ResultText("NumElements"), QStringLiteral("5.00"));
        QCOMPARE(ResultText("Ripple"), QStringLiteral("0.10"));
        QCOMPARE(ResultText("CentreFreq"), QStringLiteral("100.00"));
        QCOMPARE(ResultText("Bandwidth"), QStringLiteral("10.00"));
        QCOMPARE(ResultText("LowerFreq"), QStringLiteral("95.00"));
        QCOMPARE(ResultText("UpperFreq"), QStringLiteral("105.00"));
        QCOMPARE(ResultText("LineLenDeg"), QStringLiteral("45.00"));
        // One eighth of the 2.998 m wavelength.
        QCOMPARE(ResultText("LineLenmm"), QStringLiteral("374.75"));
        QCOMPARE(ResultText("GPSpacing"), QStringLiteral("12.70"));
        QCOMPARE(ResultText("EndCap"), QStringLiteral("22.80"));
        QCOMPARE(ResultText("Dielectric"), QStringLiteral("1.00"));
        QCOMPARE(ResultText("Material"), QStringLiteral("Copper"));
        // g_0 of every prototype is 1; five resonators show rows 1 to 5.
        QCOMPARE(ResultText("G0"), QStringLiteral("1.00"));
        QVERIFY(ResultsWindow()->findChild<QLabel*>("Width5")->isVisibleTo(ResultsWindow()));
        QVERIFY(!ResultsWindow()->findChild<QLabel*>("Width6")->isVisibleTo(ResultsWindow()));

        // The program never writes into the input controls.
        const TInputs after = shownInputs();
        QCOMPARE(after.count, Valid.count);
        QCOMPARE(after.ripple, Valid.ripple);
        QCOMPARE(after.material, Valid.material);

        // Calculate again with the results showing refreshes them in place.
        TypeInto(control<QLineEdit>("CentreFreqEdit"), "200");
        QVERIFY(pressCalculate().isEmpty());
        QCOMPARE(ResultText("CentreFreq"), QStringLiteral("200.00"));
        QTRY_COMPARE(QApplication::activeWindow(), ResultsWindow());
    }

    // The typed ripple reaches the equal-ripple prototype: five resonators,
    // g_1 .. g_3 of the published Chebyshev table (Matthaei, Young and Jones,
    // table 4.05-2(a)): 1.1468, 1.3712, 1.9750 at 0.1 dB and 1.7058, 1.2296,
    // 2.5408 at 0.5 dB, with a unit load for odd n. The run's values agree
    // with the table to 2.5e-4 (PrototypeTests.cpp), and none of these lies
    // within that of a rounding boundary of the two-decimal texts, but for
    // g_3 at 0.1 dB, which is left out.
    void typedRippleReachesThePrototype_data()
    {
        QTest::addColumn<QString>("ripple");
        QTest::addColumn<QStringList>("g");  // G1, G2 and G3 as shown (empty: not checked)
        QTest::newRow("0.1 dB") << "0.1" << QStringList{"1.15", "1.37", ""};
        QTest::newRow("0.5 dB") << "0.5" << QStringList{"1.71", "1.23", "2.54"};
    }

    void typedRippleReachesThePrototype()
    {
        QFETCH(QString, ripple);
        QFETCH(QStringList, g);
        TInputs in = Valid;
        in.ripple = ripple;
        enter(in);
        QVERIFY(pressCalculate().isEmpty());
        QCOMPARE(ResultText("Ripple"), ripple + QStringLiteral("0"));
        QCOMPARE(ResultText("G0"), QStringLiteral("1.00"));
        for (int k = 1; k <= 3; ++k)
            if (!g[k - 1].isEmpty())
                QCOMPARE(ResultText(qPrintable(QStringLiteral("G%1").arg(k))), g[k - 1]);
        QCOMPARE(ResultText("G6"), QStringLiteral("1.00"));
    }

    // Edge cases of the input syntax that are accepted.
    void acceptedInputs_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<long double>("stored");
        QTest::newRow("count with a leading blank") << "count" << " 5" << 5.0L;
        QTest::newRow("count $14 is 20") << "count" << "$14" << 20.0L;
        QTest::newRow("count 0x14 is 20") << "count" << "0x14" << 20.0L;
        QTest::newRow("real with blanks around") << "centre" << "  100  " << 100.0L;
        QTest::newRow("exponent letter without digits") << "dielectric" << "2.1e" << 2.1L;
        QTest::newRow("separator alone reads as 0") << "ripple" << "." << 0.0L;
        QTest::newRow("exponent") << "spacing" << "1.27E1" << 12.7L;
    }

    void acceptedInputs()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(long double, stored);
        TInputs in = Valid;
        in.response = "Maximally Flat";  // reads no ripple, so a ripple of 0 runs too
        QString* target = field == "count" ? &in.count
                          : field == "centre" ? &in.centre
                          : field == "dielectric" ? &in.dielectric
                          : field == "ripple" ? &in.ripple
                                              : &in.spacing;
        *target = text;
        enter(in);
        QVERIFY(pressCalculate().isEmpty());
        const long double value = field == "count" ? DesignData.NumElements
                                  : field == "centre" ? DesignData.CentreFreq
                                  : field == "dielectric" ? DesignData.Dielectric
                                  : field == "ripple" ? DesignData.Ripple
                                                      : DesignData.GPSpacing;
        QCOMPARE(value, stored);
        QVERIFY(ResultsWindow()->isVisible());
    }

    // A conversion error: the fields read before the failing one hold their
    // new values, the failing one and those after it their old ones; no
    // run, the results window left hidden; the box names the text.
    void conversionErrors_data()
    {
        QTest::addColumn<TInputs>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");  // fields stored, in the order Calculate reads them
        QTest::addColumn<QString>("detail");  // the line beneath the message
        QTest::addColumn<QString>("focus");   // the control that has the focus afterwards

        QTest::newRow("all edits empty") << TInputs{"", "Maximally Flat", "", "", "", "", "", "", "Aluminium"}
                                         << "'' is not a valid integer value." << 0
            << "Field: Number of Elements (Max 20)" << "NumElementsEdit";
        TInputs in = Valid;
        in.ripple = "abc";
        QTest::newRow("count 5 and a bad ripple") << in << "'abc' is not a valid floating point value." << 1
            << "Field: Pass Band Ripple" << "RippleEdit";
        in = Valid;
        in.bandwidth = "1O";
        QTest::newRow("valid ripple, bad bandwidth: the response type is stored")
            << in << "'1O' is not a valid floating point value." << 3
            << "Field: Bandwidth" << "BandwidthEdit";
        in = Valid;
        in.centre = "100 MHz";
        QTest::newRow("bad centre frequency") << in << "'100 MHz' is not a valid floating point value." << 4
            << "Field: Centre Frequency" << "CentreFreqEdit";
        in = Valid;
        in.length = "45°";
        QTest::newRow("bad line length") << in << "'45°' is not a valid floating point value." << 5
            << "Field: Line Length" << "LineLengthEdit";
        in = Valid;
        in.spacing = "12,7";
        QTest::newRow("a comma where the separator is a full stop")
            << in << "'12,7' is not a valid floating point value." << 6
            << "Field: Ground Plane Spacing" << "SpacingEdit";
        in = Valid;
        in.dielectric = "1e5000";
        QTest::newRow("exponent digit left over at 500") << in << "'1e5000' is not a valid floating point value." << 7
            << "Field: Insulator Dielectric" << "DielectricEdit";
        in = Valid;
        in.count = "5 ";
        QTest::newRow("count with a trailing blank") << in << "'5 ' is not a valid integer value." << 0
            << "Field: Number of Elements (Max 20)" << "NumElementsEdit";
        in = Valid;
        in.count = "-$14";
        QTest::newRow("minus before a hexadecimal prefix") << in << "'-$14' is not a valid integer value." << 0
            << "Field: Number of Elements (Max 20)" << "NumElementsEdit";
        in = Valid;
        in.count = "<b>5</b>";
        QTest::newRow("markup is shown as typed") << in << "'<b>5</b>' is not a valid integer value." << 0
            << "Field: Number of Elements (Max 20)" << "NumElementsEdit";
    }

    void conversionErrors()
    {
        QFETCH(TInputs, in);
        QFETCH(QString, message);
        QFETCH(int, stored);
        QFETCH(QString, detail);
        QFETCH(QString, focus);
        enter(in);
        const QList<TCapturedBox> boxes = pressCalculate();
        verifyOneErrorBox(boxes, message);
        QCOMPARE(boxes.front().informativeText, detail);
        QTRY_COMPARE(FocusName(), focus);
        const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit);
        QCOMPARE(edit->selectedText(), edit->text());

        const TComblineData old = Sentinel();
        QCOMPARE(DesignData.NumElements, stored > 0 ? 5 : old.NumElements);
        QCOMPARE(DesignData.Ripple, stored > 1 ? 0.1L : old.Ripple);
        QCOMPARE(DesignData.ResponseType, stored > 2 ? std::string("Tchebyscheff") : old.ResponseType);
        QCOMPARE(DesignData.Bandwidth, stored > 3 ? 10.0L : old.Bandwidth);
        QCOMPARE(DesignData.CentreFreq, stored > 4 ? 100.0L : old.CentreFreq);
        QCOMPARE(DesignData.LineLength, stored > 5 ? 45.0L : old.LineLength);
        QCOMPARE(DesignData.GPSpacing, stored > 6 ? 12.7L : old.GPSpacing);
        QCOMPARE(DesignData.Dielectric, old.Dielectric);
        QCOMPARE(DesignData.Material, old.Material);
        QVERIFY(!ResultsWindow()->isVisible());
        // The program goes on: the input window is active again.
        QTRY_COMPARE(QApplication::activeWindow(), form);
    }

    // The design core refuses a count outside 1..20 before the run
    // starts; the refusal reaches the user as any other error does.
    void countOutOfRange_data()
    {
        QTest::addColumn<QString>("count");
        QTest::newRow("0") << "0";
        QTest::newRow("21") << "21";
        QTest::newRow("-1") << "-1";
        QTest::newRow("$FFFFFFFF is -1") << "$FFFFFFFF";
    }

    void countOutOfRange()
    {
        QFETCH(QString, count);
        TInputs in = Valid;
        in.count = count;
        enter(in);
        verifyOneErrorBox(pressCalculate(), "Number of Elements must be between 1 and 20.");
        QCOMPARE(DesignData.Material, std::string("Copper"));  // all nine stored
        QVERIFY(!ResultsWindow()->isVisible());
    }

    // A fault of the run keeps its text; where it follows from an input
    // outside the range the run needs, the line beneath names that input
    // and says what it must be, and the input has the focus afterwards.
    void runFaultNamesTheInput_data()
    {
        QTest::addColumn<TInputs>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("focus");
        const QString zero = QStringLiteral("Floating point division by zero.");
        const QString invalid = QStringLiteral("Invalid floating point operation.");
        // A negative fractional bandwidth under a square root.
        QTest::newRow("negative centre frequency") << With(&TInputs::centre, "-100") << invalid
            << "Field: Centre Frequency, which must be greater than 0 MHz" << "CentreFreqEdit";
        QTest::newRow("zero bandwidth") << With(&TInputs::bandwidth, "0") << zero
            << "Field: Bandwidth, which must be greater than 0 MHz" << "BandwidthEdit";
        // The shorted line is no longer capacitive at its open end.
        QTest::newRow("a quarter-wave line") << With(&TInputs::length, "90") << invalid
            << "Field: Line Length, which must be between 0 and 90 degrees" << "LineLengthEdit";
        QTest::newRow("zero spacing") << With(&TInputs::spacing, "0") << zero
            << "Field: Ground Plane Spacing, which must be greater than 0 mm" << "SpacingEdit";
        // The line's length in mm divides by the constant's square root.
        QTest::newRow("zero dielectric constant") << With(&TInputs::dielectric, "0") << zero
            << "Field: Insulator Dielectric, which must be greater than 0" << "DielectricEdit";
        // The equal-ripple prototype divides by ln coth(0), which is infinite.
        QTest::newRow("no ripple in an equal-ripple design") << With(&TInputs::ripple, "0") << zero
            << "Field: Pass Band Ripple, which must be greater than 0 dB" << "RippleEdit";
        // Every input in its range: nothing to name, the focus stays.
        QTest::newRow("a frequency beyond any filter") << With(&TInputs::centre, "1e30") << zero << ""
                                                       << "CalculateButton";
    }

    void runFaultNamesTheInput()
    {
        QFETCH(TInputs, in);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(QString, focus);
        enter(in);
        const QList<TCapturedBox> boxes = pressCalculate();
        verifyOneErrorBox(boxes, message);
        QCOMPARE(boxes.front().informativeText, detail);
        QTRY_COMPARE(FocusName(), focus);
        if (const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget()))
            QCOMPARE(edit->selectedText(), edit->text());
    }

    // A fault of the run with the results window hidden: it stays hidden.
    void faultWithResultsHidden()
    {
        TInputs in = Valid;
        in.centre = "0";
        enter(in);
        const QList<TCapturedBox> boxes = pressCalculate();
        verifyOneErrorBox(boxes, "Floating point division by zero.");
        QCOMPARE(boxes.front().informativeText, QStringLiteral("Field: Centre Frequency, which must be greater than 0 MHz"));
        QCOMPARE(DesignData.Material, std::string("Copper"));
        QCOMPARE(DesignData.CentreFreq, 0.0L);
        QVERIFY(!ResultsWindow()->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), form);
    }

    // With it visible: it keeps showing the previous design, row for row.
    void faultWithResultsVisible()
    {
        TInputs in = Valid;
        in.count = "8";
        enter(in);
        QVERIFY(pressCalculate().isEmpty());
        QVERIFY(ResultsWindow()->isVisible());
        const QStringList before = ResultsSnapshot();

        in.count = "5";
        in.length = "0";  // tan 0 = 0: the end capacitance divides by zero
        enter(in);
        const QList<TCapturedBox> boxes = pressCalculate();
        verifyOneErrorBox(boxes, "Floating point division by zero.");
        QCOMPARE(ResultsSnapshot(), before);
        QVERIFY(ResultsWindow()->isVisible());
        // ... and says that it is no longer the design of the inputs.
        QVERIFY(Control<QLabel>(ResultsWindow(), "OutOfDateNote")->isVisible());
        QCOMPARE(DesignData.NumElements, 5);
        // While the box was up both windows were blocked; afterwards the
        // window that was active before (the input window) is again.
        QCOMPARE(boxes.front().blockedWindows, (QStringList{"ComblineResultsForm", "InputForm"}));
        QCOMPARE(boxes.front().activeWindow, QStringLiteral("ErrorBox"));
        QTRY_COMPARE(QApplication::activeWindow(), form);
    }

    // Exit with the results window showing: both windows go and the
    // message loop ends with exit code 0. Last, since it ends the loop.
    void exitEndsTheProgram()
    {
        enter(Valid);
        QVERIFY(pressCalculate().isEmpty());
        QVERIFY(ResultsWindow()->isVisible());
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(control<QPushButton>("ExitButton"), Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&watchdog, &QTimer::timeout, [&] { timedOut = true; QCoreApplication::exit(3); });
        watchdog.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!timedOut);
        QVERIFY(!form->isVisible());
    }

    // Closing it from its frame does the same.
    void closingFromTheFrameEndsTheProgram()
    {
        enter(Valid);
        QVERIFY(pressCalculate().isEmpty());
        QVERIFY(ResultsWindow()->isVisible());
        QTimer::singleShot(0, this, [this] { form->windowHandle()->close(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        watchdog.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form->isVisible());
    }

    void cleanupTestCase()
    {
        delete ResultsWindow();
        delete form;
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);
    TInputTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "InputTests.moc"

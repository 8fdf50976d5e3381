// The windows protect the user's work and show their state, on the
// offscreen platform: Exit and the frame's close ask before a changed
// design file is lost; the input window's title names the file and marks
// changed texts; the results, response and bar windows say when the design
// they show is older than the inputs; Response and Bars bring their windows
// back from behind others and from the task bar. LC_ALL=C.UTF-8.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

#include "BarsWindow.h"
#include "Combline.h"
#include "ComblineResults.h"
#include "DesignFile.h"
#include "Regional.h"
#include "ResponseWindow.h"
#include "WindowTestSupport.h"

namespace {

const TInputs Valid = {"5", "Tchebyscheff", "0.1", "100", "10", "45", "12.7", "1", "Copper"};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The title as the window system shows it, with Qt's changed marker put in.
QString ShownTitle(const QWidget* window) { return window->windowHandle()->title(); }

// The images of the windows with their banners, in the build's artifacts
// folder, for a person to look at.
void KeepImage(QWidget* window, const char* name)
{
    const QString folder = QStringLiteral(COMBLINE_ARTIFACTS);
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
}

bool BannerShown(const QWidget* window)
{
    return Control<QLabel>(window, "OutOfDateNote")->isVisibleTo(window);
}

// A window that refuses to close.
class TStubbornWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

class TWindowStateTests : public QObject {
    Q_OBJECT

    std::unique_ptr<TBoxCatcher> catcher;
    std::unique_ptr<TInputForm> input;
    std::unique_ptr<TComblineResultsForm> results;
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    void click(QWidget* window, const char* button)
    {
        QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
    }
    QLineEdit* centre() { return Control<QLineEdit>(input.get(), "CentreFreqEdit"); }

    // The valid design opened from a file, as the user opens one, over
    // the texts there are (Yes to the question whether to replace them).
    void openValidDesign(const QString& file)
    {
        SaveDesignFile(file, {"5", "Tchebyscheff", "0.1", "100", "10", "45", "12.7", "1", "Copper"}, '.');
        catcher->PressOnQuestions(QMessageBox::Yes);
        catcher->AnswerFileDialog(file);
        click(input.get(), "OpenButton");
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        for (const TCapturedBox& box : catcher->Take())
            QVERIFY2(box.text.startsWith(QStringLiteral("The inputs have changed since they were")), qPrintable(box.text));
        QCOMPARE(input->DesignPath(), file);
    }

    // Exit pressed: the question it brought up, if any.
    QList<TCapturedBox> pressExit(QMessageBox::StandardButton answer)
    {
        catcher->PressOnQuestions(answer);
        click(input.get(), "ExitButton");
        return catcher->Take();
    }

    static void verifyCloseQuestion(const QList<TCapturedBox>& boxes)
    {
        QVERIFY(!boxes.isEmpty());
        const TCapturedBox& box = boxes.front();
        QCOMPARE(box.caption, ProgramTitle());
        QCOMPARE(box.text, QStringLiteral("The inputs have changed since 'd5.combline' was last opened or saved. "
                                          "Save them before closing?"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.standardButtons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(box.modality, Qt::ApplicationModal);
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void init()
    {
        OpenWindows(catcher, input, results);
        input->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(input.get()));
    }

    void cleanup() { QVERIFY2(CloseWindowsWithNoBoxLeft(catcher, input, results), "a box nobody expected"); }

    // "Design Input" alone until a file is in play; then the file's name,
    // with the marker while the texts differ from the file's.
    void titleNamesTheFileAndMarksChanges()
    {
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("Design Input"));
        EnterInputs(input.get(), Valid);
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("Design Input"));

        openValidDesign(path("d5.combline"));
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("d5.combline — Design Input"));
        TypeInto(centre(), "200");
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("d5.combline* — Design Input"));
        TypeInto(centre(), "100");  // the file's text again
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("d5.combline — Design Input"));

        // Saved under another name: that name, unmarked.
        TypeInto(centre(), "300");
        catcher->AnswerFileDialog(path("wide [*] band.combline"));
        input->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(input.get()));
        QTest::keyClick(centre(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("wide [*] band.combline — Design Input"));
        TypeInto(centre(), "301");
        QCOMPARE(ShownTitle(input.get()), QStringLiteral("wide [*] band.combline* — Design Input"));
    }

    // With no file opened or saved Exit closes at once, however the texts
    // were changed; so it does with a file whose texts are unchanged.
    void exitClosesAtOnceWithNothingToLose()
    {
        EnterInputs(input.get(), Valid);
        QVERIFY(pressExit(QMessageBox::Cancel).isEmpty());
        QVERIFY(!input->isVisible());

        input->show();
        openValidDesign(path("d5.combline"));
        QVERIFY(pressExit(QMessageBox::Cancel).isEmpty());
        QVERIFY(!input->isVisible());
    }

    // Changed texts of a file: Cancel keeps the window and the texts,
    // Discard closes it and leaves the file, Save writes the file and closes.
    void exitAsksBeforeChangesAreLost()
    {
        const QString file = path("d5.combline");
        openValidDesign(file);
        const QByteArray before = Contents(file);
        TypeInto(centre(), "200");

        verifyCloseQuestion(pressExit(QMessageBox::Cancel));
        QVERIFY(input->isVisible());
        QCOMPARE(centre()->text(), QStringLiteral("200"));

        verifyCloseQuestion(pressExit(QMessageBox::Discard));
        QVERIFY(!input->isVisible());
        QCOMPARE(Contents(file), before);

        input->show();
        verifyCloseQuestion(pressExit(QMessageBox::Save));
        QVERIFY(!input->isVisible());
        QCOMPARE(LoadDesignFile(file, '.').CentreFreq, QStringLiteral("200"));
    }

    // Exit ends the message loop whatever other window is showing, even
    // one that will not close (as the results window only hides).
    void exitEndsTheLoopWhateverElseShows()
    {
        TStubbornWindow stubborn;
        stubborn.show();
        QTimer::singleShot(0, this, [this] { click(input.get(), "ExitButton"); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        watchdog.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!input->isVisible());
        QVERIFY(stubborn.isVisible());
    }

    // The frame's close asks the same, and Cancel keeps the window.
    void closingFromTheFrameAsksToo()
    {
        openValidDesign(path("d5.combline"));
        TypeInto(centre(), "200");
        catcher->PressOnQuestions(QMessageBox::Cancel);
        input->windowHandle()->close();
        verifyCloseQuestion(catcher->Take());
        QVERIFY(input->isVisible());
    }

    // A Save that fails shows its error box and keeps the window.
    void failedSaveKeepsTheWindow()
    {
        QVERIFY(QDir(folder.path()).mkdir("gone"));
        const QString file = path("gone/d5.combline");
        openValidDesign(file);
        TypeInto(centre(), "200");
        QVERIFY(QDir(path("gone")).removeRecursively());

        const QList<TCapturedBox> boxes = pressExit(QMessageBox::Save);
        QCOMPARE(boxes.size(), 2);
        verifyCloseQuestion(boxes);
        VerifyStopBox(boxes.back(), boxes.back().text);
        QVERIFY(boxes.back().text.startsWith(QStringLiteral("'d5.combline' cannot be written")));
        QVERIFY(input->isVisible());
        QCOMPARE(centre()->text(), QStringLiteral("200"));
    }

    // Edited after a Calculate, the three windows say that what they show
    // is the last design that ran, and stop saying so when the texts are
    // those of the design again; a failed Calculate says so until one runs.
    void outOfDateUntilTheNextCalculate()
    {
        EnterInputs(input.get(), Valid);
        QVERIFY(PressCalculate(input.get(), *catcher).isEmpty());
        click(results.get(), "ResponseButton");
        click(results.get(), "BarsButton");
        QWidget* const windows[] = {results.get(), results->ResponseWindow(), results->BarsForm()};
        const auto banners = [&windows] {
            return QList<bool>{BannerShown(windows[0]), BannerShown(windows[1]), BannerShown(windows[2])};
        };
        const QList<bool> none = {false, false, false};
        const QList<bool> all = {true, true, true};
        QCOMPARE(banners(), none);

        TypeInto(centre(), "200");
        QCOMPARE(banners(), all);
        KeepImage(windows[0], "out-of-date-results.png");
        KeepImage(windows[1], "out-of-date-response.png");
        KeepImage(windows[2], "out-of-date-bars.png");
        TypeInto(centre(), "100");
        QCOMPARE(banners(), none);

        TypeInto(centre(), "1OO");
        QCOMPARE(PressCalculate(input.get(), *catcher).size(), 1);
        QCOMPARE(banners(), all);
        TypeInto(centre(), "100");  // the texts of the design shown, but no run since the failure
        QCOMPARE(banners(), all);
        QVERIFY(PressCalculate(input.get(), *catcher).isEmpty());
        QCOMPARE(banners(), none);

        // A fault of the run, and a design file opened over the texts.
        TypeInto(centre(), "0");
        QCOMPARE(PressCalculate(input.get(), *catcher).size(), 1);
        QCOMPARE(banners(), all);
        TypeInto(centre(), "100");
        QVERIFY(PressCalculate(input.get(), *catcher).isEmpty());
        openValidDesign(path("d5.combline"));
        QCOMPARE(banners(), none);  // the same texts
        SaveDesignFile(path("other.combline"), {"3", "Maximally Flat", "0.1", "400", "40", "30", "10", "1", "Brass"},
                       '.');
        input->OpenDesign(path("other.combline"));
        QCOMPARE(banners(), all);
        QCOMPARE(Control<QLabel>(results.get(), "OutOfDateNote")->text(),
                 QStringLiteral("Out of date: the last design that ran, not the inputs as they stand now."));
    }

    // Response and Bars bring their windows back when they are minimised
    // or behind the others, and make them the active window.
    void responseAndBarsBringTheirWindowsBack_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Response") << "ResponseButton";
        QTest::newRow("Bars") << "BarsButton";
    }

    void responseAndBarsBringTheirWindowsBack()
    {
        QFETCH(QString, button);
        EnterInputs(input.get(), Valid);
        QVERIFY(PressCalculate(input.get(), *catcher).isEmpty());
        const QByteArray name = button.toLatin1();
        click(results.get(), name.constData());
        QWidget* window = button == "ResponseButton" ? static_cast<QWidget*>(results->ResponseWindow())
                                                     : static_cast<QWidget*>(results->BarsForm());
        QTRY_COMPARE(QApplication::activeWindow(), window);

        // Behind the others.
        results->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), results.get());
        click(results.get(), name.constData());
        QTRY_COMPARE(QApplication::activeWindow(), window);

        // Minimised.
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        results->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), results.get());
        click(results.get(), name.constData());
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);
    TWindowStateTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowStateTests.moc"

// Open and Save in the design input window on the offscreen platform: the
// two buttons and their keys, the real file dialogs driven as a user
// drives them, the unusable files with the one error box and an unchanged
// window, the question before changed texts are replaced, and a failed
// save that leaves the old file whole. The regional separator is a full
// stop here (LC_ALL=C.UTF-8); DesignRoundTripTests.cpp covers a comma.
#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sys/stat.h>

#include "Combline.h"
#include "ComblineResults.h"
#include "DesignFile.h"
#include "ErrorReport.h"
#include "FileSystemFaults.h"
#include "WindowTestSupport.h"
#include "Regional.h"

namespace {

const TInputs Valid = {"5", "Tchebyscheff", "0.1", "100", "10", "45", "12.7", "1", "Copper"};
const TDesignTexts Stored = {"3", "Maximally Flat", "0.5", "2000", "200", "30", "8", "2.1", "Brass"};
const TDesignTexts Other = {"7", "Tchebyscheff", "0.01", "435", "20", "60", "25", "1", "Silver"};

TDesignTexts TextsOf(const TInputs& in)
{
    return {in.count, in.response, in.ripple, in.centre, in.bandwidth, in.length, in.spacing, in.dielectric,
            in.material};
}

void Write(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

}  // namespace

Q_DECLARE_METATYPE(TDesignTexts)

class TDesignFileWindowTests : public QObject {
    Q_OBJECT

    std::unique_ptr<TInputForm> form;
    std::unique_ptr<TBoxCatcher> catcher;
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A key pressed in the window, into whichever control has the focus.
    void key(int keyCode, Qt::KeyboardModifiers modifiers)
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), Qt::Key(keyCode), modifiers);
    }
    void click(const char* button) { QTest::mouseClick(Control<QPushButton>(form.get(), button), Qt::LeftButton); }

    // Opens `file` with the Open button and the open dialog.
    void openWithTheButton(const QString& file)
    {
        catcher->AnswerFileDialog(file);
        click("OpenButton");
        const QList<TCapturedDialog> dialogs = catcher->TakeDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.front().name, QStringLiteral("OpenFileDialog"));
        QCOMPARE(dialogs.front().mode, QFileDialog::AcceptOpen);
        QCOMPARE(dialogs.front().filters, QStringList{"Combline designs (*.combline)"});
    }

    // A save dialog came up (and was answered).
    void verifySaveDialog()
    {
        const QList<TCapturedDialog> dialogs = catcher->TakeDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.front().name, QStringLiteral("SaveFileDialog"));
        QCOMPARE(dialogs.front().mode, QFileDialog::AcceptSave);
        QCOMPARE(dialogs.front().filters, QStringList{"Combline designs (*.combline)"});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        new TComblineResultsForm;  // found by ResultsWindow()
        QCOMPARE(DecimalSeparator(), '.');
    }

    void init()
    {
        catcher = std::make_unique<TBoxCatcher>();
        form = std::make_unique<TInputForm>();
        form->ShowResultsIn(ResultsWindow());
        ResultsWindow()->hide();
        DesignData = TComblineData{};
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        form.reset();
        VerifyNoBoxLeft(catcher);
    }

    // Between Calculate and Exit in the layout table's units, pressed by
    // Enter or Space like the others, never a default button; with their keys.
    void theButtonsAndTheirKeys()
    {
        const struct {
            const char* name;
            QRect stored;
            const char* text;
        } buttons[] = {{"OpenButton", {148, 304, 62, 25}, "Open…"}, {"SaveButton", {216, 304, 62, 25}, "Save…"}};
        for (const auto& row : buttons) {
            auto* button = Control<QPushButton>(form.get(), row.name);
            QCOMPARE(button->geometry(), row.stored);
            QCOMPARE(button->text(), QString::fromUtf8(row.text));
            QVERIFY(button->autoDefault());
            QVERIFY(!button->isDefault());
        }
        QStringList keys;
        for (const QShortcut* shortcut : form->findChildren<QShortcut*>())
            keys << shortcut->objectName() + "=" + shortcut->key().toString();
        keys.sort();
        QCOMPARE(keys, (QStringList{"OpenShortcut=Ctrl+O", "SaveAsShortcut=Ctrl+Shift+S", "SaveShortcut=Ctrl+S"}));
    }

    // The first save asks for the file; later ones write to it without
    // asking; Ctrl+Shift+S always asks. Each writes the texts as they stand.
    void saveAsksOnceThenWritesToTheSameFile()
    {
        EnterInputs(form.get(), Valid);
        catcher->AnswerFileDialog(path("first.combline"));
        key(Qt::Key_S, Qt::ControlModifier);
        verifySaveDialog();
        QCOMPARE(LoadDesignFile(path("first.combline"), '.'), TextsOf(Valid));
        QCOMPARE(form->DesignPath(), path("first.combline"));
        QVERIFY(!form->TextsChanged());

        TypeInto(form->RippleEdit, "0.25");
        QVERIFY(form->TextsChanged());
        click("SaveButton");
        QVERIFY(catcher->TakeDialogs().isEmpty());
        TDesignTexts expected = TextsOf(Valid);
        expected.Ripple = "0.25";
        QCOMPARE(LoadDesignFile(path("first.combline"), '.'), expected);

        catcher->AnswerFileDialog(path("second.combline"));
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        verifySaveDialog();
        QCOMPARE(LoadDesignFile(path("second.combline"), '.'), expected);
        QCOMPARE(form->DesignPath(), path("second.combline"));
        // Saving runs nothing.
        QVERIFY(!ResultsWindow()->isVisible());
        QCOMPARE(DesignData.NumElements, 0);
    }

    // A name typed without an extension is given the design files' one.
    void aNameWithoutExtensionGetsIt()
    {
        catcher->AnswerFileDialog(path("bare"));
        click("SaveButton");
        verifySaveDialog();
        QVERIFY(QFile::exists(path("bare.combline")));
        QCOMPARE(form->DesignPath(), path("bare.combline"));
    }

    // Open puts the nine texts into the nine controls and calculates nothing.
    void openShowsTheTextsAndCalculatesNothing()
    {
        SaveDesignFile(path("stored.combline"), Stored, '.');
        openWithTheButton(path("stored.combline"));
        QCOMPARE(form->Texts(), Stored);
        QCOMPARE(form->ResponseTypeEdit->lineEdit()->cursorPosition(), 0);
        QCOMPARE(form->DesignPath(), path("stored.combline"));
        QVERIFY(!form->TextsChanged());
        QVERIFY(!ResultsWindow()->isVisible());
        QCOMPARE(DesignData.NumElements, 0);

        // Ctrl+O does the same.
        SaveDesignFile(path("other.combline"), Other, '.');
        catcher->AnswerFileDialog(path("other.combline"));
        key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        QCOMPARE(form->Texts(), Other);
    }

    // A response type the list does not hold, from a file, opens as it
    // stands; Calculate refuses it with the one error box, which names the
    // field, the file it came from and the types there are, and leaves the
    // focus on the list. Typed in the window, the box names no file.
    void unknownResponseTypeNamesItsFile()
    {
        TDesignTexts chebyshev = Stored;
        chebyshev.ResponseType = QStringLiteral("Chebyshev");
        SaveDesignFile(path("chebyshev.combline"), chebyshev, '.');
        openWithTheButton(path("chebyshev.combline"));
        QCOMPARE(form->Texts().ResponseType, QStringLiteral("Chebyshev"));
        const QString known = QStringLiteral(". The known types are Maximally Flat and Tchebyscheff.");
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        click("CalculateButton");
        QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().text, QStringLiteral("'Chebyshev' is not a known response type."));
        QCOMPARE(boxes.front().informativeText,
                 QStringLiteral("Field: Filter Response Type, as read from 'chebyshev.combline'") + known);
        QTRY_COMPARE(FocusName(), QStringLiteral("ResponseTypeEdit"));
        QVERIFY(!ResultsWindow()->isVisible());

        form->ResponseTypeEdit->setEditText(QStringLiteral("Butterworth"));
        click("CalculateButton");
        boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().informativeText, QStringLiteral("Field: Filter Response Type") + known);
    }

    // Cancelled dialogs change nothing and write nothing.
    void cancelledDialogsChangeNothing()
    {
        EnterInputs(form.get(), Valid);
        catcher->AnswerFileDialog({});
        click("OpenButton");
        catcher->AnswerFileDialog({});
        click("SaveButton");
        QCOMPARE(catcher->TakeDialogs().size(), 2);
        QCOMPARE(form->Texts(), TextsOf(Valid));
        QVERIFY(form->DesignPath().isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).filter("cancel").size(), 0);
    }

    // Each unusable file: one error box naming the file and what is wrong,
    // and the window as it was.
    void unusableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");  // as the box shows it (BoxText)
        // BoxText adds a full stop only after a character above it, so none
        // follows a closing quote or parenthesis.
        QByteArray noRipple = DesignToJson(Stored, '.');
        noRipple.replace("\"Ripple\"", "\"Rippel\"");
        QByteArray number = DesignToJson(Stored, '.');
        number.replace("\"2000\"", "2000");
        QTest::newRow("member missing") << "filter.combline" << noRipple
                                        << "'filter.combline' is not a combline design: member \"Ripple\" is missing.";
        QTest::newRow("member not a text") << "number.combline" << number
                                           << "'number.combline' is not a combline design: member \"CentreFreq\" is not "
                                              "a text.";
        QTest::newRow("not JSON") << "text.combline" << QByteArray("5 Tchebyscheff 0.1")
                                  << "'text.combline' is not a combline design: it is not JSON (";
        QTest::newRow("another format")
            << "s2p.combline" << QByteArray(R"({"format": "touchstone", "version": 1, "inputs": {}})")
            << "'s2p.combline' is not a combline design: member \"format\" is not \"combline-design\"";
        QTest::newRow("newer version")
            << "v2.combline" << QByteArray(R"({"format": "combline-design", "version": 2, "inputs": {}})")
            << "'v2.combline' is not a combline design: its version 2 is newer than this program reads (1)";
    }
    void unusableFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        SaveDesignFile(path("good.combline"), Stored, '.');
        openWithTheButton(path("good.combline"));
        TypeInto(form->MaterialEdit, "Silver");
        const TDesignTexts before = form->Texts();

        Write(folder.filePath(name), contents);
        openWithTheButton(folder.filePath(name));
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        if (message.endsWith('('))  // the JSON parser's own words follow
            QVERIFY2(boxes.front().text.startsWith(message), qPrintable(boxes.front().text));
        else
            VerifyStopBox(boxes.front(), message);
        QCOMPARE(boxes.front().icon, QMessageBox::Critical);
        QCOMPARE(form->Texts(), before);
        QCOMPARE(form->DesignPath(), path("good.combline"));
        QVERIFY(form->TextsChanged());
    }

    // A file that cannot be read at all, given as the program's file
    // (OpenDesign inside the error boundary, as main() calls it).
    void unreadableFileGivenToTheProgram()
    {
        const TDesignTexts before = form->Texts();
        Guarded([this] { form->OpenDesign(path("missing.combline")); })();
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "'missing.combline' cannot be read: No such file or directory.");
        QCOMPARE(form->Texts(), before);
        QVERIFY(form->isVisible());
    }

    // Texts changed since the last open or save are replaced only when
    // the user says Yes.
    void openAsksBeforeReplacingChangedTexts()
    {
        SaveDesignFile(path("a.combline"), Stored, '.');
        SaveDesignFile(path("b.combline"), Other, '.');
        openWithTheButton(path("a.combline"));  // the window's first texts: no question
        QVERIFY(catcher->Take().isEmpty());

        TypeInto(form->CentreFreqEdit, "2400");
        const TDesignTexts typed = form->Texts();
        catcher->PressOnQuestions(QMessageBox::No);
        openWithTheButton(path("b.combline"));
        QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().icon, QMessageBox::Question);
        QCOMPARE(boxes.front().caption, ProgramTitle());
        QCOMPARE(boxes.front().standardButtons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(boxes.front().text.contains("'b.combline'"), qPrintable(boxes.front().text));
        QCOMPARE(form->Texts(), typed);
        QCOMPARE(form->DesignPath(), path("a.combline"));

        catcher->PressOnQuestions(QMessageBox::Yes);
        openWithTheButton(path("b.combline"));
        QCOMPARE(catcher->Take().size(), 1);
        QCOMPARE(form->Texts(), Other);

        // Unchanged since that open: no question.
        openWithTheButton(path("a.combline"));
        QVERIFY(catcher->Take().isEmpty());
        QCOMPARE(form->Texts(), Stored);
        // Nor after a save.
        TypeInto(form->BandwidthEdit, "150");
        click("SaveButton");
        openWithTheButton(path("b.combline"));
        QVERIFY(catcher->Take().isEmpty());
        QCOMPARE(form->Texts(), Other);
    }

    // Exit ends the program at once, changed texts or not: nothing asks.
    void exitEndsAtOnceWithChangedTexts()
    {
        TypeInto(form->RippleEdit, "0.3");
        QVERIFY(form->TextsChanged());
        QTimer::singleShot(0, form.get(), [this] { click("ExitButton"); });
        QTimer hang;  // a program that does not end fails the test instead
        hang.setSingleShot(true);
        connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        hang.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        hang.stop();
        QVERIFY(!form->isVisible());
        QVERIFY(catcher->Take().isEmpty());
    }

    // A save that fails says why in the error box, with the system's
    // reason, and changes nothing: the name chosen is a symbolic link to
    // itself (run as root too, whom permissions do not stop).
    void failedSaveReportsTheReason()
    {
        QVERIFY(QFile::link(path("loop.combline"), path("loop.combline")));
        EnterInputs(form.get(), Valid);
        catcher->AnswerFileDialog(path("loop.combline"));
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        verifySaveDialog();
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.back(), "'loop.combline' cannot be written: Too many levels of symbolic links.");
        QVERIFY(QFileInfo(path("loop.combline")).isSymLink());
        QFile::remove(path("loop.combline"));
        QVERIFY(form->DesignPath().isEmpty());
        QVERIFY(form->TextsChanged());
        QCOMPARE(StagingLeftIn(folder.path()), QStringList());
    }

    // Ctrl+S of a changed design whose folder is on a full disk: one box
    // with the system's reason, the old file byte for byte, the texts
    // still changed.
    void saveOnAFullDiskReportsAndKeepsTheOldFile()
    {
        const TFullFolder full;
        if (!full.Mounted())
            QSKIP(qPrintable(full.SkipReason()));
        const QString old = full.FilePath("filter.combline");
        Write(old, DesignToJson(Stored, '.'));
        openWithTheButton(old);
        QVERIFY(catcher->Take().isEmpty());
        const QByteArray before = Checksum(old);
        QVERIFY(full.Fill());
        TypeInto(form->BandwidthEdit, "150");
        key(Qt::Key_S, Qt::ControlModifier);
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "'filter.combline' cannot be written: No space left on device.");
        QCOMPARE(Checksum(old), before);
        QVERIFY(form->TextsChanged());
        QCOMPARE(StagingLeftIn(full.FilePath(".")), QStringList());
    }

    // A named pipe chosen in the open dialog is refused at once (reading
    // one would wait for a writer), and the window stays as it was.
    void openingANamedPipeIsRefusedAtOnce()
    {
        const QString pipe = path("pipe.combline");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        EnterInputs(form.get(), Valid);
        const TDesignTexts before = form->Texts();
        openWithTheButton(pipe);
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "'pipe.combline' cannot be read: it is a named pipe, not a file.");
        QCOMPARE(form->Texts(), before);
        QFile::remove(pipe);
    }

    // Every dialog opens in the folder of the file last chosen.
    void dialogsOpenInTheLastFolder()
    {
        QVERIFY(QDir(folder.path()).mkdir("designs"));
        catcher->AnswerFileDialog(path("designs/here.combline"));
        click("SaveButton");
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        catcher->AnswerFileDialog({});
        click("OpenButton");
        const QList<TCapturedDialog> dialogs = catcher->TakeDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.front().folder, QDir(path("designs")).absolutePath());
    }

    void cleanupTestCase()
    {
        delete ResultsWindow();
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);
    TDesignFileWindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "DesignFileWindowTests.moc"

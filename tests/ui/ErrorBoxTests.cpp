// The one error boundary (ErrorReport.h): the application's title as a pure
// function, the box's text, and the real box as ReportError shows it --
// caption, icon, button, text, modality, the windows it blocks and the
// window active again afterwards -- reached through Guarded() and through
// TApplication::notify, the backstop. On the offscreen platform.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "ErrorReport.h"
#include "WindowTestSupport.h"

namespace {

// An object whose handling of a user event throws, as a handler that
// nobody wrapped in Guarded() would.
class TThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Thrown past every handler");
        return QObject::event(event);
    }
};

QWidget* TopLevel(const char* name, int left)
{
    auto* window = new QWidget;
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(QString::fromLatin1(name));
    window->setGeometry(left, 40, 200, 120);
    window->show();
    return window;
}

}  // namespace

class TErrorBoxTests : public QObject {
    Q_OBJECT

    std::unique_ptr<TBoxCatcher> catcher;
    QWidget* windowA = nullptr;
    QWidget* windowB = nullptr;

private slots:
    void initTestCase()
    {
        windowA = TopLevel("WindowA", 0);
        windowB = TopLevel("WindowB", 300);
        QVERIFY(QTest::qWaitForWindowExposed(windowA));
        QVERIFY(QTest::qWaitForWindowExposed(windowB));
    }

    void init() { catcher = std::make_unique<TBoxCatcher>(); }

    void cleanup() { VerifyNoBoxLeft(catcher); }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("the program") << "/usr/local/bin/combline" << "combline";
        QTest::newRow("renamed in capitals") << "/opt/COMBLINE.BIN" << "Combline";
        QTest::newRow("without a folder") << "COMBLINE.BIN" << "Combline";
        QTest::newRow("cut at the first full stop") << "/x/Comb.Line.exe" << "Comb";
        QTest::newRow("a full stop in the folder does not count") << "/home/a.b/COMBLINE" << "Combline";
        QTest::newRow("the first character keeps its case") << "/bin/cOMBLINE" << "combline";
        QTest::newRow("only the first letter stays a capital") << "/bin/MY PROG.EXE" << "My prog";
        QTest::newRow("letters beyond ASCII") << "/bin/ÉTUDE.BIN" << "Étude";
        QTest::newRow("ends in a full stop") << "/bin/combline." << "combline";
        QTest::newRow("starts with a full stop") << "/bin/.combline" << "";
        QTest::newRow("digits and signs") << "/bin/Combline-1.0" << "Combline-1";
        QTest::newRow("one character") << "/bin/X" << "X";
        QTest::newRow("a folder") << "/usr/bin/" << "";
        QTest::newRow("empty") << "" << "";
    }

    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void boxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("a letter") << "Floating point overflow" << "Floating point overflow.";
        QTest::newRow("an apostrophe, below the full stop") << "'' is not a valid integer value"
                                                            << "'' is not a valid integer value.";
        QTest::newRow("a full stop") << "Done." << "Done.";
        QTest::newRow("a hyphen, below the full stop") << "a-" << "a-";
        QTest::newRow("a blank, below the full stop") << "a " << "a ";
        QTest::newRow("an exclamation mark, below") << "Stop!" << "Stop!";
        QTest::newRow("a closing parenthesis, below") << "(x)" << "(x)";
        QTest::newRow("a slash, above") << "a/" << "a/.";
        QTest::newRow("a digit, above") << "Error 1" << "Error 1.";
        QTest::newRow("a colon, above") << "Reason:" << "Reason:.";
        QTest::newRow("beyond ASCII, above") << "Überlauf ü" << "Überlauf ü.";
    }

    void boxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(BoxText(message), text);
    }

    void messageOfAnException()
    {
        QCOMPARE(MessageOf(std::make_exception_ptr(std::runtime_error("Printing in progress"))),
                 QStringLiteral("Printing in progress"));
        QCOMPARE(MessageOf(std::make_exception_ptr(std::invalid_argument("'45°' is wrong"))),
                 QStringLiteral("'45°' is wrong"));
        QCOMPARE(MessageOf(std::make_exception_ptr(42)), QStringLiteral("Unknown exception"));
    }

    // The real box, read while it is up: every window blocked; afterwards
    // the window active before is active again, whichever it was.
    void realBox_data()
    {
        QTest::addColumn<QString>("activeBefore");
        QTest::newRow("first window active") << "WindowA";
        QTest::newRow("second window active") << "WindowB";
    }

    void realBox()
    {
        QFETCH(QString, activeBefore);
        QWidget* before = activeBefore == "WindowA" ? windowA : windowB;
        before->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(before));

        ReportError(QStringLiteral("There is no default printer currently selected"));

        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "There is no default printer currently selected.");
        QCOMPARE(boxes.front().caption, QStringLiteral("errorbox_tests"));
        QCOMPARE(boxes.front().blockedWindows, (QStringList{"WindowA", "WindowB"}));
        QCOMPARE(boxes.front().activeWindow, QStringLiteral("ErrorBox"));
        QVERIFY(QTest::qWaitForWindowActive(before));
        QCOMPARE(QApplication::activeWindow(), before);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void emptyMessage()
    {
        ReportError(QString());
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), QString());
    }

    // A handler inside Guarded(): what leaves it is reported, and the
    // program goes on, press after press; a handler that succeeds shows nothing.
    void guardedHandler()
    {
        QPushButton failing(QStringLiteral("Fail"), windowA);
        QPushButton working(QStringLiteral("Work"), windowA);
        working.move(0, 40);
        failing.show();
        working.show();
        int pressed = 0;
        QObject::connect(&failing, &QPushButton::clicked, &failing, Guarded([&] {
                             ++pressed;
                             throw std::overflow_error("Floating point overflow");
                         }));
        QObject::connect(&working, &QPushButton::clicked, &working, Guarded([&] { ++pressed; }));

        QTest::mouseClick(&failing, Qt::LeftButton);
        QTest::mouseClick(&failing, Qt::LeftButton);
        QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 2);
        VerifyStopBox(boxes[0], "Floating point overflow.");
        VerifyStopBox(boxes[1], "Floating point overflow.");

        QTest::mouseClick(&working, Qt::LeftButton);
        QVERIFY(catcher->Take().isEmpty());
        QCOMPARE(pressed, 3);
    }

    // A handler with an explanation: the box's text is the message alone,
    // the explanation beneath it; what the explanation asks for once the
    // box has closed happens after it, and only on a failure.
    void guardedHandlerWithHelp()
    {
        QPushButton failing(QStringLiteral("Fail"), windowA);
        failing.show();
        int afterBox = 0;
        bool boxGoneFirst = false;
        const auto explain = [&](std::exception_ptr) {
            return TFailureHelp{QStringLiteral("Field: Centre Frequency"), [&] {
                                    ++afterBox;
                                    boxGoneFirst = !QApplication::activeModalWidget();
                                }};
        };
        QObject::connect(&failing, &QPushButton::clicked, &failing,
                         Guarded([] { throw std::runtime_error("'1OO' is not a valid floating point value"); },
                                 explain));
        QTest::mouseClick(&failing, Qt::LeftButton);
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "'1OO' is not a valid floating point value.");
        QCOMPARE(boxes.front().informativeText, QStringLiteral("Field: Centre Frequency"));
        QCOMPARE(afterBox, 1);
        QVERIFY(boxGoneFirst);

        auto succeeding = [] {};
        auto fails = [] { throw std::runtime_error("Disk full"); };
        QVERIFY(RunReported(succeeding, explain));
        QVERIFY(catcher->Take().isEmpty());
        QCOMPARE(afterBox, 1);
        QVERIFY(!RunReported(fails));
        const QList<TCapturedBox> plain = catcher->Take();
        QCOMPARE(plain.size(), 1);
        VerifyStopBox(plain.front(), "Disk full.");
        QVERIFY(plain.front().informativeText.isEmpty());
    }

    // An exception that reaches the event loop (no Guarded around it) is
    // caught by TApplication::notify and reported the same way.
    void backstop()
    {
        TThrowingObject object;
        QEvent event(QEvent::User);
        QVERIFY(QCoreApplication::sendEvent(&object, &event));
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "Thrown past every handler.");

        // Delivered from the event loop itself.
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
        QList<TCapturedBox> later;
        QTRY_VERIFY((later += catcher->Take()).size() == 1);
        VerifyStopBox(later.front(), "Thrown past every handler.");
    }

    // The caption follows the executable's file name: this very test,
    // copied as COMBLINE.BIN, captions its box "Combline".
    void renamedExecutable()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("COMBLINE.BIN"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        child.start(copy, {QStringLiteral("reportCaption"), QStringLiteral("-as-child")});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(child.exitCode() == 0, qPrintable(output + child.readAllStandardError()));
        QVERIFY2(output.contains(QStringLiteral("caption: [Combline]")), qPrintable(output));
    }

    // Shows one box and prints its caption; run by renamedExecutable.
    void reportCaption()
    {
        ReportError(QStringLiteral("Printer selected is not valid"));
        const QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "Printer selected is not valid.");
        qInfo("caption: [%s]", qPrintable(boxes.front().caption));
    }

    void cleanupTestCase()
    {
        delete windowA;
        delete windowB;
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TErrorBoxTests tests;
    // "-as-child" marks the renamed copy; Qt Test does not know it.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAll(QStringLiteral("-as-child"));
    return QTest::qExec(&tests, arguments);
}

#include "ErrorBoxTests.moc"

// Printing the results window (PrintButtonClick) for real: the
// CUPS service with cups-pdf queues (scripts/start-printer). A page is
// waited for, read back with pdftoppm and compared with the window's image.
//
// The printer service is needed by every test but the one without a
// default printer. Where it is missing the test is skipped with the
// reason, or fails under COMBLINE_REQUIRE_PRINTER (.ci/run).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <cups/cups.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <optional>

#include "Combline.h"
#include "ComblineResults.h"
#include "Printing.h"
#include "WindowTestSupport.h"

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

// Why the printer service cannot be used, or an empty text when it can.
QString ServiceMissing()
{
    if (geteuid() != 0)
        return L("not root: the print tests add queues of their own with lpadmin");
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000,
                                nullptr);
    if (!http)
        return QStringLiteral("the printer service (cupsd at %1) is not running: start it with scripts/start-printer")
            .arg(QString::fromUtf8(cupsServer()));
    httpClose(http);
    if (!QFileInfo(QString::fromUtf8(COMBLINE_START_PRINTER)).isExecutable())
        return L("scripts/start-printer is missing");
    return {};
}

// The folder a cups-pdf queue writes into, from the file start-printer
// wrote for it; empty when the queue is no such queue.
QString OutputFolderOf(const QString& queue)
{
    QFile conf(QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(queue));
    if (!conf.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : conf.readAll().split('\n'))
        if (line.startsWith("Out "))
            return QString::fromUtf8(line.mid(4).trimmed());
    return {};
}

// Runs scripts/start-printer for a queue; returns what it said on failure.
QString StartPrinter(const QString& queue, const QString& folder, const QStringList& options)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(L("COMBLINE_PRINT_QUEUE"), queue);
    environment.insert(L("COMBLINE_PRINT_DIR"), folder);
    script.setProcessEnvironment(environment);
    script.start(QString::fromUtf8(COMBLINE_START_PRINTER), options);
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QString::fromLocal8Bit(script.readAllStandardError()) + script.errorString();
    return {};
}

// A cups-pdf queue of the test's own, never the default, removed at the end.
class TTestQueue {
public:
    explicit TTestQueue(const char* role, bool rejecting = false)
        : name_(QStringLiteral("CombTest-%1-%2").arg(QString::fromLatin1(role)).arg(QCoreApplication::applicationPid()))
    {
        folder_.setAutoRemove(true);
        QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                  QFileDevice::ExeOther);
        QStringList options = {L("--not-default")};
        if (rejecting)
            options << L("--rejecting");
        failure_ = StartPrinter(name_, folder_.path(), options);
    }
    ~TTestQueue() { Remove(); }
    void Remove()
    {
        if (!removed_)
            StartPrinter(name_, folder_.path(), {L("--remove")});
        removed_ = true;
    }
    const QString& Name() const { return name_; }
    QString Folder() const { return folder_.path(); }
    const QString& Failure() const { return failure_; }

private:
    QString name_;
    QTemporaryDir folder_{QDir::tempPath() + L("/combline-print-test-XXXXXX")};
    QString failure_;
    bool removed_ = false;
};

// The state the printer service holds a job in now.
ipp_jstate_t JobState(const QString& queue, int job)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == job)
            state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return state;
}

// The state the printer service ends a job in; 0 when it did not end in time.
ipp_jstate_t WaitForJob(const QString& queue, int job)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        const ipp_jstate_t state = JobState(queue, job);
        if (state >= IPP_JSTATE_CANCELED)
            return state;
        QTest::qWait(50);
    }
    return ipp_jstate_t(0);
}

// The PDF cups-pdf wrote for the job, once its size has stopped changing.
QString WaitForPdf(const QString& folder, int job)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastSize = -1;
    while (clock.elapsed() < 30000) {
        const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("*job_%1[-.]*pdf").arg(job)}, QDir::Files);
        if (found.size() == 1) {
            if (found.front().size() > 0 && found.front().size() == lastSize)
                return found.front().absoluteFilePath();
            lastSize = found.front().size();
        }
        QTest::qWait(100);
    }
    return {};
}

int PdfFilesIn(const QString& folder) { return QDir(folder).entryList({L("*.pdf")}, QDir::Files).size(); }

int PageCount(const QString& pdf)
{
    QProcess info;
    info.start(L("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page at `dpi`, or only the part `crop` of it (in pixels at that dpi).
QImage RenderFirstPage(const QString& pdf, int dpi, const QRect& crop = {})
{
    QTemporaryDir out;
    QProcess render;
    QStringList arguments = {L("-r"), QString::number(dpi), L("-png"), L("-f"), L("1"), L("-singlefile")};
    if (!crop.isNull())
        arguments << L("-x") << QString::number(crop.x()) << L("-y") << QString::number(crop.y()) << L("-W")
                  << QString::number(crop.width()) << L("-H") << QString::number(crop.height());
    render.start(L("pdftoppm"), arguments << pdf << out.filePath(L("page")));
    render.waitForFinished(60000);
    return QImage(out.filePath(L("page.png"))).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that is not (nearly) white.
QRect InkBounds(const QImage& page)
{
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (qRed(line[x]) < 245 || qGreen(line[x]) < 245 || qBlue(line[x]) < 245)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// Mean difference per colour channel (0..255) of two images of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                   std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace

class TPrintTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TBoxCatcher> boxes_;
    std::unique_ptr<TInputForm> input_;
    std::unique_ptr<TComblineResultsForm> results_;

    QPushButton* printButton() const { return results_->findChild<QPushButton*>(L("PrintButton")); }
    TWindowPrinter* printer() const { return results_->Printer(); }

    // Every test but the one without a default printer needs the service.
    bool needService()
    {
        const QString missing = ServiceMissing();
        if (missing.isEmpty())
            return true;
        if (!qEnvironmentVariableIsEmpty("COMBLINE_REQUIRE_PRINTER"))
            QTest::qFail(qPrintable(L("COMBLINE_REQUIRE_PRINTER is set, but ") + missing), __FILE__, __LINE__);
        else
            QTest::qSkip(qPrintable(L("no printer service: ") + missing), __FILE__, __LINE__);
        return false;
    }

    // Shows a design and, unless told not to, waits for its printed
    // performance, so that the window no longer changes.
    void showDesign(int n, bool simulated = true)
    {
        QSignalSpy shown(results_.get(), &TComblineResultsForm::PrintedPerformanceShown);
        TComblineData data = KnownDesign(n);
        results_->ShowResults(data);
        if (simulated)
            QVERIFY(shown.wait(30000));
    }

    // Clicks Print and waits for the job it started; returns its id.
    int printAndWait(QString* failure)
    {
        QSignalSpy finished(printer(), &TWindowPrinter::Finished);
        QTest::mouseClick(printButton(), Qt::LeftButton);
        if (!printer()->Printing() && finished.isEmpty()) {
            *failure = L("Print started no job");
            return 0;
        }
        if (finished.isEmpty() && !finished.wait(60000)) {
            *failure = L("the page was never handed over");
            return 0;
        }
        *failure = finished.front().front().toString();
        return printer()->LastJobId();
    }

private slots:
    void init()
    {
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        OpenWindows(boxes_, input_, results_);
    }

    void cleanup() { QVERIFY(CloseWindowsWithNoBoxLeft(boxes_, input_, results_)); }

    // One page on the default printer holding the window's image, taken
    // when the job started, at the top-left of the printable area at its
    // on-screen size; a Calculate handled meanwhile changes the window, not
    // the page. The default is the queue PRINTER names, for the program as
    // for any CUPS client: the test queue COMBLINE_PRINT_QUEUE (CombPDF
    // unless set) that scripts/test starts, so that the machine's own
    // default printer is never touched.
    void printsOnePageWithTheWindowAtTheTopLeftOfThePrintableArea()
    {
        if (!needService())
            return;
        const QString queue = qEnvironmentVariable("COMBLINE_PRINT_QUEUE", L("CombPDF"));
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr);
        if (!dest)
            QFAIL(qPrintable(L("the test queue ") + queue + L(" is missing: scripts/start-printer makes it")));
        cupsFreeDests(1, dest);
        const QString folder = OutputFolderOf(queue);
        if (folder.isEmpty())
            QFAIL(qPrintable(L("the test queue ") + queue + L(" is no cups-pdf queue of scripts/start-printer")));
        qputenv("PRINTER", queue.toUtf8());

        showDesign(8);
        // Partly off the screen: the image holds the whole client area all the same.
        results_->move(-200, -150);
        // The click gives Print the focus, and the active window shows it:
        // the window's state before the click is then the page's.
        printButton()->setFocus();
        QWidget* client = results_->ClientArea();
        const QImage expected = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The first client area's 536 x 516 and the rows beneath it: the exact
        // end capacitance and the notes, as tall as their texts.
        const int height = expected.height();
        QCOMPARE(expected.width(), 536);
        QVERIFY(height > 516);

        QSignalSpy finished(printer(), &TWindowPrinter::Finished);
        QTest::mouseClick(printButton(), Qt::LeftButton);
        QVERIFY(printer()->Printing());
        QCOMPARE(printer()->PrinterName(), queue);
        // A Calculate while the page is being handed over.
        showDesign(2, false);
        const QImage later = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.front().front().toString(), QString());
        QVERIFY(boxes_->Take().isEmpty());

        const int job = printer()->LastJobId();
        QVERIFY(job > 0);
        QCOMPARE(WaitForJob(queue, job), IPP_JSTATE_COMPLETED);
        const QString pdf = WaitForPdf(folder, job);
        QVERIFY2(!pdf.isEmpty(), qPrintable(L("no PDF for job ") + QString::number(job) + L(" in ") + folder));
        QCOMPARE(PageCount(pdf), 1);

        // Placement: at 96 dpi the image is at its on-screen size, its
        // corner on the printable area's. The margins are the printer's own
        // (cups-pdf's PPD: 3.5 mm on A4), so they are not zero.
        const TPrintedPage placed = printer()->LastPage();
        QCOMPARE(placed.imageWidth, 536);
        QCOMPARE(placed.imageHeight, height);
        QCOMPARE(placed.drawnWidth, qRound(536.0 * placed.resolution / 96));
        QCOMPARE(placed.drawnHeight, qRound(height * placed.resolution / 96.0));
        const QRectF paper = placed.layout.fullRectPoints();
        const QMarginsF margins = placed.layout.marginsPoints();
        QVERIFY(margins.left() > 0 && margins.top() > 0);

        const int dpi = 96;
        const QImage page = RenderFirstPage(pdf, dpi);
        QVERIFY(!page.isNull());
        // Kept for a person to look at.
        QDir().mkpath(QString::fromUtf8(COMBLINE_ARTIFACTS));
        page.save(QString::fromUtf8(COMBLINE_ARTIFACTS) + L("/printed-page.png"));
        // pdftoppm rounds the page to whole pixels.
        QVERIFY(std::abs(page.width() - paper.width() * dpi / 72) <= 1);
        QVERIFY(std::abs(page.height() - paper.height() * dpi / 72) <= 1);
        const QRect ink = InkBounds(page);
        const QPointF corner(margins.left() * dpi / 72, margins.top() * dpi / 72);
        qInfo("page %dx%d, image at (%d, %d) %dx%d, printable area from (%.2f, %.2f)", page.width(), page.height(),
              ink.x(), ink.y(), ink.width(), ink.height(), corner.x(), corner.y());
        // One pixel each way for where a fractional edge falls.
        QVERIFY(std::abs(ink.x() - corner.x()) <= 1.0);
        QVERIFY(std::abs(ink.y() - corner.y()) <= 1.0);
        QVERIFY(std::abs(ink.width() - 536) <= 1);
        QVERIFY(std::abs(ink.height() - height) <= 1);

        // Content: the window as it was when the job started, not as the
        // Calculate left it. At 576 dpi a window pixel is a 6 x 6 block
        // (poppler smooths images it enlarges less than 4 times, so a
        // smaller factor would blur them) and cups-pdf's 10-point margins
        // fall on whole pixels: the middle of each block is that pixel.
        const int fine = 576;
        const int block = fine / 96;
        const QPointF origin(margins.left() * fine / 72, margins.top() * fine / 72);
        QVERIFY2(origin == origin.toPoint(), "the printable area does not start on a whole pixel at 576 dpi");
        const QImage sharp = RenderFirstPage(pdf, fine, QRect(origin.toPoint(), expected.size() * block));
        QCOMPARE(sharp.size(), expected.size() * block);
        QImage printed(expected.size(), QImage::Format_RGB32);
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x)
                printed.setPixel(x, y, sharp.pixel(block * x + block / 2, block * y + block / 2));
        const double toExpected = MeanDifference(printed, expected);
        const double toLater = MeanDifference(printed, later);
        qInfo("mean difference to the window at the start %.3f, after the Calculate %.3f", toExpected, toLater);
        // What the printer service's PDF conversion may change in the
        // colours, on average in 0..255 per channel.
        QVERIFY(toExpected < 1.0);
        // Where the two states of the window differ clearly (the rows that
        // the Calculate hid, the notes beneath), the page shows the first.
        int differing = 0;
        int likeTheFirst = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const int first = qGray(expected.pixel(x, y));
                const int second = qGray(later.pixel(x, y));
                if (std::abs(first - second) < 64)
                    continue;
                ++differing;
                const int shown = qGray(printed.pixel(x, y));
                likeTheFirst += std::abs(shown - first) < std::abs(shown - second);
            }
        qInfo("%d of the %d pixels where the two states differ show the first", likeTheFirst, differing);
        QVERIFY(differing > 500);
        QVERIFY(likeTheFirst >= differing * 0.98);
    }

    // While the page is handed over a second Print is refused and prints nothing.
    void aSecondPrintDuringTheFirstIsRefused()
    {
        if (!needService())
            return;
        TTestQueue queue("busy");
        QVERIFY2(queue.Failure().isEmpty(), qPrintable(queue.Failure()));
        qputenv("PRINTER", queue.Name().toUtf8());
        showDesign(3);
        QSignalSpy finished(printer(), &TWindowPrinter::Finished);
        // The first job ends only through the event loop, which the second
        // click does not reach in between.
        QTest::mouseClick(printButton(), Qt::LeftButton);
        QVERIFY(printer()->Printing());
        QTest::mouseClick(printButton(), Qt::LeftButton);
        const QList<TCapturedBox> shown = boxes_->Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().text, L("Printing in progress."));
        QCOMPARE(shown.front().icon, QMessageBox::Critical);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.front().front().toString(), QString());
        const int job = printer()->LastJobId();
        QCOMPARE(WaitForJob(queue.Name(), job), IPP_JSTATE_COMPLETED);
        QVERIFY(!WaitForPdf(queue.Folder(), job).isEmpty());
        QCOMPARE(PdfFilesIn(queue.Folder()), 1);
        // Afterwards Print works again.
        QString failure;
        const int second = printAndWait(&failure);
        QCOMPARE(failure, QString());
        QVERIFY(second > job);
    }

    // The first Print that finds a default printer keeps it for the run.
    void theDefaultPrinterIsKeptOnceFound()
    {
        if (!needService())
            return;
        TTestQueue first("first");
        TTestQueue second("second");
        QVERIFY2(first.Failure().isEmpty(), qPrintable(first.Failure()));
        QVERIFY2(second.Failure().isEmpty(), qPrintable(second.Failure()));
        showDesign(1);
        qputenv("PRINTER", first.Name().toUtf8());
        QString failure;
        const int one = printAndWait(&failure);
        QCOMPARE(failure, QString());
        qputenv("PRINTER", second.Name().toUtf8());
        const int two = printAndWait(&failure);
        QCOMPARE(failure, QString());
        QCOMPARE(printer()->PrinterName(), first.Name());
        QCOMPARE(WaitForJob(first.Name(), one), IPP_JSTATE_COMPLETED);
        QCOMPARE(WaitForJob(first.Name(), two), IPP_JSTATE_COMPLETED);
        QVERIFY(!WaitForPdf(first.Folder(), two).isEmpty());
        QCOMPARE(PdfFilesIn(first.Folder()), 2);
        QCOMPARE(PdfFilesIn(second.Folder()), 0);
    }

    // PRINTER naming no queue leaves Qt without a default printer; so does
    // a machine without any queue or without the service. Needs no service.
    void withNoDefaultPrinterNothingPrints()
    {
        qputenv("PRINTER", QStringLiteral("CombNoSuchQueue-%1").arg(QCoreApplication::applicationPid()).toUtf8());
        showDesign(4);
        const auto before = LabelStates(results_.get());
        QTest::mouseClick(printButton(), Qt::LeftButton);
        const QList<TCapturedBox> shown = boxes_->Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().text, L("There is no default printer currently selected."));
        QCOMPARE(shown.front().icon, QMessageBox::Critical);
        QVERIFY(!printer()->Printing());
        QCOMPARE(printer()->LastJobId(), 0);
        QCOMPARE(printer()->PrinterName(), QString());
        QVERIFY(LabelStates(results_.get()) == before);
        QVERIFY(results_->isVisible());
    }

    // A queue that refuses jobs: the job cannot start, and the box shows
    // the printer service's own text.
    void aQueueThatRejectsJobsGivesThePrinterServicesText()
    {
        if (!needService())
            return;
        TTestQueue queue("reject", /*rejecting=*/true);
        QVERIFY2(queue.Failure().isEmpty(), qPrintable(queue.Failure()));
        qputenv("PRINTER", queue.Name().toUtf8());
        showDesign(4);
        const auto before = LabelStates(results_.get());
        QTest::mouseClick(printButton(), Qt::LeftButton);
        const QList<TCapturedBox> shown = boxes_->Take();
        QCOMPARE(shown.size(), 1);
        // libcups' cupsLastErrorString() for the refusal; it ends in a full
        // stop, so the box adds none.
        QCOMPARE(shown.front().text, QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(queue.Name()));
        QVERIFY(!printer()->Printing());
        QCOMPARE(printer()->LastJobId(), 0);
        QVERIFY(LabelStates(results_.get()) == before);
        QTest::qWait(500);
        QCOMPARE(PdfFilesIn(queue.Folder()), 0);
    }

    // A failure after the job has started -- here the page cannot be
    // written, as with a temporary folder that is not a folder -- still ends
    // the job, which prints nothing, before the box reports the failure.
    void aFailureAfterTheJobStartedEndsTheJobBeforeItIsReported()
    {
        if (!needService())
            return;
        TTestQueue queue("failing");
        QVERIFY2(queue.Failure().isEmpty(), qPrintable(queue.Failure()));
        qputenv("PRINTER", queue.Name().toUtf8());
        showDesign(3);
        const auto before = LabelStates(results_.get());
        QTemporaryFile notAFolder;
        QVERIFY(notAFolder.open());
        const QByteArray temporaryFolder = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.fileName().toUtf8());
        QString failure;
        const int job = printAndWait(&failure);
        const ipp_jstate_t stateWhenReported = JobState(queue.Name(), job);
        if (temporaryFolder.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporaryFolder);
        QVERIFY2(failure.startsWith(L("Cannot write the page")), qPrintable(failure));
        QVERIFY(job > 0);
        QCOMPARE(stateWhenReported, IPP_JSTATE_CANCELED);
        const QList<TCapturedBox> shown = boxes_->Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.front().text.startsWith(L("Cannot write the page")), qPrintable(shown.front().text));
        QCOMPARE(shown.front().icon, QMessageBox::Critical);
        QVERIFY(!printer()->Printing());
        QVERIFY(LabelStates(results_.get()) == before);
        QTest::qWait(500);
        QCOMPARE(PdfFilesIn(queue.Folder()), 0);
    }

    // The kept printer has been deleted since the first Print found it.
    void aPrinterGoneSinceTheLookupIsNotValid()
    {
        if (!needService())
            return;
        TTestQueue queue("gone");
        QVERIFY2(queue.Failure().isEmpty(), qPrintable(queue.Failure()));
        qputenv("PRINTER", queue.Name().toUtf8());
        showDesign(2);
        QString failure;
        const int job = printAndWait(&failure);
        QCOMPARE(failure, QString());
        QCOMPARE(WaitForJob(queue.Name(), job), IPP_JSTATE_COMPLETED);
        queue.Remove();
        QTest::mouseClick(printButton(), Qt::LeftButton);
        const QList<TCapturedBox> shown = boxes_->Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().text, L("Printer selected is not valid."));
        QVERIFY(!printer()->Printing());
        QCOMPARE(printer()->LastJobId(), job);
    }
};

QTEST_MAIN(TPrintTest)
#include "PrintTests.moc"

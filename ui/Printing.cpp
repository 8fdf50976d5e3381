#include "Printing.h"

#include <QByteArray>
#include <QDir>
#include <QLibrary>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QWidget>

#include <cups/cups.h>

#include <type_traits>

namespace {

// The libcups functions printing uses, resolved by the first Print. Linking
// libcups would have the dynamic loader map it and the libraries behind it
// (gnutls, kerberos, avahi, ...) before main, a good part of the program's
// start-up time, for a button most runs never press.
struct TCups {
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&ippErrorString) errorString = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsCreateJob) createJob = nullptr;
    decltype(&cupsStartDocument) startDocument = nullptr;
    decltype(&cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&cupsFinishDocument) finishDocument = nullptr;
    decltype(&cupsCancelJob2) cancelJob2 = nullptr;
    bool complete = false;  // every function above was found
};

// libcups, loaded once; null when it or one of its functions is missing.
// Loaded on the UI thread before any worker starts, read-only afterwards.
const TCups* Cups()
{
    static const TCups cups = [] {
        TCups found;
        QLibrary library(QStringLiteral("cups"), 2);  // libcups.so.2; stays loaded
        if (!library.load())
            return found;
        auto resolve = [&library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            return function != nullptr;
        };
        found.complete = resolve(found.lastErrorString, "cupsLastErrorString") &&
                         resolve(found.errorString, "ippErrorString") &&
                         resolve(found.lastError, "cupsLastError") &&
                         resolve(found.getNamedDest, "cupsGetNamedDest") &&
                         resolve(found.freeDests, "cupsFreeDests") &&
                         resolve(found.createJob, "cupsCreateJob") &&
                         resolve(found.startDocument, "cupsStartDocument") &&
                         resolve(found.writeRequestData, "cupsWriteRequestData") &&
                         resolve(found.finishDocument, "cupsFinishDocument") &&
                         resolve(found.cancelJob2, "cupsCancelJob2");
        return found;
    }();
    return cups.complete ? &cups : nullptr;
}

QString CupsFailure(const TCups& cups)
{
    const char* text = cups.lastErrorString();
    if (text && *text)
        return QString::fromUtf8(text);
    return QString::fromUtf8(cups.errorString(cups.lastError()));
}

// A CUPS destination name is "queue" or "queue/instance"; jobs go to the queue.
QByteArray QueueOf(const QString& printerName) { return printerName.section(QLatin1Char('/'), 0, 0).toUtf8(); }

QByteArray InstanceOf(const QString& printerName) { return printerName.section(QLatin1Char('/'), 1).toUtf8(); }

// Runs on the worker thread. Paints the page into a PDF and hands it to the
// printer service as the one document of the job. Whatever goes wrong, the
// page and the job are ended (a job that did not get its page is cancelled,
// so the queue does not wait for it) before the failure is returned.
QString HandOver(const TCups& cups, const QImage& image, const TPrintedPage& page, const QByteArray& queue, int job)
{
    QString failure;
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/combline-page-XXXXXX.pdf"));
    if (!pdf.open()) {
        failure = QStringLiteral("Cannot write the page: ") + pdf.errorString();
    } else {
        // QPdfWriter rather than QPrinter: QPrinter's constructor consults
        // Qt's printer plugin for the default printer, which belongs to the
        // UI thread. The painter's origin is the printable area's top-left.
        QPdfWriter writer(&pdf);
        writer.setTitle(QString());
        writer.setCreator(QStringLiteral("combline"));
        writer.setResolution(page.resolution);
        writer.setPageLayout(page.layout);
        QPainter painter;
        if (!painter.begin(&writer)) {
            failure = QStringLiteral("Cannot write the page");
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(QRect(0, 0, page.drawnWidth, page.drawnHeight), image);
            if (!painter.end())
                failure = QStringLiteral("Cannot write the page");
        }
    }

    if (failure.isEmpty() && !pdf.seek(0))
        failure = QStringLiteral("Cannot read the page back: ") + pdf.errorString();
    if (failure.isEmpty()) {
        if (cups.startDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, "", CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE) {
            failure = CupsFailure(cups);
        } else {
            char buffer[65536];
            qint64 got = 0;
            while (failure.isEmpty() && (got = pdf.read(buffer, sizeof buffer)) > 0) {
                if (cups.writeRequestData(CUPS_HTTP_DEFAULT, buffer, static_cast<size_t>(got)) != HTTP_STATUS_CONTINUE)
                    failure = CupsFailure(cups);
            }
            if (got < 0 && failure.isEmpty())
                failure = QStringLiteral("Cannot read the page back: ") + pdf.errorString();
            // Ends the document (and with it the job) even after a failed write.
            if (cups.finishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE &&
                failure.isEmpty())
                failure = CupsFailure(cups);
        }
    }
    if (!failure.isEmpty())
        cups.cancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
    return failure;
}

}  // namespace

TWindowPrinter::TWindowPrinter(QObject* parent) : QObject(parent) {}

TWindowPrinter::~TWindowPrinter()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void TWindowPrinter::Print(QWidget* client)
{
    if (worker_)
        throw EPrintError("Printing in progress");

    if (printerName_.isEmpty()) {
        const QPrinterInfo found = QPrinterInfo::defaultPrinter();
        if (found.isNull())
            throw EPrintError("There is no default printer currently selected");
        printerName_ = found.printerName();
    }

    // Without libcups Qt's CUPS plugin, which links it, finds no printer
    // either, and the lookup above has refused already; this refuses a
    // libcups that lacks one of the functions.
    const TCups* cups = Cups();
    if (!cups)
        throw EPrintError("The printer service library libcups.so.2 cannot be loaded");

    // Qt's printer list does not notice a queue that has gone; libcups asks
    // the printer service itself.
    const QByteArray queue = QueueOf(printerName_);
    const QByteArray instance = InstanceOf(printerName_);
    cups_dest_t* dest =
        cups->getNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        throw EPrintError("Printer selected is not valid");
    cups->freeDests(1, dest);
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName_);
    if (info.isNull())
        throw EPrintError("Printer selected is not valid");

    // The printer's paper, printable area and resolution.
    TPrintedPage page;
    {
        QPrinter printer(info, QPrinter::HighResolution);
        if (!printer.isValid())
            throw EPrintError("Printer selected is not valid");
        page.layout = printer.pageLayout();
        page.resolution = printer.resolution();
    }
    if (page.resolution <= 0 || !page.layout.isValid())
        throw EPrintError("Printer selected is not valid");

    const int job = cups->createJob(CUPS_HTTP_DEFAULT, queue.constData(), "", 0, nullptr);
    if (job == 0)
        throw EPrintError(CupsFailure(*cups).toStdString());
    jobId_ = job;

    // The image, once, right after the job started: what the client shows
    // at its present size, covered or off-screen parts included.
    QImage image = client->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    page.imageWidth = qRound(image.width() / ratio);
    page.imageHeight = qRound(image.height() / ratio);
    page.drawnWidth = qRound(page.imageWidth * qreal(page.resolution) / client->logicalDpiX());
    page.drawnHeight = qRound(page.imageHeight * qreal(page.resolution) / client->logicalDpiY());
    page_ = page;

    failure_.clear();
    worker_ = QThread::create([this, cups, image = std::move(image), page, queue, job] {
        failure_ = HandOver(*cups, image, page, queue, job);
    });
    connect(worker_, &QThread::finished, this, &TWindowPrinter::workerFinished);
    worker_->start();
}

void TWindowPrinter::workerFinished()
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    emit Finished(failure_);
}

// Printing a window's image as one page on the system's default printer,
// the CUPS service on Linux (PrintButtonClick).
//
// Qt alone cannot tell a print that failed from one that worked (its CUPS
// engine submits the job inside QPainter::end() and ignores the answer), so
// the job goes through libcups: the job is created on the UI thread, the
// image is taken right after it, and a worker thread paints the page into a
// PDF with QPdfWriter and hands it to the printer service, so the event loop
// keeps running meanwhile. Only a QImage crosses to the worker. libcups is
// loaded by the first Print, not linked: start-up would otherwise pay for it
// and the libraries behind it on every run.
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <stdexcept>

class QThread;
class QWidget;

// A print job that cannot start; what() is the message the user sees.
class EPrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page as printed: where the image went, in the printer's device pixels
// (origin at the top-left of the printable area).
struct TPrintedPage {
    QPageLayout layout;  // paper and printable area of the printer
    int resolution = 0;  // printer pixels per inch
    int imageWidth = 0;  // the window's image, in the screen's logical pixels
    int imageHeight = 0;
    int drawnWidth = 0;  // imageWidth * printer ppi / screen ppi, rounded
    int drawnHeight = 0;
};

class TWindowPrinter : public QObject {
    Q_OBJECT
public:
    explicit TWindowPrinter(QObject* parent = nullptr);
    // Waits for a page still being handed over.
    ~TWindowPrinter() override;

    // Starts a job with an empty document name on the default printer
    // (looked up by the first call that finds one, then kept), takes the
    // image of `client` at its present size right after, and returns while
    // a worker hands the page over; Finished follows on this object's
    // thread. Throws EPrintError, and prints nothing, with
    //   "Printing in progress"                          while a page is being handed over,
    //   "There is no default printer currently selected",
    //   "The printer service library libcups.so.2 cannot be loaded"
    //                                                   when libcups or a function of it is missing,
    //   "Printer selected is not valid"                 when the printer cannot be opened,
    //   the printer service's own text                  for any other refusal of the job.
    void Print(QWidget* client);

    bool Printing() const { return worker_ != nullptr; }
    // The kept default printer (empty before the first Print that found one).
    QString PrinterName() const { return printerName_; }
    // The CUPS job id of the last job started (0 before the first).
    int LastJobId() const { return jobId_; }
    // The placement of the last page started.
    TPrintedPage LastPage() const { return page_; }

signals:
    // The job started by the last Print has ended: its page and the job
    // are closed. `failure` is empty when the printer service took the
    // page, otherwise the text of what went wrong.
    void Finished(const QString& failure);

private:
    void workerFinished();

    QString printerName_;
    QThread* worker_ = nullptr;
    QString failure_;  // written by the worker, read after it has finished
    int jobId_ = 0;
    TPrintedPage page_;
};

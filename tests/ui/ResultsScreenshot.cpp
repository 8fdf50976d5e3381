// One screenshot of the results window after a real design, on a real X
// server (run under xvfb-run): the window's pixels as the X server holds
// them, saved as a PNG for a person to look at (argv[1]). Fails when a
// visible label leaves its parent or overlaps another control, or when the
// pixels the X server shows are not those the window draws for itself
// (QWidget::grab() of the window, which renders it off the screen).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "Combline.h"
#include "ComblineResults.h"
#include "WindowTestSupport.h"

namespace {

int Fail(const QString& why)
{
    std::fprintf(stderr, "results_screenshot: %s\n", qPrintable(why));
    return 1;
}

// A pixel of the screen counts as the drawn one when no colour channel is
// more than this many levels apart: the X server's 24-bit visual keeps Qt's
// 8-bit channels as they are, so only a conversion rounding could differ.
constexpr int ChannelTolerance = 2;

// The pixels of two images of the same size that differ by more than the
// tolerance in some channel.
qsizetype DifferingPixels(const QImage& screen, const QImage& drawn)
{
    const QImage a = screen.convertToFormat(QImage::Format_RGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > ChannelTolerance || std::abs(qGreen(p) - qGreen(q)) > ChannelTolerance ||
                std::abs(qBlue(p) - qBlue(q)) > ChannelTolerance)
                ++differing;
        }
    return differing;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2)
        return Fail(QStringLiteral("usage: results_screenshot OUTPUT.png"));
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(output).absolutePath());

    TInputForm input;
    TComblineResultsForm results;
    input.ShowResultsIn(&results);
    input.show();

    // Real designs: 8 resonators, equal ripple (some rows hidden), and 20,
    // maximally flat (every row shown); 1 GHz, 100 MHz wide. The first is
    // saved as OUTPUT, the second beside it as OUTPUT with "-n20".
    int failures = 0;
    for (const int n : {8, 20}) {
        TComblineData data = KnownDesign(n, n == 8 ? "Tchebyscheff" : "Maximally Flat");
        QSignalSpy simulated(&results, &TComblineResultsForm::PrintedPerformanceShown);
        results.ShowResults(data);
        if (!simulated.wait(30000))
            return Fail(QStringLiteral("the printed design's simulation never ended"));
        if (!QTest::qWaitForWindowExposed(&results))
            return Fail(QStringLiteral("the results window was never exposed"));
        QTest::qWait(200);

        // What the X server shows of the window (no window manager: no frame).
        const QImage screen = results.screen()->grabWindow(results.winId()).toImage();
        QString file = output;
        if (n == 20)
            file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("-n20"));
        if (screen.isNull() || !screen.save(file))
            return Fail(QStringLiteral("cannot save the screenshot to ") + file);
        std::printf("results_screenshot: saved %s (%dx%d)\n", qPrintable(file), screen.width(), screen.height());

        for (const char* parent : {"ResultsClientArea", "Panel1"})
            for (const QString& fault : LayoutFaults(results.findChild<QWidget*>(QString::fromLatin1(parent)), &results)) {
                Fail(fault);
                ++failures;
            }
        // The server holds the window's whole client area, pixel for pixel
        // as the window draws it.
        if (screen.size() != results.size() * screen.devicePixelRatio())
            return Fail(QStringLiteral("the screen shows %1x%2 of a %3x%4 window")
                            .arg(screen.width()).arg(screen.height()).arg(results.width()).arg(results.height()));
        const QImage drawn = results.grab().toImage();
        if (drawn.size() != screen.size())
            return Fail(QStringLiteral("the window draws %1x%2 pixels, the screen shows %3x%4")
                            .arg(drawn.width()).arg(drawn.height()).arg(screen.width()).arg(screen.height()));
        const qsizetype differing = DifferingPixels(screen, drawn);
        std::printf("results_screenshot: %lld pixels differ from the window's own drawing\n",
                    static_cast<long long>(differing));
        QString drawnFile = file;
        drawnFile.insert(drawnFile.lastIndexOf(QLatin1Char('.')), QStringLiteral("-drawn"));
        QFile::remove(drawnFile);  // kept only beside a failure
        if (differing != 0) {
            drawn.save(drawnFile);
            Fail(QStringLiteral("%1 pixels of the screen differ from the window's drawing (saved as %2)")
                     .arg(differing).arg(drawnFile));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

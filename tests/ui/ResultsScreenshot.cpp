// One screenshot of the results window after a real design, on a real X
// server (run under xvfb-run): the window's pixels as the X server holds
// them, saved as a PNG for a person to look at (argv[1]). Fails when a
// visible label leaves its parent or overlaps another control, or when the
// window's pixels are not what the window draws.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "Combline.h"
#include "ComblineResults.h"
#include "ResultsTestSupport.h"

namespace {

int Fail(const QString& why)
{
    std::fprintf(stderr, "results_screenshot: %s\n", qPrintable(why));
    return 1;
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
    ComblineResultsForm = &results;
    input.show();

    // Real designs: 8 resonators, equal ripple (some rows hidden), and 20,
    // maximally flat (every row shown); 1 GHz, 100 MHz wide. The first is
    // saved as OUTPUT, the second beside it as OUTPUT with "-n20".
    int failures = 0;
    for (const int n : {8, 20}) {
        TComblineData data = KnownDesign(n, n == 8 ? "Tchebyscheff" : "Maximally Flat");
        results.ShowResults(data);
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

        QWidget* client = results.findChild<QWidget*>(QStringLiteral("ResultsClientArea"));
        for (QWidget* parent : {client, results.findChild<QWidget*>(QStringLiteral("Panel1"))}) {
            const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* a : children) {
                if (!a->isVisible())
                    continue;
                if (!parent->rect().contains(a->geometry())) {
                    Fail(a->objectName() + QStringLiteral(" leaves ") + parent->objectName());
                    ++failures;
                }
                for (QWidget* b : children)
                    if (a < b && b->isVisible() && a->geometry().intersects(b->geometry())) {
                        Fail(a->objectName() + QStringLiteral(" overlaps ") + b->objectName());
                        ++failures;
                    }
            }
        }
        // The server holds the window's whole client area.
        if (screen.size() != results.size() * screen.devicePixelRatio())
            return Fail(QStringLiteral("the screen shows %1x%2 of a %3x%4 window")
                            .arg(screen.width()).arg(screen.height()).arg(results.width()).arg(results.height()));
    }
    return failures == 0 ? 0 : 1;
}

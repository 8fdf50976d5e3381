// How soon the Bars window answers a click on Close while the tapped design
// of the benchmark design (BenchInputs.h, twenty resonators: about 0.4 s)
// is being found on its worker thread: from the click to the window hidden,
// with the events the click brought handled. Each iteration calculates a
// design of its own (the centre moved by 1 MHz), so a new build's tapped
// design is in flight, shows the tapped choice, and is timed from the
// click; the wait for the worker is left out of the time. On the offscreen
// platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "BarsWindow.h"
#include "BenchInputs.h"
#include "ComblineResults.h"
#include "ErrorReport.h"

namespace {

bool Idle(const TBarsForm* form)
{
    return QTest::qWaitFor([form] { return !form->Busy(); }, 60000);
}

void CloseWhileTheTappedDesignIsFound(benchmark::State& state)
{
    TComblineResultsForm results;
    TComblineData design = BenchInputs(static_cast<int>(state.range(0)), "Tchebyscheff");
    int shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        design.CentreFreq = 1000.0L + ++shift;
        results.ShowResults(design);
        results.BarsButtonClick();
        TBarsForm* form = results.BarsForm();
        Idle(form);  // the coupled lines first
        QTest::mouseClick(form->findChild<QRadioButton*>(QStringLiteral("TappedChoice")), Qt::LeftButton);
        if (!form->Busy())
            state.SkipWithError("the tapped design was not on a worker thread");
        auto* close = form->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        state.ResumeTiming();

        QTest::mouseClick(close, Qt::LeftButton);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->isVisible());

        state.PauseTiming();
        if (form->isVisible())
            state.SkipWithError("Close did not hide the window");
        Idle(form);
        QTest::mouseClick(form->findChild<QRadioButton*>(QStringLiteral("CoupledChoice")), Qt::LeftButton);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(CloseWhileTheTappedDesignIsFound)->Arg(20)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

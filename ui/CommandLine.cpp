/*
 * Runs the program without a window: arguments come in, export files go out, and an exit code says
 * how it went. RunCommandLine parses the arguments and answers help and version itself; otherwise
 * it hands one design file to Run, which checks the options, calculates the design, makes the
 * exports in memory and writes them at the end. Bad arguments travel as TUsageError up to
 * RunCommandLine, which adds the usage line, while faults of the file or the design are caught and
 * reported inside Run. A sweep end can only be judged once the design's defaults are known, so Run
 * lets a usage error through even after the design has been calculated.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "Design.h"
#include "DesignFile.h"
#include "ErrorReport.h"
#include "Exports.h"
#include "FileReplace.h"
#include "Realisation.h"
#include "Touchstone.h"

namespace {

// The codes a calling script sees: 0 for success, help and version, 1 when the design file, the
// calculation or an export failed, 2 when the arguments themselves were refused.
constexpr int ExitFault = 1;
constexpr int ExitUsage = 2;
// A Touchstone file of more points than this is no sweep anyone plots.
constexpr int MaximumPoints = 1000000;

// The realisation keys are spelled out here and again in the option's help, while the error
// message takes them from Realisations(); a new key has to be added in both texts by hand.
const char* const UsageLine =
    "Usage: combline --export PATH [--export PATH ...] [--from MHZ --to MHZ --points N] [--lossless]\n"
    "       [--realisation designed|printed|field|tapped]\n"
    "       [--builds N --tolerance-mm T --tolerance-pf-percent P --seed S --distribution uniform|normal] FILE";
// More builds than this would run for hours.
constexpr int MaximumBuilds = 1000000;

// A usage error: its reason and the usage line.
struct TUsageError {
    // Holds the bare reason: RunCommandLine puts the program's name before it and the usage line
    // after it.
    QString reason;
};

// Writes the text as UTF-8, whatever the console's own encoding.
std::ostream& operator<<(std::ostream& stream, const QString& text) { return stream << text.toStdString(); }

// The sweep options as given; what is not given comes from the design.
struct TSweepOptions {
    // Optional rather than a marker value, because 0 MHz is itself an accepted frequency.
    std::optional<double> from;
    std::optional<double> to;
    std::optional<int> points;

    // Each value given replaces the design's own, one by one: with a fallback of 800 to 1200 MHz
    // in 201 points, --from 900 alone gives 900 to 1200 MHz in 201 points. Only these three values
    // are taken from the fallback; its Network is not carried over, so the caller sets that
    // afterwards.
    TSweep Applied(const TSweep& fallback) const
    {
        const TSweep sweep = {from.value_or(fallback.First), to.value_or(fallback.Last),
                              points.value_or(fallback.Count)};
        // Tested on the merged ends, since a single option can cross the design's default: --from
        // 2000 against a default end of 1200 MHz is refused although --to was never given.
        if (sweep.Last < sweep.First)
            throw TUsageError{QStringLiteral("the sweep ends below its start (--from, --to)")};
        RequireDistinctFrequencies(sweep);
        return sweep;
    }

    // A Touchstone file lists each frequency once, in increasing order;
    // its readers refuse a repeated one. Points can repeat where the ends
    // meet, and where the sweep is narrower than the spacing a double
    // resolves at its frequencies.
    static void RequireDistinctFrequencies(const TSweep& sweep)
    {
        // One point cannot repeat, so a sweep whose ends are equal is accepted with --points 1.
        if (sweep.Count < 2)
            return;
        // Seventeen significant digits tell any two different doubles apart, so ends that differ
        // only in their last bits do not look equal in the message.
        const QString ends = QStringLiteral("%1 points from %2 to %3 MHz")
                                 .arg(sweep.Count)
                                 .arg(sweep.First, 0, 'g', 17)
                                 .arg(sweep.Last, 0, 'g', 17);
        // Equal ends get their own message because fewer points or a slightly wider sweep is not
        // the plain remedy here.
        if (sweep.Last == sweep.First)
            throw TUsageError{QStringLiteral("the sweep of %1 would repeat one frequency: give --to above --from, "
                                             "or --points 1")
                                  .arg(ends)};
        // The points are computed and compared rather than judged from the step, as rounding
        // decides which ones coincide. Near 1000 MHz, just below 1024, doubles lie about 1.1e-13
        // apart, so a sweep 1e-12 MHz wide holds only about ten distinct values and 100 points
        // must repeat.
        const std::vector<double> frequencies = EvenFrequencies(sweep.First, sweep.Last, sweep.Count);
        // Written as "not greater" so that a NaN, which compares false with everything, is refused
        // as well.
        for (std::size_t i = 1; i < frequencies.size(); ++i)
            if (!(frequencies[i] > frequencies[i - 1]))
                throw TUsageError{QStringLiteral("the sweep of %1 would repeat frequencies, its points closer than "
                                                 "a double resolves: give fewer --points or a wider sweep")
                                      .arg(ends)};
    }
};

// Empty when the option is absent, which Applied later reads as "use the design's"; a value that
// is present but unusable is a usage error, never a silent default.
std::optional<double> Frequency(const QCommandLineParser& parser, const QString& option)
{
    if (!parser.isSet(option))
        return std::nullopt;
    bool ok = false;
    const double value = parser.value(option).toDouble(&ok);  // always the C locale's full stop
    if (!ok || !std::isfinite(value) || value < 0)
        throw TUsageError{QStringLiteral("--%1 needs a frequency in MHz, not '%2'").arg(option, parser.value(option))};
    return value;
}

// Checks each option by itself only; how the ends stand to each other is left to Applied, which
// knows the design's defaults.
TSweepOptions SweepOptions(const QCommandLineParser& parser)
{
    TSweepOptions options;
    options.from = Frequency(parser, QStringLiteral("from"));
    options.to = Frequency(parser, QStringLiteral("to"));
    if (parser.isSet(QStringLiteral("points"))) {
        bool ok = false;
        const int count = parser.value(QStringLiteral("points")).toInt(&ok);
        // toInt refuses "2.5" as well as plain text, so ok covers fractions and the range test
        // covers the rest.
        if (!ok || count < 1 || count > MaximumPoints)
            throw TUsageError{QStringLiteral("--points needs a whole number from 1 to %1, not '%2'")
                                  .arg(MaximumPoints)
                                  .arg(parser.value(QStringLiteral("points")))};
        options.points = count;
    }
    return options;
}

// The keys joined as in "a|b|c", for the error message of an unknown key. The length is passed
// along with the data, so a key needs no terminating null.
QString RealisationKeys()
{
    QStringList keys;
    for (const TRealisation& realisation : Realisations())
        keys << QString::fromUtf8(realisation.Key.data(), static_cast<qsizetype>(realisation.Key.size()));
    return keys.join(QLatin1Char('|'));
}

// The realisation every export is of (Realisation.h); as designed unless
// --realisation names another.
std::size_t ChosenRealisation(const QCommandLineParser& parser)
{
    const QString option = QStringLiteral("realisation");
    // The default is read from TSimulationChoice instead of being repeated here, so the two cannot
    // drift apart.
    if (!parser.isSet(option))
        return TSimulationChoice{}.Realisation;
    const std::optional<std::size_t> index = RealisationOfKey(parser.value(option).toStdString());
    if (!index)
        throw TUsageError{
            QStringLiteral("--realisation needs one of %1, not '%2'").arg(RealisationKeys(), parser.value(option))};
    return *index;
}

// The builds options (for an export ending in BuildsSuffix); what is not
// given keeps TMonteCarloSettings' defaults.
double Tolerance(const QCommandLineParser& parser, const QString& option, double fallback)
{
    // Zero is accepted and means that the quantity does not vary; the unit is the caller's,
    // millimetres or per cent.
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const double value = parser.value(option).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        throw TUsageError{QStringLiteral("--%1 needs a tolerance of zero or more, not '%2'").arg(option, parser.value(option))};
    return value;
}

// Called by Run even when no builds are exported, so a malformed value is reported as such before
// Run refuses the option for want of a builds export.
TMonteCarloSettings BuildsOptions(const QCommandLineParser& parser)
{
    TMonteCarloSettings settings;
    if (parser.isSet(QStringLiteral("builds"))) {
        bool ok = false;
        // The result goes straight into the settings; a failed conversion leaves 0 there, but the
        // throw below discards the whole record.
        settings.Builds = parser.value(QStringLiteral("builds")).toInt(&ok);
        if (!ok || settings.Builds < 1 || settings.Builds > MaximumBuilds)
            throw TUsageError{QStringLiteral("--builds needs a whole number from 1 to %1, not '%2'")
                                  .arg(MaximumBuilds)
                                  .arg(parser.value(QStringLiteral("builds")))};
    }
    // The millimetre tolerance is the widths', the gaps' and the ground
    // plane's; the line length and the taps keep theirs.
    TTolerances& t = settings.Tolerances;
    // One option sets two members: --tolerance-mm 0.05 makes both 0.05, and without it both take
    // the default of WidthGapMm.
    t.WidthGapMm = t.GroundPlaneMm = Tolerance(parser, QStringLiteral("tolerance-mm"), t.WidthGapMm);
    t.CapacitorPercent = Tolerance(parser, QStringLiteral("tolerance-pf-percent"), t.CapacitorPercent);
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        settings.Seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            throw TUsageError{QStringLiteral("--seed needs a whole number from 0 to 18446744073709551615, not '%1'")
                                  .arg(parser.value(QStringLiteral("seed")))};
    }
    // The words are matched exactly, capitals included. "uniform" assigns nothing and keeps the
    // distribution the settings start with.
    if (parser.isSet(QStringLiteral("distribution"))) {
        const QString distribution = parser.value(QStringLiteral("distribution"));
        if (distribution == QLatin1String("normal"))
            t.Distribution = TDistribution::Normal;
        else if (distribution != QLatin1String("uniform"))
            throw TUsageError{QStringLiteral("--distribution is uniform or normal, not '%1'").arg(distribution)};
    }
    return settings;
}

// The builds suffix is added by hand because Run recognises it apart from the table of export
// formats.
QString KnownExtensions()
{
    return ExportExtensions() + QStringLiteral(", ") + QLatin1String(BuildsSuffix);
}

// The inputs of a design file into the record; a text that does not
// convert is named with the file and its member:
// "'d.combline', member "GPSpacing": 'abc' is not a valid floating point value".
TDesignTexts StoreDesignFileInputs(const QString& file, TComblineData& design)
{
    // The decimal separator is a full stop in both calls, so a design file reads the same under
    // any locale. Faults of loading pass on unchanged; only a conversion error is reworded, as it
    // knows its member but not the file.
    const TDesignTexts texts = LoadDesignFile(file, '.');
    try {
        StoreInputs(texts, '.', design);
    } catch (const EInputConvertError& error) {
        throw EFileError((QuotedFileName(file) + QStringLiteral(", member \"%1\": ").arg(QLatin1String(error.Member)))
                             .toStdString() +
                         error.what());
    }
    // Returned so that Run can take the housing from the same texts without reading the file
    // again.
    return texts;
}

// The housing a design file gives its bars, between planes bMm apart: the
// default's (DefaultHousing) where it gives none. A text it gives that is
// not a positive number of mm is named with the file and its member, for
// an export in any other housing would look right and be wrong:
// "'d.combline', member "PinDiameter" of "housing": '-1' is not a positive number of mm".
THousing DesignFileHousing(const QString& file, const TDesignTexts& texts, double bMm)
{
    // The table pairs each member's name in the file with a pointer to its text, so a member added
    // there is checked here too.
    for (const THousingMember& member : HousingMembers) {
        const QString& text = texts.*member.text;
        // An empty text counts as not given and is left to the default.
        if (text.isEmpty())
            continue;
        const QString where =
            QuotedFileName(file) + QStringLiteral(", member \"%1\" of \"housing\": ").arg(QLatin1String(member.name));
        double value = 0;
        try {
            value = static_cast<double>(TextToReal(text.toStdString(), '.'));
        } catch (const EConvertError& error) {
            throw EFileError(where.toStdString() + error.what());
        }
        // Tested apart from the conversion, since "-1" converts without an error.
        if (!IsHousingLength(value))
            throw EFileError((where + QStringLiteral("'%1' is not a positive number of mm").arg(text)).toStdString());
    }
    // Reached only when each text given has proved to be a usable length.
    return HousingOfTexts(texts, '.', bMm);
}

// Returns an exit code for faults of the design or its files, and throws TUsageError for faults of
// the arguments. Options that can be judged alone are checked before the design file is opened.
int Run(const QCommandLineParser& parser, const QString& file, std::ostream& err)
{
    const QStringList paths = parser.values(QStringLiteral("export"));
    // Runs parallel to paths, entry for entry; a null entry marks a builds export, which has no
    // TExportFormat.
    std::vector<const TExportFormat*> formats;
    bool builds = false;
    for (const QString& path : paths) {
        // The builds suffix is asked about first, so a path ending in it is never matched against
        // the ordinary formats.
        const TExportFormat* format = IsBuildsExport(path) ? nullptr : ExportFormatFor(path);
        builds = builds || IsBuildsExport(path);
        if (!format && !IsBuildsExport(path))
            throw TUsageError{QStringLiteral("'%1' has no known export extension (%2)").arg(path, KnownExtensions())};
        formats.push_back(format);
    }
    const TSweepOptions sweepOptions = SweepOptions(parser);
    const TMonteCarloSettings buildsOptions = BuildsOptions(parser);
    // Refused rather than ignored: --seed 7 with no builds export would otherwise seem to have had
    // an effect.
    for (const char* option : {"builds", "tolerance-mm", "tolerance-pf-percent", "seed", "distribution"})
        if (!builds && parser.isSet(QLatin1String(option)))
            throw TUsageError{QStringLiteral("--%1 needs an export PATH ending in %2")
                                  .arg(QLatin1String(option), QLatin1String(BuildsSuffix))};
    const std::size_t realisation = ChosenRealisation(parser);

    // The braces zero the record, so members the file does not fill start from a known value.
    TComblineData design{};
    try {
        const TDesignTexts texts = StoreDesignFileInputs(file, design);
        try {
            CalcFilter(design);
        } catch (const UnknownResponseTypeError& unknown) {
            // The text came from the file: say which file and member.
            throw EFileError((QuotedFileName(file) + QStringLiteral(", member \"ResponseType\": ")).toStdString() +
                             unknown.what());
        }
        // The default sweep is derived from the calculated design, so this has to follow
        // CalcFilter.
        TSweep sweep = sweepOptions.Applied(DefaultSweep(design));
        // Applied returns a new sweep, so the network choice must be set after it or be lost. The
        // builds below use the same Network, which is how --lossless and --realisation reach them
        // too.
        sweep.Network.Lossless = parser.isSet(QStringLiteral("lossless"));
        sweep.Network.Realisation = realisation;
        const TDesignBuild build(design, DesignFileHousing(file, texts, static_cast<double>(design.GPSpacing)));
        // Asked before the builds, so that a run of up to a million of them is not begun for
        // nothing.
        RequireBuildable(build, realisation);
        // The builds are run once, for their export and the cut list's tuning.
        std::optional<TBuildsRun> run;
        // Left empty without a builds export, which the loop below uses to tell whether a cut list
        // can carry tuning ranges.
        if (builds)
            run = RunBuilds(build, sweep.Network, buildsOptions);
        // Every export made before any is written, then all written
        // together: a fault in any leaves every target as it was.
        std::vector<TFileContents> exports;
        // A null format implies that builds was set, so *run holds a value in the first branch.
        // With a builds export and a cut list together, both draw on this one run; a cut list
        // alone takes the last branch and has no tuning ranges.
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const QString& path = paths[static_cast<qsizetype>(i)];
            const TExportFormat* format = formats[i];
            if (!format)
                exports.push_back({path, BuildsContents(*run)});
            else if (run && format->extension == std::string_view("csv"))
                exports.push_back({path, CutListWithTuningContents(build, realisation, *run)});
            else
                exports.push_back({path, format->contents(build, sweep, path)});
        }
        ReplaceFiles(exports);
    } catch (const TUsageError&) {
        // Applied can throw a usage error inside this block; without this clause the catch-all
        // below would report it with exit code 1 and no usage line.
        throw;
    } catch (...) {
        // Whatever else was thrown ends here as one message, so no fault of the design or its
        // exports leaves Run as an exception.
        err << BoxText(MessageOf(std::current_exception())) << '\n';
        return ExitFault;
    }
    return 0;
}

}  // namespace

// Decides whether to run without a window: true for any argument that starts with a dash, or for
// two or more files. A lone file, as when a design is opened from the desktop, and no arguments at
// all give false.
bool IsCommandLineRun(const QStringList& arguments)
{
    int files = 0;
    // Starts at 1, as the first entry is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-')))
            return true;
        ++files;
    }
    // Two files count as a command line although RunCommandLine then refuses them, so the user
    // gets a message rather than a window showing one of them.
    return files > 1;
}

// Help and version go to out and complaints to err, so redirected output stays free of error text.
int RunCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Comb-line band-pass filter design calculator"));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The design file (.combline)."));
    // The defaults quoted in the builds options are plain text and must be kept in step with
    // TMonteCarloSettings; the default number of points and the export types are taken from the
    // code.
    parser.addOptions({
        {QStringLiteral("export"), QStringLiteral("Writes the export PATH, by its extension: %1.")
                                       .arg(ExportFilters().join(QStringLiteral(", "))),
         QStringLiteral("PATH")},
        {QStringLiteral("from"), QStringLiteral("Touchstone sweep start."), QStringLiteral("MHZ")},
        {QStringLiteral("to"), QStringLiteral("Touchstone sweep end."), QStringLiteral("MHZ")},
        {QStringLiteral("points"), QStringLiteral("Touchstone sweep points (default %1).").arg(DefaultSweepPoints),
         QStringLiteral("N")},
        {QStringLiteral("lossless"),
         QStringLiteral("Touchstone and builds of the lossless network (default: the conductor loss of the unloaded Q).")},
        {QStringLiteral("builds"),
         QStringLiteral("Builds of the export PATH%1 (default 1000); a cut list written with it carries each "
                        "resonator's tuning range.")
             .arg(QLatin1String(BuildsSuffix)),
         QStringLiteral("N")},
        {QStringLiteral("tolerance-mm"), QStringLiteral("Builds: tolerance of widths, gaps and the ground-plane spacing (default 0.02)."),
         QStringLiteral("T")},
        {QStringLiteral("tolerance-pf-percent"), QStringLiteral("Builds: tolerance of the capacitors in per cent (default 2)."),
         QStringLiteral("P")},
        {QStringLiteral("seed"), QStringLiteral("Builds: the seed of the draws (default 1)."), QStringLiteral("S")},
        {QStringLiteral("distribution"),
         QStringLiteral("Builds: uniform within the tolerance, or normal with the tolerance as 3 sigma (default uniform)."),
         QStringLiteral("uniform|normal")},
        {QStringLiteral("realisation"),
         QStringLiteral("What every export is of: the network as designed, the printed bars, the field-solved bars "
                        "or the tapped bars (default designed)."),
         QStringLiteral("designed|printed|field|tapped")},
    });
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    try {
        // parse rather than process, which would print its own message and end the program instead
        // of returning an exit code.
        if (!parser.parse(arguments))
            throw TUsageError{parser.errorText()};
        // Help and version are answered before the file and --export are required, so each works
        // alone. An unknown option beside them is still refused, as parsing comes first.
        if (parser.isSet(help)) {
            out << parser.helpText();
            if (!parser.helpText().endsWith(QLatin1Char('\n')))
                out << '\n';
            return 0;
        }
        if (parser.isSet(version)) {
            out << "combline " << ProgramVersion() << '\n';
            return 0;
        }
        const QStringList files = parser.positionalArguments();
        // Exactly one file: each export PATH is written from the same design, and none could say
        // which of two it belonged to.
        if (files.size() != 1)
            throw TUsageError{files.isEmpty() ? QStringLiteral("no design file given")
                                              : QStringLiteral("more than one design file given")};
        if (!parser.isSet(QStringLiteral("export")))
            throw TUsageError{QStringLiteral("nothing to export: give --export PATH")};
        return Run(parser, files.constFirst(), err);
    } catch (const TUsageError& usage) {
        // Also receives the usage errors thrown by Run, so they look the same wherever they were
        // found.
        err << "combline: " << usage.reason << '\n' << UsageLine << '\n';
        return ExitUsage;
    }
}

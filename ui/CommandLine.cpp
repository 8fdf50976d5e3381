#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "Design.h"
#include "DesignFile.h"
#include "ErrorReport.h"
#include "Exports.h"

namespace {

constexpr int ExitFault = 1;
constexpr int ExitUsage = 2;
// A Touchstone file of more points than this is no sweep anyone plots.
constexpr int MaximumPoints = 1000000;

const char* const UsageLine =
    "Usage: combline --export PATH [--export PATH ...] [--from MHZ --to MHZ --points N] [--lossless] FILE";

// A usage error: its reason and the usage line.
struct TUsageError {
    QString reason;
};

std::ostream& operator<<(std::ostream& stream, const QString& text) { return stream << text.toStdString(); }

// The sweep options as given; what is not given comes from the design.
struct TSweepOptions {
    std::optional<double> from;
    std::optional<double> to;
    std::optional<int> points;

    TSweep Applied(const TSweep& fallback) const
    {
        const TSweep sweep = {from.value_or(fallback.First), to.value_or(fallback.Last),
                              points.value_or(fallback.Count)};
        if (sweep.Last < sweep.First)
            throw TUsageError{QStringLiteral("the sweep ends below its start (--from, --to)")};
        return sweep;
    }
};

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

TSweepOptions SweepOptions(const QCommandLineParser& parser)
{
    TSweepOptions options;
    options.from = Frequency(parser, QStringLiteral("from"));
    options.to = Frequency(parser, QStringLiteral("to"));
    if (parser.isSet(QStringLiteral("points"))) {
        bool ok = false;
        const int count = parser.value(QStringLiteral("points")).toInt(&ok);
        if (!ok || count < 1 || count > MaximumPoints)
            throw TUsageError{QStringLiteral("--points needs a whole number from 1 to %1, not '%2'")
                                  .arg(MaximumPoints)
                                  .arg(parser.value(QStringLiteral("points")))};
        options.points = count;
    }
    return options;
}

QString KnownExtensions()
{
    QStringList extensions;
    for (const TExportFormat& format : ExportFormats())
        extensions << QStringLiteral(".") + QLatin1String(format.extension);
    return extensions.join(QStringLiteral(", "));
}

// Every export is written into a temporary file beside its target first
// and renamed over it once all are written, so a fault in any of them
// leaves no file behind (the temporary ones are removed).
class TStagedExports {
public:
    void Write(const TExportFormat& format, const TComblineData& design, const TSweep& sweep, const QString& path)
    {
        const QFileInfo target(path);
        auto folder = std::make_unique<QTemporaryDir>(target.absolutePath() + QStringLiteral("/.combline-XXXXXX"));
        if (!folder->isValid())
            throw EFileError((QuotedFileName(path) + QStringLiteral(" cannot be written: ") + folder->errorString())
                                 .toStdString());
        const QString staged = folder->filePath(target.fileName());
        format.write(design, sweep, staged);
        staged_.push_back({std::move(folder), staged, target.absoluteFilePath()});
    }

    void Commit()
    {
        for (const TStaged& file : staged_) {
            // rename(2) replaces the old file in one step.
            if (std::rename(QFile::encodeName(file.staged).constData(), QFile::encodeName(file.target).constData()) != 0)
                throw EFileError((QuotedFileName(file.target) + QStringLiteral(" cannot be written: ") +
                                  QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
        }
    }

private:
    struct TStaged {
        std::unique_ptr<QTemporaryDir> folder;
        QString staged;
        QString target;
    };
    std::vector<TStaged> staged_;
};

int Run(const QCommandLineParser& parser, const QString& file, std::ostream& err)
{
    const QStringList paths = parser.values(QStringLiteral("export"));
    std::vector<const TExportFormat*> formats;
    for (const QString& path : paths) {
        const TExportFormat* format = ExportFormatFor(path);
        if (!format)
            throw TUsageError{QStringLiteral("'%1' has no known export extension (%2)").arg(path, KnownExtensions())};
        formats.push_back(format);
    }
    const TSweepOptions sweepOptions = SweepOptions(parser);

    TComblineData design{};
    try {
        StoreInputs(LoadDesignFile(file, '.'), '.', design);
        try {
            CalcFilter(design);
        } catch (const UnknownResponseTypeError& unknown) {
            // The text came from the file: say which file and member.
            throw EFileError((QuotedFileName(file) + QStringLiteral(", member \"ResponseType\": ")).toStdString() +
                             unknown.what());
        }
        TSweep sweep = sweepOptions.Applied(DefaultSweep(design));
        sweep.Network.Lossless = parser.isSet(QStringLiteral("lossless"));
        TStagedExports exports;
        for (std::size_t i = 0; i < formats.size(); ++i)
            exports.Write(*formats[i], design, sweep, paths[static_cast<qsizetype>(i)]);
        exports.Commit();
    } catch (const TUsageError&) {
        throw;
    } catch (...) {
        err << BoxText(MessageOf(std::current_exception())) << '\n';
        return ExitFault;
    }
    return 0;
}

}  // namespace

bool IsCommandLineRun(const QStringList& arguments)
{
    int files = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-')))
            return true;
        ++files;
    }
    return files > 1;
}

int RunCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Comb-line band-pass filter design calculator"));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The design file (.combline)."));
    parser.addOptions({
        {QStringLiteral("export"), QStringLiteral("Writes the export PATH, by its extension: %1.")
                                       .arg(ExportFilters().join(QStringLiteral(", "))),
         QStringLiteral("PATH")},
        {QStringLiteral("from"), QStringLiteral("Touchstone sweep start."), QStringLiteral("MHZ")},
        {QStringLiteral("to"), QStringLiteral("Touchstone sweep end."), QStringLiteral("MHZ")},
        {QStringLiteral("points"), QStringLiteral("Touchstone sweep points (default %1).").arg(DefaultSweepPoints),
         QStringLiteral("N")},
        {QStringLiteral("lossless"),
         QStringLiteral("Touchstone of the lossless network (default: the conductor loss of the unloaded Q).")},
    });
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    try {
        if (!parser.parse(arguments))
            throw TUsageError{parser.errorText()};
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
        if (files.size() != 1)
            throw TUsageError{files.isEmpty() ? QStringLiteral("no design file given")
                                              : QStringLiteral("more than one design file given")};
        if (!parser.isSet(QStringLiteral("export")))
            throw TUsageError{QStringLiteral("nothing to export: give --export PATH")};
        return Run(parser, files.constFirst(), err);
    } catch (const TUsageError& usage) {
        err << "combline: " << usage.reason << '\n' << UsageLine << '\n';
        return ExitUsage;
    }
}

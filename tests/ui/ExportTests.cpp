// The exports and the command line without a window: the Touchstone
// writer over a callable, the Touchstone file of real designs read back
// and checked against the simulation and the physics of a lossless,
// mirror-symmetric two-port, the cut list read back with an RFC 4180
// parser (the printed bars and the field-solved ones beside them), and
// RunCommandLine's exit codes, messages and files -- also the
// real executable with no display at all. CTest runs this under
// LC_ALL=de_DE.UTF-8, so a number written through the user's locale would
// show a comma.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <iterator>
#include <limits>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "BarTable.h"
#include "Bars.h"
#include "CommandLine.h"
#include "CutList.h"
#include "Design.h"
#include "DesignFile.h"
#include "Exports.h"
#include "FileSystemFaults.h"
#include "NumberText.h"
#include "Response.h"
#include "Touchstone.h"

namespace {

// A five-resonator equal-ripple design; its prototype is symmetric
// (g_k = g_n+1-k for odd n), so its line array is mirror-symmetric.
const TDesignTexts Symmetric = {"5", "Tchebyscheff", "0.1", "1000", "100", "45", "10", "1", "Copper"};
// A six-resonator maximally flat one.
const TDesignTexts Even = {"6", "Maximally Flat", "0", "2400", "120", "40", "12.7", "2.1", "Brass"};
// One resonator 4 % wide at 100 MHz, 72.5 degrees long: its end gaps fall
// under 1 % of b and a bar under 2 % of b, past the practical limits.
const TDesignTexts NarrowBar = {"1", "Maximally Flat", "0.1", "100", "4", "72.5", "12.7", "1", "Copper"};
// Twelve maximally flat resonators, 16 % wide at 1000 MHz, b 10 mm: the
// network asks the terminating lines for a negative self capacitance
// (C_0 / eps = -0.46), which no bar has, while the tapped bars build.
const TDesignTexts NoBars = {"12", "Maximally Flat", "0", "1000", "160", "45", "10", "1", "Copper"};
// Five resonators 20 % wide at 1000 MHz, 60 degrees long: the network asks
// resonator 1 for a negative self capacitance, so no coupled-line bars
// give it, while the tapped bars (no input and output lines) build.
const TDesignTexts WideSixty = {"5", "Tchebyscheff", "0.1", "1000", "200", "60", "12.7", "1", "Copper"};
// One resonator: no tapped realisation, both ports would tap the one bar.
const TDesignTexts Single = {"1", "Maximally Flat", "0", "1000", "100", "45", "10", "1", "Copper"};

TComblineData Ran(const TDesignTexts& texts)
{
    TComblineData design{};
    StoreInputs(texts, '.', design);
    CalcFilter(design);
    return design;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

double Parsed(const std::string& text)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        qWarning("not a number: %s", text.c_str());
    return value;
}

// One data line of a Touchstone file: f and the four S-parameters.
struct TTouchstoneLine {
    double f;
    TSParameters s;
};

struct TTouchstone {
    std::vector<std::string> comments;
    std::vector<std::string> options;
    std::vector<TTouchstoneLine> lines;
};

TTouchstone ReadTouchstone(const std::string& text)
{
    TTouchstone file;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("!", 0) == 0) {
            file.comments.push_back(line);
            continue;
        }
        if (line.rfind("#", 0) == 0) {
            file.options.push_back(line);
            continue;
        }
        std::istringstream fields(line);
        std::vector<double> numbers;
        std::string field;
        while (fields >> field)
            numbers.push_back(Parsed(field));
        if (numbers.size() != 9) {
            qWarning("a data line of %zu fields: %s", numbers.size(), line.c_str());
            continue;
        }
        file.lines.push_back({numbers[0],
                              {{numbers[1], numbers[2]}, {numbers[3], numbers[4]}, {numbers[5], numbers[6]},
                               {numbers[7], numbers[8]}}});
    }
    return file;
}

// RFC 4180: fields separated by commas, records by CRLF; a field in
// double quotes may hold commas, CRLF and doubled quotes.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, bool* wellFormed)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    *wellFormed = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else if (c == '\n' || c == '\r' || c == '"') {
            *wellFormed = false;  // a bare line end or a stray quote
        } else {
            field += c;
        }
    }
    if (quoted || !field.empty() || !record.empty())
        *wellFormed = false;  // the last record must end with CRLF
    return records;
}

using TRecords = std::vector<std::vector<std::string>>;

// The records of a section's quantity.
TRecords All(const TRecords& records, const std::string& section, const std::string& name)
{
    TRecords found;
    for (const auto& record : records)
        if (record.size() > 1 && record[0] == section && record[1] == name)
            found.push_back(record);
    return found;
}

// The first record of a section's quantity, or one of "<missing>" cells.
std::vector<std::string> Find(const TRecords& records, const std::string& section, const std::string& name)
{
    const TRecords found = All(records, section, name);
    return found.empty() ? std::vector<std::string>(std::size(CutListColumns), "<missing>") : found.front();
}

// The column of a header name, or the header's width.
std::size_t Column(const char* name)
{
    const auto found = std::find_if(std::begin(CutListColumns), std::end(CutListColumns),
                                    [name](const char* column) { return std::string(column) == name; });
    return std::size_t(found - std::begin(CutListColumns));
}

// Line k's name as the cut list gives it.
std::string LineCalled(int k, int n)
{
    return k == 0 ? "Input line" : k == n + 1 ? "Output line" : "Resonator " + std::to_string(k);
}

// Every cell from the width column on is empty or a whole number text
// with a full stop: std::from_chars knows no locale, so a comma stops it.
bool NumberCellsAreNumbers(const TRecords& records)
{
    bool numbers = true;
    for (std::size_t r = 1; r < records.size(); ++r)
        for (std::size_t i = Column("width_mm"); i < records[r].size(); ++i)
            if (!records[r][i].empty() && std::isnan(Parsed(records[r][i])))
                numbers = false;
    return numbers;
}

// An XML document whose root element is <svg>.
[[maybe_unused]] bool IsSvgDocument(const QByteArray& contents)
{
    QXmlStreamReader xml(contents);
    bool svgRoot = false;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && !svgRoot)
            svgRoot = xml.name() == QLatin1String("svg");
    return svgRoot && !xml.hasError();
}

// A whole PDF file: its header, and its end-of-file marker last.
[[maybe_unused]] bool IsPdfDocument(const QByteArray& contents)
{
    return contents.startsWith("%PDF-") && contents.trimmed().endsWith("%%EOF");
}

std::string Text(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

// A run of the command line: exit code and what it printed.
struct TRun {
    int code;
    std::string out;
    std::string err;
};

TRun Run(const QStringList& arguments)
{
    std::ostringstream out, err;
    const int code = RunCommandLine(QStringList{"combline"} + arguments, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

Q_DECLARE_METATYPE(TDesignTexts)

class TExportTests : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString design;  // a usable design file: Symmetric

    QString path(const QString& name) const { return folder.filePath(name); }
    // The files in the folder besides the design files.
    QStringList outputs() const
    {
        QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        files.removeIf([](const QString& name) { return name.endsWith(".combline"); });
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        design = path("symmetric.combline");
        SaveDesignFile(design, Symmetric, '.');
        // Qt has set the C library's locale from LC_ALL: printf now writes a comma.
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 1.5);
        QCOMPARE(printed, "1,5");
    }

    void cleanup()
    {
        for (const QString& name : outputs())
            QFile::remove(path(name));
    }

    // --- the Touchstone writer over a callable -----------------------------

    // The option line, the comments, one line per frequency with the four
    // parameters in the two-port order, every number read back exactly.
    void touchstoneWriterLayout()
    {
        const auto network = [](double f) {
            return TSParameters{{0.1, -0.2}, {1.0 / 3, f * 1e-3}, {-2e-300, 5e-324}, {-1.0, 0.0}};
        };
        const std::string text = TouchstoneText({"first", "tab\there\nnewline"}, {0.0, 1234.5678901234567, 1e4}, network);
        const TTouchstone read = ReadTouchstone(text);
        QCOMPARE(read.comments, (std::vector<std::string>{"! first", "! tab here newline"}));
        QCOMPARE(read.options, std::vector<std::string>{"# MHz S RI R 50"});
        QCOMPARE(read.lines.size(), std::size_t(3));
        const double frequencies[] = {0.0, 1234.5678901234567, 1e4};
        for (std::size_t i = 0; i < 3; ++i) {
            const TTouchstoneLine& line = read.lines[i];
            QCOMPARE(line.f, frequencies[i]);
            const TSParameters expected = network(frequencies[i]);
            // 17 significant digits identify every double: exactly equal.
            QVERIFY(line.s.S11 == expected.S11);
            QVERIFY(line.s.S21 == expected.S21);
            QVERIFY(line.s.S12 == expected.S12);
            QVERIFY(line.s.S22 == expected.S22);
        }
        QVERIFY(text.find(',') == std::string::npos);
        QVERIFY(text.find("3.3333333333333331e-01") != std::string::npos);  // 1/3 to 17 digits
        // The option line comes before the first data line.
        QVERIFY(text.find("# MHz S RI R 50\n") < text.find("0.0000000000000000e+00"));
    }

    void touchstoneWriterRefusesNonFiniteValues_data()
    {
        QTest::addColumn<int>("which");  // 0..7: S11 re, im, S21 re, ... ; 8: the frequency
        for (int which : {0, 3, 5, 7, 8})
            QTest::newRow(qPrintable(QString::number(which))) << which;
    }
    void touchstoneWriterRefusesNonFiniteValues()
    {
        QFETCH(int, which);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const auto network = [which, nan, inf](double) {
            double v[8] = {0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0};
            if (which < 8)
                v[which] = which % 2 ? inf : nan;
            return TSParameters{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
        };
        const std::vector<double> frequencies = {1.0, which == 8 ? nan : 2.0};
        try {
            TouchstoneText({}, frequencies, network);
            QFAIL("written");
        } catch (const ENonFiniteResponse& refused) {
            QCOMPARE(refused.what(), which == 8 ? "A frequency of the sweep is not a finite number"
                                                : "The simulated network has no finite S-parameters at 1 MHz");
        }
    }

    // --- Touchstone files of real designs ---------------------------------

    // Each line is the simulation at its frequency; the lossless network
    // keeps |S11|^2 + |S21|^2 = 1 from either port, the network with the
    // conductor loss of the unloaded Q (the response window's, and the
    // file's, default) stays below 1; the mirror-symmetric design has
    // S12 = S21 and S22 = S11 although each comes from its own solve. A
    // record made lopsided (the first resonator's self capacitance 10 % up)
    // shows that S22 is really solved for: it differs from S11, while
    // reciprocity still gives S12 = S21.
    void touchstoneOfADesignIsItsSimulation_data()
    {
        QTest::addColumn<TDesignTexts>("texts");
        QTest::addColumn<bool>("symmetric");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("n = 5 equal ripple") << Symmetric << true << true;
        QTest::newRow("n = 6 maximally flat") << Even << true << true;
        QTest::newRow("n = 5 made lopsided") << Symmetric << false << true;
        QTest::newRow("n = 5 equal ripple with loss") << Symmetric << true << false;
    }
    void touchstoneOfADesignIsItsSimulation()
    {
        QFETCH(TDesignTexts, texts);
        QFETCH(bool, symmetric);
        QFETCH(bool, lossless);
        TComblineData ran = Ran(texts);
        if (!symmetric)
            ran.SelfCap[1] *= 1.1L;
        TSweep sweep = DefaultSweep(ran);
        QCOMPARE(sweep.Network.Lossless, false);
        sweep.Network.Lossless = lossless;
        const TTouchstone read = ReadTouchstone(TouchstoneOf(TDesignBuild(ran), sweep));
        QCOMPARE(read.lines.size(), std::size_t(1001));
        // The response window's range, f0 +- 1.5 x the bandwidth, ends included.
        const double f0 = static_cast<double>(ran.CentreFreq), bw = static_cast<double>(ran.Bandwidth);
        QCOMPARE(read.lines.front().f, f0 - 1.5 * bw);
        QCOMPARE(read.lines.back().f, f0 + 1.5 * bw);

        const TResponseNetwork network(lossless ? DesignedArray(ran) : WithUnloadedQ(DesignedArray(ran), ran));
        double worstPower = 0, worstMirror = 0, worstReciprocity = 0, largestAsymmetry = 0, mostPower = 0;
        for (const TTouchstoneLine& line : read.lines) {
            const TSParameters s = network.At(line.f);
            QVERIFY(line.s.S11 == s.S11);  // 17 digits: the very doubles
            QVERIFY(line.s.S21 == s.S21);
            QVERIFY(line.s.S12 == s.S12);
            QVERIFY(line.s.S22 == s.S22);
            for (double power : {std::norm(line.s.S11) + std::norm(line.s.S21),
                                 std::norm(line.s.S22) + std::norm(line.s.S12)}) {
                worstPower = std::max(worstPower, std::fabs(power - 1));
                mostPower = std::max(mostPower, power);
            }
            worstMirror = std::max({worstMirror, std::abs(line.s.S12 - line.s.S21), std::abs(line.s.S22 - line.s.S11)});
            worstReciprocity = std::max(worstReciprocity, std::abs(line.s.S12 - line.s.S21));
            largestAsymmetry = std::max(largestAsymmetry, std::abs(line.s.S22 - line.s.S11));
        }
        // Power conservation of a lossless two-port holds to the rounding
        // of the nodal solve: a partially pivoted LU of an 8 x 8 matrix
        // whose entries are O(1..100) loses well under 1e4 ulps (2e-12).
        // With loss the network is passive: it returns less than it takes.
        if (lossless)
            QVERIFY2(worstPower < 1e-12, qPrintable(QString::number(worstPower)));
        else
            QVERIFY2(mostPower < 1, qPrintable(QString::number(mostPower, 'g', 17)));
        // The mirrored solve differs from the direct one only in rounding,
        // of the same order.
        if (symmetric)
            QVERIFY2(worstMirror < 1e-12, qPrintable(QString::number(worstMirror)));
        QVERIFY2(worstReciprocity < 1e-12, qPrintable(QString::number(worstReciprocity)));
        // A 10 % detuned end resonator moves the reflection by far more
        // than rounding: near the band edges |S11| changes by tenths.
        if (!symmetric)
            QVERIFY2(largestAsymmetry > 1e-2, qPrintable(QString::number(largestAsymmetry)));
    }

    void touchstoneCommentsNameTheInputsAndTheVersion()
    {
        const TTouchstone read = ReadTouchstone(TouchstoneOf(TDesignBuild(Ran(Symmetric)), DefaultSweep(Ran(Symmetric))));
        std::string comments;
        for (const std::string& line : read.comments)
            comments += line + "\n";
        QVERIFY2(comments.find("combline " COMBLINE_TEST_VERSION) != std::string::npos, comments.c_str());
        for (const char* input : {"NumElements = 5.00", "ResponseType = Tchebyscheff", "Ripple = 0.10 dB",
                                  "CentreFreq = 1000.00 MHz", "Bandwidth = 100.00 MHz", "LineLength = 45.00 degrees",
                                  "GPSpacing = 10.00 mm", "Dielectric = 1.00", "Material = Copper"})
            QVERIFY2(comments.find(std::string("! ") + input + "\n") != std::string::npos, input);
    }

    // A design with an impossible input and printed bars that cannot be
    // cut: both exports carry the results window's warnings word for word,
    // one comment line or one row each; a design without them carries none.
    void exportsCarryTheResultsWindowsWarnings()
    {
        TDesignTexts thin = Symmetric;
        thin.Dielectric = "0.5";
        const TComblineData warned = Ran(thin);
        const std::vector<std::string> warnings = DesignWarnings(warned);
        QVERIFY(!warnings.empty());
        QCOMPARE(warnings.front(),
                 std::string("The dielectric constant 0.5 is below 1, the vacuum's: no insulator has a lower one."));

        const TTouchstone read = ReadTouchstone(TouchstoneOf(TDesignBuild(warned), DefaultSweep(warned)));
        std::vector<std::string> commented;
        for (const std::string& line : read.comments)
            if (line.rfind("! Warning: ", 0) == 0)
                commented.push_back(line.substr(std::strlen("! Warning: ")));
        QCOMPARE(commented, warnings);

        bool wellFormed = false;
        const TRecords rows = All(ReadCsv(CutListText(TDesignBuild(warned)), &wellFormed), "warning", "Warning");
        QVERIFY(wellFormed);
        std::vector<std::string> listed;
        for (const auto& row : rows)
            listed.push_back(row[Column("value")]);
        QCOMPARE(listed, warnings);

        const TComblineData plain = Ran(Symmetric);
        QVERIFY(DesignWarnings(plain).empty());
        QVERIFY(All(ReadCsv(CutListText(TDesignBuild(plain)), &wellFormed), "warning", "Warning").empty());
        for (const std::string& line : ReadTouchstone(TouchstoneOf(TDesignBuild(plain), DefaultSweep(plain))).comments)
            QVERIFY2(line.find("Warning") == std::string::npos, line.c_str());
    }

    // --- the cut list -----------------------------------------------------

    void csvFieldsAreQuotedWhereNeeded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Copper" << "Copper";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comma") << "a,b" << "\"a,b\"";
        QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("line end") << "a\r\nb" << "\"a\r\nb\"";
    }
    void csvFieldsAreQuotedWhereNeeded()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(QString::fromStdString(CsvField(text.toStdString())), field);
    }

    // Read back: one header, every record as wide, the values the results
    // window shows with a full stop, empty cells where the design defines
    // nothing, the left edges adding up widths and gaps.
    void cutListReadsBack()
    {
        TComblineData ran = Ran(Symmetric);
        ran.Material = "Cop,per \"A\"";  // a name that needs quoting reads back whole
        bool wellFormed = false;
        const auto records = ReadCsv(CutListText(TDesignBuild(ran)), &wellFormed);
        QVERIFY(wellFormed);
        const std::vector<std::string> header(std::begin(CutListColumns), std::end(CutListColumns));
        QCOMPARE(records.front(), header);
        QCOMPARE(header.at(4), std::string("width_mm"));
        for (const auto& record : records)
            QCOMPARE(record.size(), header.size());

        const auto find = [&records](const std::string& section, const std::string& name) {
            return Find(records, section, name);
        };
        const auto number = [](long double value) { return FormatReal(value, '.'); };
        QCOMPARE(find("input", "Material")[2], std::string("Cop,per \"A\""));
        QCOMPARE(find("input", "CentreFreq")[2], std::string("1000.00"));
        QCOMPARE(find("input", "CentreFreq")[3], std::string("MHz"));
        QCOMPARE(find("band", "LowerFreq")[2], number(ran.LowerFreq));
        QCOMPARE(find("band", "UpperFreq")[2], number(ran.UpperFreq));
        for (int k = 0; k <= 6; ++k)
            QCOMPARE(find("prototype", "G" + std::to_string(k))[2], number(ran.G[k]));
        QCOMPARE(find("loss", "UnloadedQ")[2], number(ran.UnloadedQ));
        QCOMPARE(find("loss", "InsertionLoss")[2], number(ran.InsertionLoss));

        // The input and output lines' widths are not computed: empty.
        const auto input = find("line", "Input line");
        const auto output = find("line", "Output line");
        QCOMPARE(input[4], std::string());
        QCOMPARE(input[5], number(ran.Spacing[0]));
        QCOMPARE(input[7], std::string());
        QCOMPARE(output[4], std::string());
        QCOMPARE(output[5], std::string());
        // Left edges from the input line's inner edge: gap 0, then width and
        // gap after gap, summed in extended precision.
        long double left = ran.Spacing[0];
        for (int k = 1; k <= 5; ++k) {
            const auto line = find("line", "Resonator " + std::to_string(k));
            QCOMPARE(line[4], number(ran.Width[k]));
            QCOMPARE(line[5], number(ran.Spacing[k]));
            QCOMPARE(line[6], number(left));
            QCOMPARE(line[7], number(ran.EndCap));
            left = left + ran.Width[k] + ran.Spacing[k];
        }
        QCOMPARE(output[6], number(left));
        // Nothing of the locale's comma in a number; the texts (the
        // material, the notes on the bars) are words.
        for (const auto& record : records)
            for (std::size_t i = 2; i < record.size(); ++i)
                if (record[1] != "Material" && record[0] != "bars")
                    QVERIFY2(record[i].find(',') == std::string::npos, record[i].c_str());
        QVERIFY(NumberCellsAreNumbers(records));
    }

    // Beside the printed bars, the field-solved ones of every line: the
    // widths and gaps SynthesiseBars gives, to the digits written; left
    // edges that add up those widths and gaps from the input line's outer
    // edge; the exact loading capacitance; the total width; one "Limit"
    // row per gap under 1 % or width under 2 % of b. All with full stops
    // under the de_DE locale this test runs in.
    void cutListCarriesTheFieldSolvedBars_data()
    {
        QTest::addColumn<TDesignTexts>("texts");
        QTest::addColumn<bool>("narrowBar");  // a bar under 2 % of b, as well as any narrow gaps
        QTest::newRow("n = 5 equal ripple") << Symmetric << false;
        QTest::newRow("n = 6 maximally flat, dielectric") << Even << false;
        QTest::newRow("n = 1 with a narrow bar") << NarrowBar << true;
    }
    void cutListCarriesTheFieldSolvedBars()
    {
        QFETCH(TDesignTexts, texts);
        QFETCH(bool, narrowBar);
        const TComblineData ran = Ran(texts);
        const int n = ran.NumElements;
        const TBarSection bars = SynthesiseBars(ran);
        bool wellFormed = false;
        const TRecords records = ReadCsv(CutListText(TDesignBuild(ran)), &wellFormed);
        QVERIFY(wellFormed);
        for (const auto& record : records)
            QCOMPARE(record.size(), std::size(CutListColumns));
        QVERIFY(NumberCellsAreNumbers(records));

        const std::size_t width = Column("field_solved_width_mm"), gap = Column("field_solved_gap_to_next_mm"),
                          edge = Column("field_solved_left_edge_mm"), capacitance = Column("loading_capacitance_pF");
        QVERIFY(capacitance < std::size(CutListColumns));
        // A two-decimal text is within half its last place of the value;
        // 1e-9 mm more covers the rounding of a sum of a few doubles.
        const double rounding = 0.005 + 1e-9;
        const std::string loading = FormatRealDecimals(LoadingCapacitance(ran), 3, '.');
        QCOMPARE(loading.substr(loading.find('.') + 1).size(), std::size_t(3));
        long double left = 0;
        for (int k = 0; k <= n + 1; ++k) {
            const std::size_t i = std::size_t(k);
            const auto line = Find(records, "line", LineCalled(k, n));
            QCOMPARE(line[width], FormatReal(bars.Width[i], '.'));
            QVERIFY2(std::fabs(Parsed(line[width]) - bars.Width[i]) <= rounding, line[width].c_str());
            if (k <= n) {
                QCOMPARE(line[gap], FormatReal(bars.Gap[i], '.'));
                QVERIFY2(std::fabs(Parsed(line[gap]) - bars.Gap[i]) <= rounding, line[gap].c_str());
            } else {
                QCOMPARE(line[gap], std::string());  // nothing follows the output line
            }
            QVERIFY2(std::fabs(Parsed(line[edge]) - static_cast<double>(left)) <= rounding, line[edge].c_str());
            QCOMPARE(line[capacitance], k >= 1 && k <= n ? loading : std::string());
            left += bars.Width[i];
            if (k <= n)
                left += bars.Gap[i];
        }
        const auto total = Find(records, "bars", "TotalWidth");
        QVERIFY2(std::fabs(Parsed(total[2]) - static_cast<double>(left)) <= rounding, total[2].c_str());
        QCOMPARE(total[3], std::string("mm"));

        int crossed = 0, narrowWidths = 0;
        for (const double g : bars.Gap)
            crossed += g < 0.01 * bars.GPSpacing;
        for (const double w : bars.Width)
            narrowWidths += w < 0.02 * bars.GPSpacing;
        crossed += narrowWidths;
        QCOMPARE(narrowWidths > 0, narrowBar);
        const TRecords limits = All(records, "bars", "Limit");
        QCOMPARE(int(limits.size()), crossed);
        for (const auto& limit : limits)
            QVERIFY2(limit[2].find(" would be ") != std::string::npos && limit[2].find(" of b: ") != std::string::npos,
                     limit[2].c_str());
        QVERIFY(All(records, "bars", "Not buildable").empty());

        // The bars in their housing: each resonator's capacitor to fit below
        // its resonating capacitance by its tip's fringe (about (b / pi) ln 2
        // of a line whose C / eps is 4 to 7 here: 0.05 to 0.3 pF at b 10 to
        // 12.7 mm, eps_r up to 2.1); the pins on the input and output lines a
        // radius below their open ends; the housing's inner size the bars'
        // length and b, their total width and 2b on each side.
        const double b = static_cast<double>(ran.GPSpacing);
        const double er = static_cast<double>(ran.Dielectric);
        const double lengthMm = Parsed(Find(records, "band", "LineLengthMm")[2]);
        for (int k = 0; k <= n + 1; ++k) {
            const auto line = Find(records, "line", LineCalled(k, n));
            const bool resonator = k >= 1 && k <= n;
            const double whole = Parsed(line[Column("resonating_capacitance_pF")]);
            const double fringe = whole - Parsed(line[Column("capacitor_to_fit_pF")]);
            if (resonator) {
                QCOMPARE(line[Column("resonating_capacitance_pF")], loading);
                QVERIFY2(fringe > 0.05 * er && fringe < 0.3 * er, line[Column("capacitor_to_fit_pF")].c_str());
                QCOMPARE(line[Column("tap_height_mm")], std::string());
            } else {
                // The pin's susceptance taken up: Y_A x / (1 + x^2) / omega0,
                // x = omega0 L Y_A, which is L Y_A^2 / (1 + x^2). The pin at an
                // open end, b + r from the end wall, is L_h / 2 + L_b / 4
                // (Feed.h): L_h / 2 = 0.72 nH in a 10 mm housing and 1.04 nH in
                // a 12.7 mm one; L_b / 4 at most (mu0 b / 8 pi) ln(2 (b + r) / r),
                // 1.76 and 2.37 nH, less where the short-circuit wall stands
                // near (a 45 degree bar at 2 GHz: 1.64 nH). So L is 2.3 to 3.4
                // nH, 0.9 to 1.37 pF at low frequency and no less than 0.6 pF
                // at 2.4 GHz (x = 0.7): within 0.5 to 1.45 pF.
                QVERIFY2(whole > 0.5 && whole < 1.45, line[Column("resonating_capacitance_pF")].c_str());
                QVERIFY2(fringe > 0.05 * er && fringe < 0.4 * er, line[Column("capacitor_to_fit_pF")].c_str());
                QVERIFY(std::fabs(Parsed(line[Column("tap_height_mm")]) - (lengthMm - 1.27 / 2)) <= rounding);
                QCOMPARE(line[Column("feed_pin_diameter_mm")], std::string("1.27"));
            }
        }
        const auto value = [&](const char* section, const char* name) { return Parsed(Find(records, section, name)[2]); };
        const auto near = [&](double actual, double expected) { return std::fabs(actual - expected) <= rounding; };
        QVERIFY(near(value("housing", "InnerLength"), lengthMm + b));
        QVERIFY(near(value("housing", "InnerWidth"), static_cast<double>(left) + 4 * b));
        QVERIFY(near(value("housing", "InnerHeight"), b));
        QVERIFY(near(value("housing", "EndClearance"), b));
        QVERIFY(near(value("housing", "SideClearance"), 2 * b));
        QVERIFY(near(value("housing", "BarLength"), lengthMm));
        QVERIFY(near(value("feed", "PortIn"), lengthMm - 1.27 / 2));
        QVERIFY(near(value("feed", "PortOut"), lengthMm - 1.27 / 2));
        QCOMPARE(value("feed", "PinDiameter"), 1.27);
    }

    // A design the run completes but no bars can give: its cut list is
    // still written, by the command line too, with the printed bars, every
    // field-solved cell empty and one row that says why in the Bars
    // window's words.
    void cutListOfADesignWithoutBarsSaysWhy()
    {
        const TComblineData ran = Ran(NoBars);
        const int n = ran.NumElements;
        std::string refusal;
        try {
            SynthesiseBars(ran);
            QFAIL("bars were synthesised");
        } catch (const DesignError& error) {
            refusal = BarsRefusal(error, n, '.', CoupledBarsInstead(TDesignBuild(ran)));
        }
        bool wellFormed = false;
        const std::string text = CutListText(TDesignBuild(ran));
        const TRecords records = ReadCsv(text, &wellFormed);
        QVERIFY(wellFormed);
        for (int k = 0; k <= n + 1; ++k) {
            const auto line = Find(records, "line", LineCalled(k, n));
            QCOMPARE(line.size(), std::size(CutListColumns));
            for (std::size_t i = Column("field_solved_width_mm"); i < line.size(); ++i)
                QCOMPARE(line[i], std::string());
            if (k >= 1 && k <= n)
                QCOMPARE(line[Column("width_mm")], FormatReal(ran.Width[k], '.'));
        }
        const TRecords why = All(records, "bars", "Not buildable");
        QCOMPARE(why.size(), std::size_t(1));
        QCOMPARE(why.front()[2], refusal);
        QVERIFY2(why.front()[2].find("These bars cannot be built: Line 0 asks for a self capacitance of -0.46") == 0,
                 why.front()[2].c_str());
        // With what builds the design instead, where to find it.
        QVERIFY2(why.front()[2].find("choose \"tapped\" for the input and output") != std::string::npos,
                 why.front()[2].c_str());
        QCOMPARE(All(records, "bars", "TotalWidth").size(), std::size_t(0));
        QCOMPARE(All(records, "bars", "Limit").size(), std::size_t(0));
        QVERIFY(NumberCellsAreNumbers(records));

        SaveDesignFile(path("nobars.combline"), NoBars, '.');
        const TRun run = Run({"--export", path("nobars.csv"), path("nobars.combline")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, std::string());
        QCOMPARE(Text(Contents(path("nobars.csv"))), text);
    }

    // --- the command line -------------------------------------------------

    void isCommandLineRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("windowless");
        QTest::newRow("nothing") << QStringList{"combline"} << false;
        QTest::newRow("one file") << QStringList{"combline", "a.combline"} << false;
        QTest::newRow("two files") << QStringList{"combline", "a", "b"} << true;
        QTest::newRow("export") << QStringList{"combline", "--export", "x.s2p", "a"} << true;
        QTest::newRow("help") << QStringList{"combline", "--help"} << true;
        QTest::newRow("short option") << QStringList{"combline", "-v"} << true;
    }
    void isCommandLineRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, windowless);
        QCOMPARE(IsCommandLineRun(arguments), windowless);
    }

    // Exit code 0: every export written, nothing printed; the files are
    // those the results window writes for the same design.
    void exportsAreWritten()
    {
        const TRun run =
            Run({"--export", path("f.s2p"), "--export", path("f.csv"), "--export", path("f.py"), design});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, std::string());
        QCOMPARE(run.out, std::string());
        const TComblineData ran = Ran(Symmetric);
        QCOMPARE(Text(Contents(path("f.s2p"))), TouchstoneOf(TDesignBuild(ran), DefaultSweep(ran)));
        QCOMPARE(Text(Contents(path("f.csv"))), CutListText(TDesignBuild(ran)));
        QVERIFY(Text(Contents(path("f.csv"))).find(",field_solved_width_mm,") != std::string::npos);
        // The network as designed is built as the field-solved coupled lines.
        QCOMPARE(Text(Contents(path("f.py"))), OpenEmsScriptOf(TDesignBuild(ran), TBoxRealisation::CoupledLines));
        QCOMPARE(outputs(), (QStringList{"f.csv", "f.py", "f.s2p"}));  // no temporary left behind
    }

    void sweepOptionsSetTheTouchstoneFrequencies()
    {
        const TRun run = Run({"--from", "900", "--to", "1100.5", "--points", "5", "--export", path("s.s2p"), design});
        QCOMPARE(run.code, 0);
        const TTouchstone read = ReadTouchstone(Text(Contents(path("s.s2p"))));
        QCOMPARE(read.lines.size(), std::size_t(5));
        const double expected[] = {900, 950.125, 1000.25, 1050.375, 1100.5};  // exact binary fractions
        for (int i = 0; i < 5; ++i)
            QCOMPARE(read.lines[i].f, expected[i]);
        // A single point lies at --from.
        QCOMPARE(Run({"--from", "1000", "--to", "1000", "--points", "1", "--export", path("one.s2p"), design}).code, 0);
        QCOMPARE(ReadTouchstone(Text(Contents(path("one.s2p")))).lines.size(), std::size_t(1));
    }

    // The file is of the network the response window opens on, with the
    // conductor loss of the unloaded Q, unless --lossless; its last comment
    // says which.
    void losslessOptionWritesTheLosslessNetwork()
    {
        const TComblineData ran = Ran(Symmetric);
        QCOMPARE(Run({"--export", path("lossy.s2p"), design}).code, 0);
        QCOMPARE(Run({"--lossless", "--export", path("lossless.s2p"), design}).code, 0);
        const TTouchstone lossy = ReadTouchstone(Text(Contents(path("lossy.s2p"))));
        const TTouchstone lossless = ReadTouchstone(Text(Contents(path("lossless.s2p"))));
        QCOMPARE(lossy.comments.back(), "! As designed; Conductor loss of the unloaded Q " +
                                            FormatReal(ran.UnloadedQ, '.') + "; ports of 50 ohms");
        QCOMPARE(lossless.comments.back(), std::string("! As designed; Lossless; ports of 50 ohms"));
        // At f0 the lossless network passes all, the lossy one loses.
        const auto atCentre = [](const TTouchstone& file) {
            return std::norm(file.lines[file.lines.size() / 2].s.S21);
        };
        QCOMPARE(lossless.lines[lossless.lines.size() / 2].f, 1000.0);
        QVERIFY(atCentre(lossy) < atCentre(lossless));
    }

    // --- the builds export -------------------------------------------------

    // One row per build: its number, every drawn dimension within its
    // tolerance of the nominal the header names (the widths and gaps
    // within --tolerance-mm, the capacitors within --tolerance-pf-percent,
    // the line length within its default 0.05 mm), the centre the midpoint
    // of the edges, pass or fail; a last row with the yield. Beside it the
    // cut list, told apart by the name.
    void buildsExportWritesOneRowPerBuild()
    {
        const TRun run = Run({"--builds", "6", "--tolerance-mm", "0.01", "--tolerance-pf-percent", "1", "--seed", "3",
                              "--export", path("f-builds.csv"), "--export", path("f.csv"), design});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, std::string());
        // The cut list beside it carries the tuning range of each resonator,
        // and is otherwise the cut list.
        bool wellFormed = false;
        const std::string cutList = Text(Contents(path("f.csv")));
        std::string withoutTuning;
        std::istringstream lines(cutList);
        std::vector<std::string> tuning;
        for (std::string line; std::getline(lines, line);)
            (line.rfind("tuning,", 0) == 0 ? tuning.push_back(line) : void(withoutTuning += line + "\n"));
        QCOMPARE(withoutTuning, CutListText(TDesignBuild(Ran(Symmetric))));
        QCOMPARE(tuning.size(), std::size_t(5 + 1));
        const TRecords tuningRows = ReadCsv(cutList, &wellFormed);
        QVERIFY(wellFormed);
        int k = 0;
        std::string basis;
        for (const std::vector<std::string>& row : tuningRows) {
            if (row[0] == "tuning" && row[1] == "Basis")
                basis = row[2];
            if (row[0] != "tuning" || row[1] == "Basis")
                continue;
            QCOMPARE(row[1], "C" + std::to_string(++k));
            QVERIFY(Parsed(row[2]) >= 0 && Parsed(row[2]) < 0.5);
            QCOMPARE(row[3], std::string("pF"));
        }
        QCOMPARE(k, 5);
        QVERIFY2(basis.rfind("99 % of 6 builds of the field-solved bars, widths and gaps 0.01 mm, line length 0.05 mm", 0) == 0,
                 basis.c_str());
        QVERIFY2(basis.find("capacitors 1 %, ground plane 0.01 mm, uniform, seed 3") != std::string::npos, basis.c_str());
        const TRecords records = ReadCsv(Text(Contents(path("f-builds.csv"))), &wellFormed);
        QVERIFY(wellFormed);
        QCOMPARE(records.size(), std::size_t(1 + 6 + 1));
        const std::vector<std::string>& header = records[0];
        // Build, 7 widths, 6 gaps, the line length, 5 capacitors, the
        // ground plane, 4 figures, pass, reason.
        QCOMPARE(header.size(), std::size_t(1 + 7 + 6 + 1 + 5 + 1 + 6));
        QCOMPARE(header[0], std::string("Build"));
        QVERIFY2(header[1].rfind("Width of line 0 (mm) nominal ", 0) == 0, header[1].c_str());
        QVERIFY2(header[8].rfind("Gap 0-1 (mm) nominal ", 0) == 0, header[8].c_str());
        QVERIFY2(header[15].rfind("C1 (pF) nominal ", 0) == 0, header[15].c_str());
        QCOMPARE(header[header.size() - 6], std::string("Centre (MHz)"));
        const auto nominal = [&header](std::size_t i) { return Parsed(header[i].substr(header[i].rfind(' ') + 1)); };
        int passed = 0;
        for (int b = 1; b <= 6; ++b) {
            const std::vector<std::string>& row = records[b];
            QCOMPARE(row.size(), header.size());
            QCOMPARE(row[0], std::to_string(b));
            for (std::size_t i = 1; i <= 20; ++i) {
                const double limit = i <= 13 || i == 20 ? 0.01 : i == 14 ? 0.05 : 0.01 * nominal(i);
                QVERIFY2(std::fabs(Parsed(row[i]) - nominal(i)) <= limit * (1 + 1e-12), header[i].c_str());
            }
            QVERIFY(Parsed(row[14]) != nominal(14));
            const double centre = Parsed(row[21]), lower = Parsed(row[22]), upper = Parsed(row[23]);
            QCOMPARE(centre, 0.5 * (lower + upper));
            QVERIFY(lower < 1000 && upper > 1000);
            QVERIFY(Parsed(row[24]) > 0);
            QVERIFY(row[25] == "pass" || row[25] == "fail");
            passed += row[25] == "pass";
            QCOMPARE(row[26], std::string());
        }
        QCOMPARE(records[7][0], std::string("Yield"));
        QCOMPARE(Parsed(records[7][1]), passed / 6.0);
        QCOMPARE(records[7][2], std::to_string(passed) + " of 6 builds pass");
    }

    // The same seed writes the same file; another seed other builds;
    // --lossless the same builds with other figures.
    void buildsExportIsReproducible()
    {
        const auto builds = [this](const QStringList& options) {
            const QString file = path("r-builds.csv");
            const TRun run = Run(QStringList{"--builds", "3", "--export", file} + options + QStringList{design});
            bool wellFormed = false;
            return run.code == 0 ? ReadCsv(Text(Contents(file)), &wellFormed) : TRecords{};
        };
        const TRecords first = builds({"--seed", "11"});
        QCOMPARE(first.size(), std::size_t(5));
        QCOMPARE(builds({"--seed", "11"}), first);
        QVERIFY(builds({"--seed", "12"})[1][1] != first[1][1]);
        const TRecords lossless = builds({"--seed", "11", "--lossless"});
        QCOMPARE(std::vector<std::string>(lossless[1].begin(), lossless[1].begin() + 21),
                 std::vector<std::string>(first[1].begin(), first[1].begin() + 21));
        QVERIFY(lossless[1][24] != first[1][24]);
    }

    // The builds are of the sweep's realisation where it has bars, of the
    // field-solved bars where it has none (the designed network).
    void buildsAreOfTheChosenBars()
    {
        const TComblineData ran = Ran(Symmetric);
        QCOMPARE(BuildsPlan(TDesignBuild(ran), {0, false}).Dimensions.front().Name, std::string("Width of line 0"));
        const TTolerancePlan tapped = BuildsPlan(TDesignBuild(ran), {3, true});
        QCOMPARE(tapped.Dimensions.front().Name, std::string("Width of line 1"));
        QCOMPARE(tapped.Dimensions[5 + 4 + 1].Name, std::string("Input tap"));
        QVERIFY(tapped.Lossless);
        QVERIFY(IsBuildsExport("/a/B-BUILDS.CSV"));
        QVERIFY(!IsBuildsExport("/a-builds.csv/b.csv"));
        QVERIFY(!IsBuildsExport("builds.csv"));
    }

    // Exit code 1: the error box's message on standard error, no file.
    void faultsPrintTheBoxMessageAndWriteNothing_data()
    {
        QTest::addColumn<TDesignTexts>("texts");  // written to fault.combline; empty count: see `file`
        QTest::addColumn<QString>("file");        // the file given, when not fault.combline
        QTest::addColumn<QStringList>("exports");
        QTest::addColumn<QString>("message");
        TDesignTexts zero = Symmetric;
        zero.CentreFreq = "0";
        TDesignTexts letters = Symmetric;
        letters.NumElements = "abc";
        TDesignTexts gold = Symmetric;
        gold.Material = "Gold";
        TDesignTexts spacing = Symmetric;
        spacing.GPSpacing = "abc";
        // A NUL within a text (JSON's \u0000) is shown, and the rest too.
        TDesignTexts nulMaterial = Symmetric;
        nulMaterial.Material = QStringLiteral("Cop") + QChar(0) + QStringLiteral("per");
        TDesignTexts nulCount = Symmetric;
        nulCount.NumElements = QStringLiteral("5") + QChar(0);
        const QStringList both = {"x.s2p", "x.csv"};
        QTest::newRow("a fault of the run") << zero << QString() << both << "Floating point division by zero.";
        QTest::newRow("a text that is no number")
            << letters << QString() << both << "'fault.combline', member \"NumElements\": 'abc' is not a valid integer value.";
        QTest::newRow("a real text that is no number")
            << spacing << QString() << both
            << "'fault.combline', member \"GPSpacing\": 'abc' is not a valid floating point value.";
        QTest::newRow("a NUL in the material") << nulMaterial << QString() << both
                                               << "'Cop\\0per' is not a known resonator material.";
        QTest::newRow("a NUL in the count")
            << nulCount << QString() << both << "'fault.combline', member \"NumElements\": '5\\0' is not a valid integer value.";
        QTest::newRow("a design file that is a named pipe")
            << Symmetric << "pipe.combline" << both << "'pipe.combline' cannot be read: it is a named pipe, not a file.";
        QTest::newRow("an unknown material") << gold << QString() << both << "'Gold' is not a known resonator material.";
        TDesignTexts chebyshev = Symmetric;
        chebyshev.ResponseType = "Chebyshev";
        QTest::newRow("an unknown response type")
            << chebyshev << QString() << both << "'fault.combline', member \"ResponseType\": 'Chebyshev' is not a known response type.";
        TDesignTexts negativePin = Symmetric;
        negativePin.PinDiameter = "-1";
        QTest::newRow("a housing text that is not positive")
            << negativePin << QString() << both
            << "'fault.combline', member \"PinDiameter\" of \"housing\": '-1' is not a positive number of mm.";
        TDesignTexts wordyWall = Symmetric;
        wordyWall.EndClearance = "wide";
        QTest::newRow("a housing text that is no number")
            << wordyWall << QString() << both
            << "'fault.combline', member \"EndClearance\" of \"housing\": 'wide' is not a valid floating point value.";
        QTest::newRow("a file that is missing") << Symmetric << "missing.combline" << both
                                                << "'missing.combline' cannot be read: No such file or directory.";
        QTest::newRow("a file that is no design")
            << Symmetric << "notes.combline" << both << "'notes.combline' is not a combline design: it is not a JSON object.";
        // The first export could be written, the second cannot: neither is.
        QTest::newRow("an export that cannot be written")
            << Symmetric << QString() << QStringList{"x.csv", "/proc/x.s2p"} << "'x.s2p' cannot be written: ";
    }
    void faultsPrintTheBoxMessageAndWriteNothing()
    {
        QFETCH(TDesignTexts, texts);
        QFETCH(QString, file);
        QFETCH(QStringList, exports);
        QFETCH(QString, message);
        SaveDesignFile(path("fault.combline"), texts, '.');
        { QFile notes(path("notes.combline")); QVERIFY(notes.open(QIODevice::WriteOnly)); notes.write("[]"); }
        // Opened as a reader would wait for a writer forever.
        QFile::remove(path("pipe.combline"));
        QCOMPARE(mkfifo(QFile::encodeName(path("pipe.combline")).constData(), 0600), 0);
        QStringList arguments;
        for (const QString& name : exports)
            arguments << "--export" << (QDir::isAbsolutePath(name) ? name : path(name));
        const TRun run = Run(arguments << path(file.isEmpty() ? "fault.combline" : file));
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, std::string());
        if (message.endsWith(": "))  // the system's reason follows
            QVERIFY2(QString::fromStdString(run.err).startsWith(message), run.err.c_str());
        else
            QCOMPARE(QString::fromStdString(run.err), message + "\n");
        QCOMPARE(outputs(), QStringList());
    }

    // All or nothing: a target that cannot be written (a folder where the
    // cut list should go) leaves the other target, which could have been
    // written, byte for byte as it was, and no staging file beside either.
    void oneExportThatCannotBeWrittenKeepsEveryTargetOld()
    {
        QFile::remove(path("a.s2p"));
        QVERIFY(QDir(folder.path()).mkpath("d.csv"));
        SaveDesignFile(path("a.s2p"), Even, '.');  // any old contents
        const QByteArray before = Checksum(path("a.s2p"));
        const TRun run = Run({"--export", path("a.s2p"), "--export", path("d.csv"), design});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, std::string("'d.csv' cannot be written: it is a folder.\n"));
        QCOMPARE(Checksum(path("a.s2p")), before);
        QCOMPARE(StagingLeftIn(folder.path()), QStringList());
        QVERIFY(QDir(folder.path()).rmdir("d.csv"));
    }

    // An export replaces a file as an editor saves it: its permissions
    // stay (a private 0600 file stays private), and through a symbolic
    // link the file it points to is replaced, the link left a link.
    void exportsKeepModesAndFollowLinks()
    {
        QVERIFY(QDir(folder.path()).mkpath("real"));
        const QString real = path("real/kept.csv");
        SaveDesignFile(real, Even, '.');
        QCOMPARE(chmod(QFile::encodeName(real).constData(), 0600), 0);
        QVERIFY(QFile::link(real, path("link.csv")));
        SaveDesignFile(path("private.s2p"), Even, '.');
        QCOMPARE(chmod(QFile::encodeName(path("private.s2p")).constData(), 0600), 0);
        const TRun run = Run({"--export", path("link.csv"), "--export", path("private.s2p"), design});
        QCOMPARE(run.code, 0);
        const TComblineData ran = Ran(Symmetric);
        QVERIFY(QFileInfo(path("link.csv")).isSymLink());
        QCOMPARE(Text(Contents(real)), CutListText(TDesignBuild(ran)));
        QCOMPARE(Text(Contents(path("private.s2p"))), TouchstoneOf(TDesignBuild(ran), DefaultSweep(ran)));
        for (const QString& file : {real, path("private.s2p")}) {
            struct stat status {};
            QCOMPARE(stat(QFile::encodeName(file).constData(), &status), 0);
            QCOMPARE(int(status.st_mode & 07777), 0600);
        }
        QCOMPARE(StagingLeftIn(path("real")) + StagingLeftIn(folder.path()), QStringList());
        QFile::remove(real);
        QVERIFY(QDir(folder.path()).rmdir("real"));
    }

    // On a full disk: exit code 1, the system's reason, the old files
    // whole, on the full file system and on the other one.
    void exportToAFullDiskKeepsEveryTargetOld()
    {
        const TFullFolder full;
        if (!full.Mounted())
            QSKIP(qPrintable(full.SkipReason()));
        SaveDesignFile(full.FilePath("o.csv"), Even, '.');
        SaveDesignFile(path("a.s2p"), Even, '.');
        const QByteArray before = Checksum(full.FilePath("o.csv"));
        const QByteArray other = Checksum(path("a.s2p"));
        QVERIFY(full.Fill());
        for (const QStringList& exports : {QStringList{full.FilePath("o.csv")},
                                           QStringList{path("a.s2p"), full.FilePath("o.csv")}}) {
            QStringList arguments;
            for (const QString& target : exports)
                arguments << "--export" << target;
            const TRun run = Run(arguments << design);
            QCOMPARE(run.code, 1);
            QCOMPARE(run.err, std::string("'o.csv' cannot be written: No space left on device.\n"));
            QCOMPARE(Checksum(full.FilePath("o.csv")), before);
            QCOMPARE(Checksum(path("a.s2p")), other);
            QCOMPARE(StagingLeftIn(full.FilePath(".")), QStringList());
            QCOMPARE(StagingLeftIn(folder.path()), QStringList());
        }
    }

    // A signal that ends the program while it writes (SIGTERM, SIGHUP,
    // SIGINT, sent with kill) leaves each target as it was, with no
    // staging file: the real program, held by a preloaded library
    // (InterruptShim.cpp) after staging the first file, before replacing
    // the first target, and after replacing the first of two. It ends by
    // the signal itself, as a killed program does.
    void signalsLeaveEveryTargetOld_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("existing");  // the targets had old files
        for (const auto& [name, signal] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}})
            for (const char* step : {"fsync:1", "rename:1", "rename:2"})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(name, step))) << signal << step << true;
        QTest::newRow("SIGTERM at rename:2, new targets") << SIGTERM << "rename:2" << false;
    }
    void signalsLeaveEveryTargetOld()
    {
        QFETCH(int, signal);
        QFETCH(QString, step);
        QFETCH(bool, existing);
        const QStringList targets = {path("a.s2p"), path("b.csv")};
        for (const QString& target : targets) {
            QFile::remove(target);
            if (existing)
                SaveDesignFile(target, Even, '.');
        }
        const QByteArray before = Checksum(targets[0]);
        const QString ready = path("ready");
        QFile::remove(ready);

        QByteArrayList environment;
        for (const QString& variable : QProcessEnvironment::systemEnvironment().toStringList())
            if (!variable.startsWith("LD_PRELOAD=") && !variable.startsWith("ASAN_OPTIONS="))
                environment << variable.toLocal8Bit();
        // Under the sanitizers their runtime would refuse to come second.
        environment << "LD_PRELOAD=" COMBLINE_INTERRUPT_SHIM
                    << "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0"
                    << "COMBLINE_PAUSE_AT=" + step.toLatin1() << "COMBLINE_PAUSE_READY=" + QFile::encodeName(ready);
        std::vector<char*> envp;
        for (QByteArray& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        QByteArrayList arguments = {COMBLINE_EXECUTABLE, "--export", QFile::encodeName(targets[0]), "--export",
                                    QFile::encodeName(targets[1]), QFile::encodeName(design)};
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        // The child takes the signals' default actions, whatever ours are.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t mask;
        sigemptyset(&mask);
        posix_spawnattr_setsigmask(&attributes, &mask);
        for (int s : {SIGTERM, SIGHUP, SIGINT})
            sigaddset(&mask, s);
        posix_spawnattr_setsigdefault(&attributes, &mask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t child = 0;
        QCOMPARE(posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), envp.data()), 0);
        posix_spawnattr_destroy(&attributes);

        QElapsedTimer waited;
        waited.start();
        int status = 0;
        bool ended = false;
        while (!QFile::exists(ready) && !ended && waited.elapsed() < 60000) {
            ended = waitpid(child, &status, WNOHANG) == child;
            QTest::qWait(5);
        }
        if (!ended) {
            QCOMPARE(kill(child, signal), 0);
            QCOMPARE(waitpid(child, &status, 0), child);
        }
        QVERIFY2(QFile::exists(ready), "the program never reached the step");
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signal, qPrintable(QString::number(status)));
        QCOMPARE(Checksum(targets[0]), before);
        QCOMPARE(Checksum(targets[1]), before);
        QCOMPARE(StagingLeftIn(folder.path()), QStringList());
        QFile::remove(ready);
    }

    // --realisation chooses what every export is of: a design whose coupled
    // lines cannot be built draws, lists and simulates its tapped bars;
    // without it (as designed) its drawing is refused, as are the tapped
    // bars of a design that has none: exit 1, the reason, nothing written.
    void realisationChoosesWhatEveryExportIs()
    {
        SaveDesignFile(path("wide.combline"), WideSixty, '.');
        const QStringList exports = {"--export", path("w.svg"), "--export", path("w.csv"), "--export", path("w.s2p")};
        const TRun coupled = Run(QStringList(exports) << path("wide.combline"));
        QCOMPARE(coupled.code, 1);
        QVERIFY2(coupled.err.find("These bars cannot be built: Line 1 asks for a self capacitance of -") == 0,
                 coupled.err.c_str());
        QCOMPARE(outputs(), QStringList());

        const TRun tapped = Run(QStringList(exports) << "--realisation" << "tapped" << path("wide.combline"));
        QCOMPARE(tapped.code, 0);
        QCOMPARE(tapped.err, std::string());
        const QByteArray svg = Contents(path("w.svg"));
        QVERIFY(IsSvgDocument(svg));
        QVERIFY(svg.contains("Comb-line band-pass filter: tapped bars"));
        const TComblineData ran = Ran(WideSixty);
        QCOMPARE(Text(Contents(path("w.csv"))), CutListText(TDesignBuild(ran), TappedRealisation));
        QVERIFY(Text(Contents(path("w.csv"))).find("\r\ntapped,Resonator 5,") != std::string::npos);
        TSweep sweep = DefaultSweep(ran);
        sweep.Network.Realisation = TappedRealisation;
        QCOMPARE(Text(Contents(path("w.s2p"))), TouchstoneOf(TDesignBuild(ran), sweep));
        QVERIFY(Text(Contents(path("w.s2p"))).find("\n! Tapped bars; ") != std::string::npos);

        for (const QString& name : outputs())
            QFile::remove(path(name));
        SaveDesignFile(path("single.combline"), Single, '.');
        const TRun none = Run({"--realisation", "tapped", "--export", path("s.s2p"), path("single.combline")});
        QCOMPARE(none.code, 1);
        QCOMPARE(QString::fromStdString(none.err),
                 QStringLiteral("A single resonator has no tapped design here: both ports would tap the one bar. "
                                "Coupled lines build this design: choose \"coupled lines\" for the input and "
                                "output in the Bar Dimensions window.\n"));
        QCOMPARE(outputs(), QStringList());
    }

    // A design file's housing is the housing of every export made of it:
    // the cut list, the drawing and the model are of bars in that box.
    void exportsAreOfTheDesignFilesHousing()
    {
        TDesignTexts housed = Symmetric;
        housed.EndClearance = "12.7";
        housed.PinDiameter = "0.8";
        SaveDesignFile(path("housed.combline"), housed, '.');
        const TRun run = Run({"--realisation", "tapped", "--export", path("h.csv"), path("housed.combline")});
        QCOMPARE(run.code, 0);
        const TComblineData ran = Ran(housed);
        const THousing housing{12.7, 20, 0.8};
        const std::string csv = Text(Contents(path("h.csv")));
        QCOMPARE(csv, CutListText(TDesignBuild(ran, housing), TappedRealisation));
        QVERIFY(csv != CutListText(TDesignBuild(ran), TappedRealisation));
        QVERIFY2(csv.find("\r\nhousing,EndClearance,") != std::string::npos, csv.c_str());
    }

    // Exit code 2: the reason and the usage line, nothing written.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        const QString out = "OUT.s2p";
        QTest::newRow("unknown option") << QStringList{"--bogus", "--export", out, "DESIGN"}
                                        << "combline: Unknown option 'bogus'.";
        QTest::newRow("no file") << QStringList{"--export", out} << "combline: no design file given";
        QTest::newRow("two files") << QStringList{"--export", out, "DESIGN", "DESIGN"}
                                   << "combline: more than one design file given";
        QTest::newRow("nothing to export") << QStringList{"DESIGN", "--points", "3"}
                                           << "combline: nothing to export: give --export PATH";
        QTest::newRow("unknown extension") << QStringList{"--export", "OUT.txt", "DESIGN"}
                                           << "combline: 'OUT.txt' has no known export extension (.s2p, .csv, .svg, .pdf, .py, -builds.csv)";
        QTest::newRow("no extension") << QStringList{"--export", "OUT", "DESIGN"}
                                      << "combline: 'OUT' has no known export extension (.s2p, .csv, .svg, .pdf, .py, -builds.csv)";
        QTest::newRow("export without path") << QStringList{"DESIGN", "--export"}
                                             << "combline: Missing value after '--export'.";
        QTest::newRow("points not a number") << QStringList{"--points", "many", "--export", out, "DESIGN"}
                                             << "combline: --points needs a whole number from 1 to 1000000, not 'many'";
        QTest::newRow("no points") << QStringList{"--points", "0", "--export", out, "DESIGN"}
                                   << "combline: --points needs a whole number from 1 to 1000000, not '0'";
        QTest::newRow("negative frequency") << QStringList{"--from", "-1", "--export", out, "DESIGN"}
                                            << "combline: --from needs a frequency in MHz, not '-1'";
        QTest::newRow("regional comma") << QStringList{"--to", "1000,5", "--export", out, "DESIGN"}
                                        << "combline: --to needs a frequency in MHz, not '1000,5'";
        QTest::newRow("unknown realisation")
            << QStringList{"--realisation", "Tapped", "--export", out, "DESIGN"}
            << "combline: --realisation needs one of designed|printed|field|tapped, not 'Tapped'";
        QTest::newRow("sweep backwards") << QStringList{"--from", "1100", "--to", "900", "--export", out, "DESIGN"}
                                         << "combline: the sweep ends below its start (--from, --to)";
        const QString builds = "OUT-builds.csv";
        QTest::newRow("no builds") << QStringList{"--builds", "0", "--export", builds, "DESIGN"}
                                   << "combline: --builds needs a whole number from 1 to 1000000, not '0'";
        QTest::newRow("tolerance not a number")
            << QStringList{"--tolerance-mm", "0,02", "--export", builds, "DESIGN"}
            << "combline: --tolerance-mm needs a tolerance of zero or more, not '0,02'";
        QTest::newRow("negative tolerance") << QStringList{"--tolerance-pf-percent", "-1", "--export", builds, "DESIGN"}
                                            << "combline: --tolerance-pf-percent needs a tolerance of zero or more, not '-1'";
        QTest::newRow("negative seed") << QStringList{"--seed", "-1", "--export", builds, "DESIGN"}
                                       << "combline: --seed needs a whole number from 0 to 18446744073709551615, not '-1'";
        QTest::newRow("unknown distribution") << QStringList{"--distribution", "triangle", "--export", builds, "DESIGN"}
                                              << "combline: --distribution is uniform or normal, not 'triangle'";
        QTest::newRow("builds without their export") << QStringList{"--builds", "5", "--export", out, "DESIGN"}
                                                     << "combline: --builds needs an export PATH ending in -builds.csv";
        // A Touchstone file lists each frequency once: 1001 points at one
        // frequency, or points closer than a double resolves (doubles
        // near 1e15 lie 0.125 apart, so three points over one step give
        // the middle one the value of an end).
        QTest::newRow("sweep of one frequency")
            << QStringList{"--from", "1000", "--to", "1000", "--export", out, "DESIGN"}
            << "combline: the sweep of 1001 points from 1000 to 1000 MHz would repeat one frequency: give --to above "
               "--from, or --points 1";
        QTest::newRow("sweep finer than a double")
            << QStringList{"--from", "1e15", "--to", "1000000000000000.125", "--points", "3", "--export", out, "DESIGN"}
            << "combline: the sweep of 3 points from 1000000000000000 to 1000000000000000.1 MHz would repeat "
               "frequencies, its points closer than a double resolves: give fewer --points or a wider sweep";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        for (QString& argument : arguments)
            argument.replace("DESIGN", design).replace("OUT", path("out"));
        reason.replace("OUT", path("out"));
        const TRun run = Run(arguments);
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, std::string());
        QCOMPARE(QString::fromStdString(run.err),
                 reason + "\nUsage: combline --export PATH [--export PATH ...] [--from MHZ --to MHZ --points N] [--lossless]\n"
                          "       [--realisation designed|printed|field|tapped]\n"
                          "       [--builds N --tolerance-mm T --tolerance-pf-percent P --seed S --distribution uniform|normal] FILE\n");
        QCOMPARE(outputs(), QStringList());
    }

    void helpAndVersion()
    {
        const TRun help = Run({"--help"});
        QCOMPARE(help.code, 0);
        for (const char* option : {"--export <PATH>", "--from <MHZ>", "--to <MHZ>", "--points <N>", "--lossless", "FILE"})
            QVERIFY2(help.out.find(option) != std::string::npos, option);
        QCOMPARE(help.err, std::string());
        const TRun version = Run({"--version"});
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, std::string("combline " COMBLINE_TEST_VERSION "\n"));
    }

    // The real program with no display at all: it selects the offscreen
    // platform itself.
    void theProgramRunsWithoutADisplay()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        const auto run = [&environment](const QStringList& arguments) {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(COMBLINE_EXECUTABLE, arguments);
            if (!program.waitForFinished(60000))
                program.kill();
            return TRun{program.exitCode(), Text(program.readAllStandardOutput()), Text(program.readAllStandardError())};
        };
        // Standard error carries the run's message alone, not Qt's notices;
        // standard output nothing.
        TRun done = run({"--export", path("p.s2p"), design});
        QCOMPARE(done.code, 0);
        QCOMPARE(done.err, std::string());
        QCOMPARE(done.out, std::string());
        QCOMPARE(ReadTouchstone(Text(Contents(path("p.s2p")))).lines.size(), std::size_t(1001));
        // The drawings need fonts and a painter, which the offscreen
        // platform gives.
        done = run({"--export", path("p.svg"), "--export", path("p.pdf"), design});
        QCOMPARE(done.code, 0);
        QCOMPARE(done.err, std::string());
        QVERIFY(IsSvgDocument(Contents(path("p.svg"))));
        QVERIFY(IsPdfDocument(Contents(path("p.pdf"))));
        QCOMPARE(done.out, std::string());
        const TRun fault = run({"--export", path("p.csv"), path("missing.combline")});
        QCOMPARE(fault.code, 1);
        QCOMPARE(fault.err, std::string("'missing.combline' cannot be read: No such file or directory.\n"));
        QCOMPARE(fault.out, std::string());
        const TRun usage = run({"--export", path("p.txt"), design});
        QCOMPARE(usage.code, 2);
        QVERIFY2(usage.err.find("Usage: combline --export PATH") != std::string::npos, usage.err.c_str());
        QCOMPARE(usage.out, std::string());
    }
};

QTEST_MAIN(TExportTests)
#include "ExportTests.moc"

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
#include <sstream>

#include "BarTable.h"
#include "Bars.h"
#include "CommandLine.h"
#include "CutList.h"
#include "Design.h"
#include "DesignFile.h"
#include "Exports.h"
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
// Twenty maximally flat resonators, 10 % wide at 1000 MHz, b 12.7 mm: the
// network asks the terminating lines for a negative self capacitance
// (C_0 / eps = -0.62), which no bar has.
const TDesignTexts NoBars = {"20", "Maximally Flat", "0", "1000", "100", "45", "12.7", "1", "Copper"};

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
        const TTouchstone read = ReadTouchstone(TouchstoneOf(ran, sweep));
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
        const TTouchstone read = ReadTouchstone(TouchstoneOf(Ran(Symmetric), DefaultSweep(Ran(Symmetric))));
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

        const TTouchstone read = ReadTouchstone(TouchstoneOf(warned, DefaultSweep(warned)));
        std::vector<std::string> commented;
        for (const std::string& line : read.comments)
            if (line.rfind("! Warning: ", 0) == 0)
                commented.push_back(line.substr(std::strlen("! Warning: ")));
        QCOMPARE(commented, warnings);

        bool wellFormed = false;
        const TRecords rows = All(ReadCsv(CutListText(warned), &wellFormed), "warning", "Warning");
        QVERIFY(wellFormed);
        std::vector<std::string> listed;
        for (const auto& row : rows)
            listed.push_back(row[Column("value")]);
        QCOMPARE(listed, warnings);

        const TComblineData plain = Ran(Symmetric);
        QVERIFY(DesignWarnings(plain).empty());
        QVERIFY(All(ReadCsv(CutListText(plain), &wellFormed), "warning", "Warning").empty());
        for (const std::string& line : ReadTouchstone(TouchstoneOf(plain, DefaultSweep(plain))).comments)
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
        const auto records = ReadCsv(CutListText(ran), &wellFormed);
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
        const TRecords records = ReadCsv(CutListText(ran), &wellFormed);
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
            refusal = BarsRefusal(error, n, '.', CoupledBarsInstead(TDesignBuild(ran), false));
        }
        bool wellFormed = false;
        const std::string text = CutListText(ran);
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
        QVERIFY2(why.front()[2].find("These bars cannot be built: Line 0 asks for a self capacitance of -0.62") == 0,
                 why.front()[2].c_str());
        // With where to look for what builds the design instead (the cut
        // list searches for no tapped design).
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
        const TRun run = Run({"--export", path("f.s2p"), "--export", path("f.csv"), design});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, std::string());
        QCOMPARE(run.out, std::string());
        const TComblineData ran = Ran(Symmetric);
        QCOMPARE(Text(Contents(path("f.s2p"))), TouchstoneOf(ran, DefaultSweep(ran)));
        QCOMPARE(Text(Contents(path("f.csv"))), CutListText(ran));
        QVERIFY(Text(Contents(path("f.csv"))).find(",field_solved_width_mm,") != std::string::npos);
        QCOMPARE(outputs(), (QStringList{"f.csv", "f.s2p"}));  // no temporary left behind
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
        const QStringList both = {"x.s2p", "x.csv"};
        QTest::newRow("a fault of the run") << zero << QString() << both << "Floating point division by zero.";
        QTest::newRow("a text that is no number") << letters << QString() << both
                                                  << "'abc' is not a valid integer value.";
        QTest::newRow("an unknown material") << gold << QString() << both << "'Gold' is not a known resonator material.";
        TDesignTexts chebyshev = Symmetric;
        chebyshev.ResponseType = "Chebyshev";
        QTest::newRow("an unknown response type")
            << chebyshev << QString() << both << "'fault.combline', member \"ResponseType\": 'Chebyshev' is not a known response type.";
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
                                           << "combline: 'OUT.txt' has no known export extension (.s2p, .csv, .svg, .pdf)";
        QTest::newRow("no extension") << QStringList{"--export", "OUT", "DESIGN"}
                                      << "combline: 'OUT' has no known export extension (.s2p, .csv, .svg, .pdf)";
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
        QTest::newRow("sweep backwards") << QStringList{"--from", "1100", "--to", "900", "--export", out, "DESIGN"}
                                         << "combline: the sweep ends below its start (--from, --to)";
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
                 reason + "\nUsage: combline --export PATH [--export PATH ...] [--from MHZ --to MHZ --points N] [--lossless] FILE\n");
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

// The design's build (one per calculated design, shared by threads) and
// the report layer read from it: the cut list of the realisation chosen.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CutList.h"
#include "DesignInputs.h"
#include "NumberText.h"
#include "Realisation.h"

namespace {

// The cut list's records, split at CRLF and commas (the rows looked at
// here hold no quoted field).
std::vector<std::vector<std::string>> Records(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::vector<std::string> cells;
        std::stringstream line(text.substr(start, end - start));
        for (std::string cell; std::getline(line, cell, ',');)
            cells.push_back(cell);
        if (!text.empty() && text[end - 1] == ',')
            cells.emplace_back();
        records.push_back(cells);
    }
    return records;
}

std::size_t Column(const char* name)
{
    for (std::size_t i = 0; i < std::size(CutListColumns); ++i)
        if (std::string(CutListColumns[i]) == name)
            return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

std::vector<std::vector<std::string>> Section(const std::string& text, const std::string& section)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& record : Records(text))
        if (!record.empty() && record[0] == section)
            rows.push_back(record);
    return rows;
}

double Number(const std::string& text) { return std::stod(text); }

// Five maximally flat resonators, 10 % wide at 1000 MHz, 45 degree lines,
// b 10 mm, air: the coupled and the tapped bars both build.
TComblineData FivePoles() { return MaximallyFlat(5).Run(); }

}  // namespace

// A fact asked for by many threads at once is found once; every thread
// gets the one kept value.
TEST(FoundOnce, IsFoundOnceWhateverTheThreads)
{
    TFoundOnce<int> fact;
    std::atomic<int> finds{0};
    std::vector<const int*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            seen[t] = &fact.Get([&] {
                ++finds;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 42;
            });
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(finds.load(), 1);
    EXPECT_TRUE(fact.Found());
    for (const int* value : seen)
        EXPECT_EQ(value, seen.front());
    EXPECT_EQ(*seen.front(), 42);
}

// A refusal is kept and thrown again, not looked for again; an exception
// that is no refusal of the design (here a logic error) is not kept.
TEST(FoundOnce, KeepsARefusalAndNothingElse)
{
    TFoundOnce<int> refused;
    int finds = 0;
    const auto refuse = [&]() -> int {
        ++finds;
        throw SimulationError("cannot be built");
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(refused.Get(refuse), SimulationError);
    EXPECT_EQ(finds, 1);
    EXPECT_TRUE(refused.Found());

    TFoundOnce<int> failing;
    EXPECT_THROW(failing.Get([]() -> int { throw std::logic_error("not the design's"); }), std::logic_error);
    EXPECT_FALSE(failing.Found());
    EXPECT_EQ(failing.Get([] { return 7; }), 7);
}

// The build's arrays are found on first use and kept: the same array for
// every later call, from any thread.
TEST(DesignBuild, KeepsEachRealisationsArray)
{
    const TDesignBuild build(FivePoles());
    for (std::size_t r = 0; r < Realisations().size(); ++r) {
        EXPECT_FALSE(build.HasArray(r)) << r;
        const TLineArray* first = &build.Array(r);
        EXPECT_TRUE(build.HasArray(r)) << r;
        const TLineArray* other = nullptr;
        std::thread([&] { other = &build.Array(r); }).join();
        EXPECT_EQ(first, other) << r;
    }
    EXPECT_FALSE(build.HasArray(Realisations().size()));
    EXPECT_EQ(&build.TappedDesign().Bars, &build.TappedDesign().Bars);
    const TFittedCapacitors* fitted = &build.FieldSolvedCapacitors();
    EXPECT_EQ(fitted, &build.FieldSolvedCapacitors());
    EXPECT_EQ(fitted->CapacitorToFitPf,
              FittedCapacitors(build.Design(), build.FieldSolvedBars(), build.Housing()).CapacitorToFitPf);
}

// The command line's words, one per realisation, in the table's order.
TEST(Realisations, HaveTheCommandLinesWords)
{
    const char* const keys[] = {"designed", "printed", "field", "tapped"};
    ASSERT_EQ(Realisations().size(), std::size(keys));
    ASSERT_EQ(Realisations().size(), RealisationCount);
    for (std::size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(RealisationOfKey(keys[i]), i);
    EXPECT_EQ(RealisationOfKey("Tapped"), std::nullopt);
    EXPECT_EQ(Realisations()[TappedRealisation].Name, "Tapped bars");
    EXPECT_EQ(Realisations()[FieldSolvedRealisation].Name, "Field-solved bars");
}

// The tapped rows of the cut list: one per resonator with its own loading
// capacitance, the taps on resonators 1 and n only, each tap's fraction its
// height over the bar's length (the record's 37.48 mm; both texts rounded, the
// height to 0.01 mm and the fraction to 0.001: they agree to 0.001 + 0.005
// / 37), the left edges adding up the widths and gaps (each text within
// 0.005 mm), and the total width.
TEST(CutList, TappedRowsCarryTheTaps)
{
    const TDesignBuild build(FivePoles());
    const TTappedDesign& tapped = build.TappedDesign();
    const std::string text = CutListText(build, TappedRealisation);
    const auto rows = Section(text, "tapped");
    ASSERT_GE(rows.size(), std::size_t(6));
    const std::size_t height = Column("tap_height_mm");
    const std::size_t fraction = Column("tap_fraction");
    const std::size_t width = Column("field_solved_width_mm");
    const std::size_t gap = Column("field_solved_gap_to_next_mm");
    const std::size_t edge = Column("field_solved_left_edge_mm");
    const std::size_t capacitance = Column("loading_capacitance_pF");
    const double length = static_cast<double>(build.Design().LineLengthMm);
    for (int k = 1; k <= 5; ++k) {
        const auto& row = rows[std::size_t(k - 1)];
        ASSERT_EQ(row.size(), std::size(CutListColumns)) << k;
        EXPECT_EQ(row[1], "Resonator " + std::to_string(k));
        EXPECT_EQ(row[capacitance], FormatRealDecimals(tapped.EndCapPf[std::size_t(k - 1)], 3, '.'));
        const bool tap = k == 1 || k == 5;
        EXPECT_EQ(row[height].empty(), !tap) << k;
        EXPECT_EQ(row[fraction].empty(), !tap) << k;
        if (tap) {
            EXPECT_EQ(row[height], FormatReal(k == 1 ? tapped.TapInMm : tapped.TapOutMm, '.'));
            EXPECT_NEAR(Number(row[fraction]), Number(row[height]) / length, 0.001 + 0.005 / length) << k;
        }
        if (k < 5)
            EXPECT_NEAR(Number(row[edge]) + Number(row[width]) + Number(row[gap]),
                        Number(rows[std::size_t(k)][edge]), 3 * 0.005 + 1e-9)
                << k;
        else
            EXPECT_TRUE(row[gap].empty());
    }
    EXPECT_EQ(Number(rows[0][edge]), 0.0);
    EXPECT_EQ(rows[5][1], "TotalWidth");
    EXPECT_NEAR(Number(rows[5][2]), Number(rows[4][edge]) + Number(rows[4][width]), 2 * 0.005 + 1e-9);
}

// Only the tapped realisation adds the rows, and its housing and feed are
// the tapped bars' (the pins at the taps); the rest of the list is the same
// whatever the choice.
TEST(CutList, TappedRowsOnlyForTheTappedBars)
{
    const TDesignBuild build(FivePoles());
    const std::string designed = CutListText(build);
    EXPECT_TRUE(Section(designed, "tapped").empty());
    for (std::size_t r = 0; r < TappedRealisation; ++r)
        EXPECT_EQ(CutListText(build, r), designed) << r;
    std::string withoutTapped;
    const std::string tapped = CutListText(build, TappedRealisation);
    for (const auto& record : Records(tapped)) {
        if (record[0] == "tapped" || record[0] == "housing" || record[0] == "feed")
            continue;
        std::string line;
        for (std::size_t i = 0; i < record.size(); ++i)
            line += (i ? "," : "") + record[i];
        withoutTapped += line + "\r\n";
    }
    std::string designedWithoutHousing;
    for (const auto& record : Records(designed)) {
        if (record[0] == "housing" || record[0] == "feed")
            continue;
        std::string line;
        for (std::size_t i = 0; i < record.size(); ++i)
            line += (i ? "," : "") + record[i];
        designedWithoutHousing += line + "\r\n";
    }
    EXPECT_EQ(withoutTapped, designedWithoutHousing);
    // The input pin stands at resonator 1's tap.
    const auto feed = Section(tapped, "feed");
    ASSERT_FALSE(feed.empty());
    EXPECT_EQ(feed[0][1], "PortIn");
    EXPECT_EQ(feed[0][2], FormatReal(build.TappedDesign().TapInMm, '.'));
}

// A single resonator has no tapped realisation: one row says why, in the
// Bars window's words.
TEST(CutList, SaysWhyThereAreNoTappedBars)
{
    const TDesignBuild build(MaximallyFlat(1).Run());
    const auto rows = Section(CutListText(build, TappedRealisation), "tapped");
    ASSERT_EQ(rows.size(), std::size_t(1));
    EXPECT_EQ(rows[0][1], "Not buildable");
    EXPECT_EQ(rows[0][2].rfind("\"This design has no tapped realisation.", 0), 0u) << rows[0][2];
}

/*
 * Loads the exported HTML publication in headless Chromium and checks what the browser makes of
 * it. Each test writes a page into a temporary directory made by the fixture, has Chromium dump
 * the DOM or print a PDF, and counts what comes back. The paged test also compares the printed
 * pages with the paginator's own count, using the poppler tools. Where a program is missing the
 * tests are skipped.
 */
#include "export/paginate.hpp"
#include "export/publication.hpp"

#include "oracle_fixture.hpp"
#include "process_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mirefold::exporter {
namespace {

using namespace testing;
namespace fs = std::filesystem;

class OracleChromium : public ::testing::Test {
protected:
    void SetUp() override
    {
        chromium_ = find_program("chromium");
        if (!chromium_)
            chromium_ = find_program("chromium-headless-shell");
        if (!chromium_ || !find_program("pdfinfo") || !find_program("pdftotext"))
            GTEST_SKIP() << "chromium or poppler-utils is not installed";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/mirefold-chromium-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when no directory was made.
        if (dir_.empty())
            return;
        // MIREFOLD_KEEP_ORACLE keeps the pages and PDFs for a look when a check fails.
        if (std::getenv("MIREFOLD_KEEP_ORACLE"))
            std::fprintf(stderr, "kept %s\n", dir_.c_str());
        else
            fs::remove_all(dir_);
    }

    ProcessResult chromium(const std::string& page, std::vector<std::string> extra)
    {
        // Each run gets its own profile, so a second launch in one test meets no lock or state
        // left by the first.
        fs::path profile = dir_ / ("profile-" + std::to_string(runs_++));
        // timeout ends a browser that hangs after 90 seconds, so the test cannot block for good.
        std::vector<std::string> args { "timeout", "90", *chromium_, "--headless", "--no-sandbox", "--disable-gpu",
            "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile.string() };
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("file://" + (dir_ / page).string());
        return run_process(args);
    }

    std::string write_page(const std::string& name, const std::string& html)
    {
        // The temporary stream closes at the end of this statement, so the page is on disk before
        // Chromium opens it.
        std::ofstream(dir_ / name, std::ios::binary) << html;
        return name;
    }

    std::optional<std::string> chromium_;
    fs::path dir_;
    int runs_ = 0;
};

std::size_t count_of(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    // Matches do not overlap, and the needle must not be empty, or the search would never move on.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

TEST_F(OracleChromium, VirtualPagesPrintOnePageEach)
{
    ExportDocument doc = oracle_document();
    for (const char* preset : { "a4", "letter" }) {
        SCOPED_TRACE(preset);
        std::size_t expected = 0;
        // A document with notes adds one page to those of its body: a body of 3 pages with notes
        // counts as 4.
        for (const ExportedDocument& d : doc.documents)
            expected += paginate_document(d.body, find_page_preset(preset)->geometry).size() + (d.notes.empty() ? 0 : 1);
        ASSERT_GE(expected, 4u);
        auto html = build_publication_html(doc, true, preset);
        ASSERT_TRUE(html);
        std::string page = write_page(std::string("print-") + preset + ".html", *html);

        ProcessResult dom = chromium(page, { "--dump-dom" });
        ASSERT_EQ(dom.status, 0);
        EXPECT_EQ(count_of(dom.out, "<article class=\"virtual-page\""), expected);
        EXPECT_EQ(count_of(dom.out, "<script"), 0u);

        fs::path pdf = dir_ / (std::string(preset) + ".pdf");
        ProcessResult print = chromium(page, { "--no-pdf-header-footer", "--print-to-pdf=" + pdf.string() });
        ASSERT_EQ(print.status, 0);
        ProcessResult info = run_process({ "pdfinfo", pdf.string() });
        std::size_t at = info.out.find("Pages:");
        ASSERT_NE(at, std::string::npos) << info.out;
        // The 6 skips "Pages:", and stoul passes over the blanks before the number.
        EXPECT_EQ(std::stoul(info.out.substr(at + 6)), expected);
        // The page count alone would accept an empty sheet, so each page must also hold text.
        // pdftotext counts from 1 and ends a page with a form feed, which therefore does not count
        // as text.
        for (std::size_t i = 1; i <= expected; ++i) {
            ProcessResult text = run_process(
                { "pdftotext", "-f", std::to_string(i), "-l", std::to_string(i), pdf.string(), "-" });
            EXPECT_NE(text.out.find_first_not_of(" \n\f\t"), std::string::npos) << "blank printed page " << i;
        }
    }
}

TEST_F(OracleChromium, FlowingPageLoadsWithItsSections)
{
    ExportDocument doc = oracle_document();
    auto html = build_publication_html(doc, false, "a4");
    ASSERT_TRUE(html);
    ProcessResult dom = chromium(write_page("page.html", *html), { "--dump-dom" });
    ASSERT_EQ(dom.status, 0);
    // The needle stops inside the class name, so sections with any ending after "publication-" are
    // counted together, one for each document.
    EXPECT_EQ(count_of(dom.out, "<section class=\"publication-"), doc.documents.size());
    EXPECT_EQ(count_of(dom.out, "<article"), 0u);
    EXPECT_NE(dom.out.find("<a href=\"#note-fn1\">1</a>"), std::string::npos);
}

}
}

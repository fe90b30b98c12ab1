// Outside software reads our Word documents: the archive tools, an XML parser, an office suite
// that lays the document out, and a DOCX reading library.

#include "export/docx.hpp"

#include "docx_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mirefold::exporter {
namespace {

namespace fs = std::filesystem;

// The status stays -1 if the command could not be started or did not exit by itself, so a check
// for 0 also covers those cases.
struct Run {
    int status = -1;
    std::string output;
};

// Runs a command through the shell and collects standard output and standard error together, so a
// failing check can print what the tool complained about. The pipe is read to its end before
// pclose, which waits for the command and yields its status.
Run run(const std::string& command)
{
    Run result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    int const raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Single quotes keep the shell from splitting or expanding the path. This holds as long as the
// path itself contains no single quote.
std::string quoted(const fs::path& p)
{
    return "'" + p.string() + "'";
}

// Gives each test its own temporary folder with a freshly exported Tides.docx. Tests put their
// extracted parts, profiles and scripts in the same folder, so TearDown clears everything at once.
// A fatal failure in SetUp keeps the test body from running.
class OracleDocx : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/mirefold-docx-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        auto bytes = export_docx(testing::docx_fixture(), testing::FIXTURE_STAMP);
        ASSERT_TRUE(bytes) << bytes.error();
        file_ = folder_ / "Tides.docx";
        std::ofstream(file_, std::ios::binary) << *bytes;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed cleanup cannot turn into a
        // test failure.
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
    fs::path file_;
};

TEST_F(OracleDocx, ArchiveToolsFindItCleanAndEveryPartIsWellFormedXml)
{
    auto unzip = run("unzip -t " + quoted(file_));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;

    auto python = run("/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                      "print(z.testzip()); print(len(z.namelist()))' "
        + quoted(file_));
    EXPECT_EQ(python.status, 0) << python.output;
    // testzip returns None when no entry has a bad checksum. The 25 names are the 17 fixed parts
    // plus, for each of the two documents, a header and a footer with one relationship file each:
    // 17 + 2 * 4.
    EXPECT_EQ(python.output, "None\n25\n");

    auto extracted = folder_ / "parts";
    ASSERT_EQ(run("unzip -q -d " + quoted(extracted) + " " + quoted(file_)).status, 0);
    int parts = 0;
    for (auto const& entry : fs::recursive_directory_iterator(extracted)) {
        if (!entry.is_regular_file())
            continue;
        ++parts;
        auto lint = run("xmllint --noout " + quoted(entry.path()));
        EXPECT_EQ(lint.status, 0) << entry.path() << "\n" << lint.output;
    }
    // Counting the extracted files guards against a loop that passes because it found nothing to
    // check.
    EXPECT_EQ(parts, 25);
}

TEST_F(OracleDocx, OfficeSuiteLaysOutTitlesTextNotesListsAndPageFurniture)
{
    // A private profile keeps the conversion apart from the user's settings and from an office
    // instance that is already running.
    auto profile = folder_ / "profile";
    auto convert = run("soffice -env:UserInstallation=file://" + profile.string()
        + " --headless --convert-to pdf --outdir " + quoted(folder_) + " " + quoted(file_));
    ASSERT_EQ(convert.status, 0) << convert.output;
    // The converter names its output after the input file, so Tides.docx becomes Tides.pdf.
    auto pdf = folder_ / "Tides.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << convert.output;
    auto text = run("pdftotext -layout " + quoted(pdf) + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    for (auto expected : { "The Harbour", "Morning", "The boats came in slowly at dawn.", "From the harbour master",
             "1.", "2.", "Mend the nets", "Coil the ropes", "tarred", "tide = high;", "The sea is patient.", "Ship",
             "Gull", "The Storm", "By night the harbour was quiet again.", "Written a year later.",
             "Tides & Times \u2014 Part One", "Page 1", "Page 2" })
        EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
    // One section per document, each starting on its own page; the suite sets endnotes on a page
    // of their own after the last section.
    auto pages = run("pdfinfo " + quoted(pdf));
    EXPECT_NE(pages.output.find("Pages:           3"), std::string::npos) << pages.output;
    // pdftotext ends each page with a form feed. The first one therefore marks the start of page
    // two, where the second document must begin, and the next one marks the start of page three,
    // where the endnote must stand.
    auto const second_page = text.output.find('\f');
    ASSERT_NE(second_page, std::string::npos);
    EXPECT_NE(text.output.find("The Storm", second_page), std::string::npos);
    EXPECT_NE(text.output.find("Written a year later.", text.output.find('\f', second_page + 1)), std::string::npos);
}

TEST_F(OracleDocx, DocxLibraryReadsStylesTablesLinksAndSections)
{
    auto script = folder_ / "read.py";
    // Prints one line per paragraph with its style, text and link targets, resolving each r:id
    // through the relationships. A link whose id has no relationship raises an error and so fails
    // the status check.
    std::ofstream(script) << R"(import sys, docx
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    links = p._p.xpath('.//w:hyperlink')
    targets = [d.part.rels[l.get(docx.oxml.ns.qn('r:id'))].target_ref for l in links]
    print(p.style.name, '|', p.text, '|', ' '.join(targets))
print('tables', len(d.tables), [[c.text for c in r.cells] for r in d.tables[0].rows])
print('sections', len(d.sections))
print('footer', d.sections[0].footer.paragraphs[0].text)
)";
    auto read = run("/usr/bin/python3 " + quoted(script) + " " + quoted(file_));
    ASSERT_EQ(read.status, 0) << read.output;
    // The footer text ends after "Page " because the page field stores no result. The number
    // appears once a program lays the document out, as in the PDF test.
    for (auto expected : { "Heading 1 | The Harbour |", "Heading 2 | Morning |",
             // This library leaves hyperlink text out of a paragraph's text.
             "Normal | The boats came in slowly at dawn. See . | https://example.org/map",
             "List Paragraph | Mend the nets |", "List Paragraph | tarred |", "Code | tide = high;",
             "Heading 1 | The Storm |", "tables 1 [['Ship', 'Crew'], ['Gull', '4']]", "sections 2", "footer Page " })
        EXPECT_NE(read.output.find(expected), std::string::npos) << expected << "\n" << read.output;
}

}
}

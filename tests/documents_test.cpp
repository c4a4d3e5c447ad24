// What the documents tell a user korvil shows, against the tests' own
// values (tests/support/visible_promises.h): the window's title, place and
// size, the zoom, the picture's corner, the box's caption and the failure
// texts. Each document is read as running text, its markup and line breaks
// taken out, so that a quote wrapped over two lines counts; every quote of a
// kind must give the promised value, and each reader's document (the
// repository's, whose README says what you see and whose other documents
// the rest; the manual page; the READMEs installed and in the Windows zip;
// the package's description, as `apt show` shows it) quotes each kind it
// promises at least once.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/visible_promises.h"

namespace {

// What a quote is of.
enum class Kind { title, caption, place, size, zoom, square, corner, shown };

// A reader's document: its files, read as one text, and the kinds it must
// quote at least once (any other kind it quotes must be right all the
// same), with or without every failure text.
struct Document {
    const char* what;
    std::vector<std::string> files;
    std::vector<Kind> says;
    bool failureTexts;
};

const std::vector<Kind> everyKind = {Kind::title, Kind::caption, Kind::place, Kind::size,
                                     Kind::zoom,  Kind::square,  Kind::corner};

const std::vector<Document> documents = {
    {"the repository's documents",
     {"README.md", "doc/using.md", "doc/troubleshooting.md", "doc/windows.md", "doc/packaging.md", "CONTRIBUTING.md"},
     everyKind,
     true},
    {"README.md", {"README.md"}, everyKind, false},
    {"doc/korvil.1", {"doc/korvil.1"}, everyKind, true},
    {"packaging/windows/README.txt", {"packaging/windows/README.txt"}, everyKind, true},
    {"packaging/installed-README.md", {"packaging/installed-README.md"}, everyKind, true},
    {"debian/control's description", {"debian/control"}, {Kind::title, Kind::size, Kind::zoom}, false},
};

// The documents that name the release's files (its packages, its zip).
const char* const releaseDocuments[] = {"doc/packaging.md", "doc/windows.md"};

std::string readDocument(const std::string& name) {
    std::ifstream file(std::string(KORVIL_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The document as running text: a manual page's requests (".B", ".TP", ...)
// and escapes, Markdown's backticks and every run of white space (line
// breaks among them) become what a reader sees: words and single spaces.
std::string runningText(const std::string& document) {
    std::string text;
    size_t start = 0;
    while (start < document.size()) {
        size_t end = document.find('\n', start);
        if (end == std::string::npos) end = document.size();
        std::string line = document.substr(start, end - start);
        if (!line.empty() && line[0] == '.') {  // a request: its arguments stay
            size_t space = line.find(' ');
            line = space == std::string::npos ? "" : line.substr(space + 1);
        }
        text += line + " ";
        start = end + 1;
    }
    text = replaceAll(text, "\\(mu", "×");
    text = replaceAll(text, "\\-", "-");
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP", "\\&", "`"}) text = replaceAll(text, font, "");
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// Every match of `pattern` in `text`, as its submatches joined by commas.
std::vector<std::string> quotes(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression); match != std::sregex_iterator();
         ++match) {
        std::string joined;
        for (size_t group = 1; group < match->size(); ++group) joined += (group > 1 ? "," : "") + (*match)[group].str();
        found.push_back(joined);
    }
    return found;
}

// The first two words of `text`.
std::string openingWords(const std::string& text) { return text.substr(0, text.find(' ', text.find(' ') + 1)); }

// `text` as a regular expression that matches it alone.
std::string escaped(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::string withoutLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

struct Quote {
    Kind kind;
    const char* what;
    std::string pattern;   // a regular expression, its groups the value quoted
    std::string promised;  // the groups as the promise gives them
};

std::vector<Quote> promisedQuotes() {
    using namespace promised;
    const std::string times = "(?:×|x)";
    const std::string windowSize = std::to_string(windowWidth) + "," + std::to_string(windowHeight);
    // What the window shows of a picture at its starting size.
    const std::string shownPixels = std::to_string((windowWidth - cornerPixel(windowWidth)) / zoom) + "," +
                                    std::to_string((windowHeight - cornerPixel(windowHeight)) / zoom);
    return {
        {Kind::title, "the window's title", "window titled [\"']?(\\w+)", windowTitle},
        {Kind::caption, "the box's caption", "box titled [\"']?(\\w+)", boxCaption},
        {Kind::place, "the window's place", "at \\((\\d+), (\\d+)\\) on the screen",
         std::to_string(windowX) + "," + std::to_string(windowY)},
        {Kind::size, "the window's size", "(\\d+) " + times + " (\\d+) (?:pixels|window)", windowSize},
        {Kind::zoom, "the zoom", "at (\\w+(?: times)?) its size", zoomInWords},
        {Kind::square, "a picture pixel's square", "(\\d+) " + times + " (\\d+) square",
         std::to_string(zoom) + "," + std::to_string(zoom)},
        {Kind::corner, "the corner's share of the window", "(\\d+) ?% (?:of the|into the|in\\))",
         std::to_string(cornerPercent)},
        {Kind::shown, "the picture pixels the window shows",
         "(\\d+) " + times + " (\\d+) of (?:the|a) picture's pixels", shownPixels},
    };
}

// The document's files as one running text.
std::string documentText(const Document& document) {
    std::string text;
    for (const std::string& name : document.files) {
        const std::string file = readDocument(name);
        EXPECT_FALSE(file.empty()) << name << " can't be read";
        text += runningText(file) + " ";
    }
    return text;
}

bool says(const Document& document, Kind kind) {
    for (Kind said : document.says) {
        if (said == kind) return true;
    }
    return false;
}

TEST(Documents, QuoteWhatKorvilShowsAsPromised) {
    for (const Document& document : documents) {
        const std::string text = documentText(document);
        for (const Quote& quote : promisedQuotes()) {
            const std::vector<std::string> found = quotes(text, quote.pattern);
            EXPECT_TRUE(!says(document, quote.kind) || !found.empty())
                << document.what << " does not say " << quote.what;
            for (const std::string& value : found) {
                EXPECT_EQ(value, quote.promised) << document.what << " on " << quote.what;
            }
        }
        // The corner of the starting window, where a document gives it.
        for (const std::string& corner : quotes(text, "\\((\\d+) pixels from the left and (\\d+) from the bottom\\)")) {
            EXPECT_EQ(corner, std::to_string(promised::cornerPixel(promised::windowWidth)) + "," +
                                  std::to_string(promised::cornerPixel(promised::windowHeight)))
                << document.what << " on the picture's corner";
        }
    }
}

// Each user's document quotes every failure text as korvil writes it (its
// line end aside), and in every document whatever starts or ends as one of
// them is the whole of it: a quote that differs from the text can't hide
// beside a right one.
TEST(Documents, QuoteTheFailureTextsAsKorvilWritesThem) {
    for (const Document& document : documents) {
        const char* const name = document.what;
        const std::string text = documentText(document);
        for (const char* failure : promised::failureTexts) {
            const std::string quoted = withoutLineEnd(failure);
            EXPECT_TRUE(!document.failureTexts || text.find(quoted) != std::string::npos)
                << name << " does not quote \"" << quoted << "\"";
            // Its first two words, wherever they stand, begin the whole text,
            // and its last two end it.
            const std::string opening = openingWords(quoted);
            for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
                EXPECT_EQ(text.substr(at, quoted.size()), quoted) << name << " quotes it otherwise";
            }
            const std::string closing = quoted.substr(quoted.rfind(' ', quoted.rfind(' ') - 1) + 1);
            for (size_t at = text.find(closing); at != std::string::npos; at = text.find(closing, at + 1)) {
                const size_t start = at + closing.size() - quoted.size();
                EXPECT_TRUE(at + closing.size() >= quoted.size() && text.compare(start, quoted.size(), quoted) == 0)
                    << name << " quotes it otherwise: ..."
                    << text.substr(at + closing.size() < 60 ? 0 : at + closing.size() - 60, 60);
            }
        }
        // In the form korvil writes to standard error, where the document
        // shows it.
        for (const std::string& line : quotes(text, "\"(\\w+): " + escaped(openingWords(promised::openFailureText)))) {
            EXPECT_EQ(line, promised::boxCaption) << name << " on the standard-error form";
        }
    }
}

// The one version the tree calls itself: CMake's project version (the zip's
// name, which tests/windows/check-zip checks against debian/changelog),
// CHANGELOG.md's newest release, debian/changelog's first entry, the manual
// page's footer, and every package file the documents name.
TEST(Release, OneVersionEverywhere) {
    const std::string cmake = readDocument("CMakeLists.txt");
    const std::vector<std::string> projectVersion = quotes(cmake, "project\\(korvil VERSION ([0-9.]+)");
    ASSERT_EQ(projectVersion.size(), 1u) << "CMakeLists.txt gives no project version";
    const std::string version = projectVersion[0];

    const std::vector<std::string> releases =
        quotes(readDocument("CHANGELOG.md"), "\n## ([^ \n]+) \\(\\d{4}-\\d\\d-\\d\\d\\)\n");
    ASSERT_FALSE(releases.empty()) << "CHANGELOG.md names no release";
    EXPECT_EQ(releases[0], version) << "CHANGELOG.md's newest release";

    const std::string debianChangelog = readDocument("debian/changelog");
    EXPECT_EQ(debianChangelog.substr(0, debianChangelog.find('\n')),
              "korvil (" + version + ") unstable; urgency=medium")
        << "debian/changelog's first entry";

    const std::vector<std::string> manual =
        quotes(readDocument("doc/korvil.1"), "(?:^|\n)\\.TH KORVIL 1 \\S+ \"korvil ([^\"]+)\"");
    ASSERT_EQ(manual.size(), 1u) << "the manual page has no .TH line naming korvil's version";
    EXPECT_EQ(manual[0], version) << "the manual page's version";

    size_t named = 0;
    for (const char* name : releaseDocuments) {
        for (const std::string& quoted : quotes(
                 readDocument(name), "korvil(?:-dbgsym)?[_-]([0-9][0-9.]*[0-9])(?:_amd64\\.|\\.dsc|\\.tar|-win64)")) {
            EXPECT_EQ(quoted, version) << name << " names a package file of another version";
            ++named;
        }
    }
    EXPECT_GT(named, 0u) << "no document names a package file";
}

}  // namespace

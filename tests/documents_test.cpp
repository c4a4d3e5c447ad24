// What the documents tell a user korvil shows, against the tests' own
// values (tests/support/visible_promises.h): the window's title, place and
// size, the zoom, the picture's corner, the box's caption and the failure
// texts. Each document is read as running text, its markup and line breaks
// taken out, so that a quote wrapped over two lines counts; every quote of a
// kind must give the promised value, and each document quotes each kind at
// least once.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/visible_promises.h"

namespace {

const char* const documents[] = {"README.md", "doc/korvil.1", "packaging/windows/README.txt",
                                 "packaging/installed-README.md"};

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
    const char* what;
    std::string pattern;   // a regular expression, its groups the value quoted
    std::string promised;  // the groups as the promise gives them
    bool saidEverywhere;   // every document says it (else: those that do, right)
};

std::vector<Quote> promisedQuotes() {
    using namespace promised;
    const std::string times = "(?:×|x)";
    const std::string size = std::to_string(windowWidth) + "," + std::to_string(windowHeight);
    // What the window shows of a picture at its starting size.
    const std::string shown = std::to_string((windowWidth - cornerPixel(windowWidth)) / zoom) + "," +
                              std::to_string((windowHeight - cornerPixel(windowHeight)) / zoom);
    return {
        {"the window's title", "window titled [\"']?(\\w+)", windowTitle, true},
        {"the box's caption", "box titled [\"']?(\\w+)", boxCaption, true},
        {"the window's place", "at \\((\\d+), (\\d+)\\) on the screen",
         std::to_string(windowX) + "," + std::to_string(windowY), true},
        {"the window's size", "(\\d+) " + times + " (\\d+) pixels", size, true},
        {"the zoom", "at (\\w+(?: times)?) its size", zoomInWords, true},
        {"a picture pixel's square", "(\\d+) " + times + " (\\d+) square",
         std::to_string(zoom) + "," + std::to_string(zoom), true},
        {"the corner's share of the window", "(\\d+) ?% (?:of the|into the|in\\))", std::to_string(cornerPercent),
         true},
        {"the picture pixels the window shows", "(\\d+) " + times + " (\\d+) of (?:the|a) picture's pixels", shown,
         false},
    };
}

TEST(Documents, QuoteWhatKorvilShowsAsPromised) {
    for (const char* name : documents) {
        const std::string document = readDocument(name);
        ASSERT_FALSE(document.empty()) << name << " can't be read";
        const std::string text = runningText(document);
        for (const Quote& quote : promisedQuotes()) {
            const std::vector<std::string> found = quotes(text, quote.pattern);
            EXPECT_TRUE(!quote.saidEverywhere || !found.empty()) << name << " does not say " << quote.what;
            for (const std::string& value : found) {
                EXPECT_EQ(value, quote.promised) << name << " on " << quote.what;
            }
        }
        // The corner of the starting window, where a document gives it.
        for (const std::string& corner : quotes(text, "\\((\\d+) pixels from the left and (\\d+) from the bottom\\)")) {
            EXPECT_EQ(corner, std::to_string(promised::cornerPixel(promised::windowWidth)) + "," +
                                  std::to_string(promised::cornerPixel(promised::windowHeight)))
                << name << " on the picture's corner";
        }
    }
}

// Each document quotes every failure text as korvil writes it (its line end
// aside), and whatever starts or ends as one of them is the whole of it: a
// quote that differs from the text can't hide beside a right one.
TEST(Documents, QuoteTheFailureTextsAsKorvilWritesThem) {
    for (const char* name : documents) {
        const std::string text = runningText(readDocument(name));
        for (const char* failure : promised::failureTexts) {
            const std::string quoted = withoutLineEnd(failure);
            EXPECT_NE(text.find(quoted), std::string::npos) << name << " does not quote \"" << quoted << "\"";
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

}  // namespace

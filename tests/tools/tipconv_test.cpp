// The tips' converter: the demonstration's tips become pages the tip of the
// day reads, each titled and linking only to help pages that are there; a
// link to a page that is not there is the source's mistake.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "t2wdgts/tipview.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch output directory, which is removed with everything in it
// afterwards.
class TipconvTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "tipconv_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        out_ = pattern;
    }
    void TearDown() override { fs::remove_all(out_); }

    // The converter's status; its standard error in *err.
    int Convert(const std::string& source, const std::string& help, std::string* err) {
        const std::string err_path = out_ + "/err.txt";
        // Each argument is single-quoted for the shell, so paths with spaces pass as one word.
        // Standard error goes to a file in the output directory.
        const std::string command = std::string(TAMREL_TIPCONV_BINARY) + " '" + source + "' '" + help + "' '" +
                                    out_ + "' 2>'" + err_path + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(err_path);
        err->assign(std::istreambuf_iterator<char>(in), {});
        // A converter ended by a signal reports -1, so it can never pass as exit status 0 or 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out_;
};

TEST_F(TipconvTest, TheDemonstrationsTipsAreTitledPagesLinkingToHelpThatIsThere) {
    const std::string data = std::string(TAMREL_SOURCE_DIR) + "/data";
    std::string err;
    ASSERT_EQ(Convert(data + "/tips.json", data + "/help", &err), 0) << err;
    FILE* index = std::fopen((out_ + "/tips.idx").c_str(), "rb");
    FILE* pages = std::fopen((out_ + "/tips.dat").c_str(), "rb");
    ASSERT_TRUE(index && pages);
    // CountTips reads the count from the index file; the demonstration's data must give 11 tips.
    EXPECT_EQ(CountTips(index), 11);
    const std::regex title("<TITLE>[^<]+</TITLE>");
    const std::regex link("HREF=\"file://help/([^\"]+)\"");
    for (int32_t tip = 0; tip < CountTips(index); ++tip) {
        std::string page;
        ASSERT_EQ(ReadTipPage(index, pages, tip, &page), TipRead::kRead) << tip;
        EXPECT_TRUE(std::regex_search(page, title)) << page;
        for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
            EXPECT_TRUE(fs::is_regular_file(data + "/help/" + (*it)[1].str())) << (*it)[1];
    }
    std::fclose(index);
    std::fclose(pages);
}

TEST_F(TipconvTest, ALinkToAMissingHelpPageIsRefusedNamingIt) {
    const std::string source = out_ + "/tips.json";
    // A one-tip source whose only link names a page absent from the help directory.
    std::ofstream(source) << R"({"tips": [{"title": "Lost", "text": ["Nowhere."],
                                 "see": [{"page": "nowhere.html", "name": "Nowhere"}]}]})";
    std::string err;
    EXPECT_EQ(Convert(source, std::string(TAMREL_SOURCE_DIR) + "/data/help", &err), 1);
    // The error must give the JSON path of the offending field as well as the reason.
    EXPECT_NE(err.find("$.tips[0].see[0].page"), std::string::npos) << err;
    EXPECT_NE(err.find("no such help page"), std::string::npos) << err;
    // A refused source leaves no index behind.
    EXPECT_FALSE(fs::exists(out_ + "/tips.idx"));
}

}  // namespace

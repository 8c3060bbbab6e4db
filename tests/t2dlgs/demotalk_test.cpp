// The demonstration's talk: the merchant answers the stock phrases and his
// keywords from the game's own character scripts, and the letter he lost,
// given to him, is answered in a talk that opens for it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "api/script_world.h"
#include "chars/char.h"
#include "harness/gui.h"
#include "harness/sourcefile.h"
#include "host/host.h"
#include "items/object.h"
#include "script/luastate.h"
#include "t2dlgs/gamedlgs.h"
#include "t2dlgs/talkdlg.h"
#include "t2dlgs/talklog.h"
#include "t2wdgts/console.h"
#include "widgets/textlist.h"
#include "widgets/textview.h"

namespace {

// The letter is object template 12; SetUp writes templates 0 to 12 so that this index exists.
constexpr int32_t kLetter = 12;

class DemonstrationTalkTest : public script_world::ScriptWorldTest {
protected:
    void SetUp() override {
        // The base world set-up runs before the GUI harness, which builds on it, and TearDown
        // undoes them in the reverse order.
        ScriptWorldTest::SetUp();
        gui_.emplace(16);
        // The merchant's task and its scenes, which his class uses.
        for (const char* shared : {"data/scripts/task.lua", "data/scripts/scenes.lua"}) {
            std::string error;
            ASSERT_TRUE(RunScriptText(L(), SourceFile(shared), shared, &error)) << error;
        }
        // Chunk 20 must match the first field of merchant.script below, and the assertion stops
        // the test if the script source could not be read.
        world_fakes::Chunks()[20] = SourceFile("data/scripts/chars.lua");
        ASSERT_FALSE(world_fakes::Chunks()[20].empty());
        CharacterRecord merchant = world_records::Person("Tobin");
        merchant.script = {20, "Merchant"};
        WriteCharacters({world_records::Person("Bran"), merchant});
        std::vector<ObjectRecord> objects;
        for (int32_t i = 0; i <= kLetter; ++i)
            objects.push_back(world_records::Template(script_world::kMiscClassForTests, "thing" + std::to_string(i)));
        WriteObjects(objects, {}, false);
        bran_ = NewCharacter(0);
        tobin_ = NewCharacter(1);
        bran_->JoinParty();
    }

    void TearDown() override {
        gui_.reset();
        ScriptWorldTest::TearDown();
    }

    // Host::dialogs points at TheScreenDialogs() for as long as the fixture lives.
    HostScope dialogs_host_{HostWith<GameDialogs*>(&Host::dialogs, &TheScreenDialogs())};
    // After the world's headless set-up, which it builds on.
    std::optional<harness::GuiHarness> gui_;
    Character* bran_ = nullptr;
    Character* tobin_ = nullptr;
};

TEST_F(DemonstrationTalkTest, TheMerchantAnswersHelloAndHisKeywords) {
    std::vector<std::string> after_hello, after_letter, keywords;
    // The callback and the Escape key are queued before PerformTalk runs; the callback fills
    // locals only while a talk dialog is current, and they are checked after PerformTalk returns.
    gui_->Call([&] {
        TalkDialog* talk = TalkDialog::Current();
        if (!talk) return;
        talk->GetPhrases()->CheckItem(0);  // "Hello"
        after_hello = LogOf(*talk);
        keywords = talk->GetKeywords();
        TextView* view = talk->GetKeywordView();
        for (int32_t line = 0; line < view->GetCount(); ++line)
            if (view->GetData(line) == 2) {  // "letter"
                view->CheckItem(line);
                break;
            }
        after_letter = LogOf(*talk);
    });
    gui_->Key(KEY_ESC, 27);
    bran_->PerformTalk(tobin_);
    EXPECT_TRUE(Logged(after_hello, "Bran: Hello"));
    EXPECT_TRUE(Logged(after_hello, "Tobin: Well met, Bran!"));
    EXPECT_EQ(keywords, (std::vector<std::string>{"wares", "letter", "wolves", "cave", "bye"}));
    EXPECT_TRUE(Logged(after_letter, "Bran: letter"));
    EXPECT_TRUE(Logged(after_letter, "Tobin: A letter? I dropped one in my hall"));
}

TEST_F(DemonstrationTalkTest, TheLetterGivenToTheMerchantIsAnsweredInATalk) {
    Object* letter = NewObject(kLetter);
    bran_->AddToInventory(letter, -1, true);
    std::vector<std::string> log;
    Character* speaker = nullptr;
    gui_->Call([&] {
        if (TalkDialog* talk = TalkDialog::Current()) {
            log = LogOf(*talk);
            speaker = talk->GetSpeaker();
        }
    });
    gui_->Key(KEY_ESC, 27);
    // Giving the letter returns 0, the talk opened for it has Bran as speaker, and Tobin ends up
    // carrying the letter.
    EXPECT_EQ(bran_->PerformGive(letter, tobin_), 0);
    EXPECT_EQ(speaker, bran_);
    EXPECT_TRUE(Logged(log, "Tobin: My letter! Thank you, Bran.")) << ::testing::PrintToString(log);
    EXPECT_TRUE(tobin_->IsCarrying(letter));
}

}  // namespace

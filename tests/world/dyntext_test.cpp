/*
 * Checks that ExpandDynText replaces $SELFNAME) with the speaker's name and $NAME) with the
 * listener's, using a fixture that creates named entities and owns them. The expected outputs pin
 * down the edge rules: unknown, empty or wrongly cased variables are dropped, a trailing $
 * disappears, an unclosed variable reads to the end of the text, and a null entity expands to
 * nothing. Each case runs under its own trace name, so a failure reports which row broke.
 */
#include "world/dyntext.h"

#include <gtest/gtest.h>

#include <string>

#include "message_fakes.h"
#include "world_fakes.h"

namespace {

using message_fakes::NamedEntity;

class DynTextTest : public world_fakes::GameTest {
protected:
    // The entities go before their game's script state.
    void TearDown() override {
        named_.clear();
        GameTest::TearDown();
    }
    // The returned pointer stays valid until TearDown, because named_ keeps ownership of the
    // entity.
    NamedEntity* Named(const char* name) {
        named_.push_back(std::make_unique<NamedEntity>(L(), name));
        return named_.back().get();
    }

    std::vector<std::unique_ptr<NamedEntity>> named_;
};

// Builds long inputs by concatenation: Repeat("ab", 3) gives "ababab", and a count of zero or less
// gives "".
std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

TEST_F(DynTextTest, Expansion) {
    const Entity* bob = Named("Bob");
    const Entity* ann = Named("Ann");
    // This name looks like a variable, so the output shows whether substituted text gets scanned a
    // second time.
    const Entity* tricky = Named("$NAME)");
    struct Case {
        const char* name;
        const Entity* self;
        const Entity* other;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"both variables", bob, ann, "Hello $NAME), I am $SELFNAME).", "Hello Ann, I am Bob."},
        {"no variables", bob, ann, "plain words", "plain words"},
        {"empty text", bob, ann, "", ""},
        {"unknown variable vanishes", bob, ann, "a $FOO)b", "a b"},
        {"names match in their case only", bob, ann, "x$name)y", "xy"},
        {"a $ at the end is dropped", bob, ann, "costs 5$", "costs 5"},
        {"an unclosed variable runs to the end", bob, ann, "hi $NAME", "hi Ann"},
        {"an empty variable vanishes", bob, ann, "a$)b", "ab"},
        {"a ) outside a variable stays", bob, ann, "a) b", "a) b"},
        {"null speaker", nullptr, ann, "$SELFNAME) greets $NAME)", " greets Ann"},
        {"null listener", bob, nullptr, "$SELFNAME) to $NAME)!", "Bob to !"},
        {"both null", nullptr, nullptr, "[$SELFNAME)|$NAME)]", "[|]"},
        {"a name is not expanded again", tricky, ann, "I am $SELFNAME)", "I am $NAME)"},
        {"% in script text stays", bob, ann, "100% %s %n %d $NAME)", "100% %s %n %d Ann"},
        {"long text", bob, ann, Repeat("$NAME) and $SELFNAME), ", 1000), Repeat("Ann and Bob, ", 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ExpandDynText takes the speaker first and the listener second, which is the order the
        // struct fields follow.
        EXPECT_EQ(ExpandDynText(c.self, c.other, c.text), c.expected);
    }
}

}  // namespace

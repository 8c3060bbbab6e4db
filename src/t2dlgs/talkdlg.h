// The talk dialog: a party member (the speaker) talks with another character
// (the listener). Every line either side says goes to the conversation log;
// the player types free text or picks one of the keywords the listener's
// script offered, or one of the stock phrases. At most one is open, and
// Current() names it while it is.
//
// The dialog runs inside scripts' calls: the listener's "say" hook may
// speak again, offer new keywords, or make the speaker speak, while the
// dialog is in the middle of a line. A line of the speaker's said while the
// listener is still hearing one is shown, but not heard a second time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/modaldlg.h"
#include "world/worldref.h"

class Character;
class Console;
class Frame;
class Line;
class TextList;
class TextView;
class Thumbnails;

class TalkDialog : public ModalDialog {
public:
    // How the party's side speaks: typing, or choosing a keyword.
    enum class Layout { kFreeText, kChoices };

    // The dialog between the two. The listener's opening words, when there
    // are any, go to the log; keywords, when there are any, are offered at
    // once. The dialog is the current one from the start, before the
    // listener's "description" hook runs.
    TalkDialog(Character* speaker, Character* listener, const std::string& words, int32_t colour,
               const std::vector<std::string>& keywords, int32_t context);
    ~TalkDialog() override;

    // The open talk dialog, or null.
    static TalkDialog* Current();

    // The speaker's line in the log ("name: words", then an empty line), in
    // the colour (-1: the speaker's own). A line of the dialog's speaker is
    // also put in the entry line and heard by the listener's "say" hook.
    void Say(Character* speaker, Character* listener, const std::string& words, int32_t colour);
    // Say, then the keywords offered as numbered choices with the context.
    void SayWithChoices(Character* speaker, Character* listener, const std::string& words, int32_t colour,
                        const std::vector<std::string>& keywords, int32_t context);

    // Runs it with the focus on the widget (null: the entry line); it is no
    // longer current once it has closed.
    int32_t Run(Widget* focus = nullptr);

    // Tab strips, the stock phrases, the keywords and Enter.
    int Broadcast(int msg, int c) override;

    Character* GetSpeaker() const { return speaker_.Get(); }
    Character* GetListener() const { return listener_.Get(); }
    Layout GetLayout() const { return layout_; }
    const std::vector<std::string>& GetKeywords() const { return keywords_; }
    int32_t GetContext() const { return context_; }
    // How many times a keyword set was copied in: offering the set the
    // dialog already holds copies nothing.
    int32_t KeywordCopies() const { return keyword_copies_; }
    Console* GetLog() const { return log_.get(); }
    Thumbnails* GetListenerTabs() const { return listener_tabs_.get(); }
    Thumbnails* GetPartyTabs() const { return party_tabs_.get(); }
    TextView* GetKeywordView() const { return keyword_view_.get(); }
    Line* GetEntryLine() const { return entry_.get(); }
    TextList* GetPhrases() const { return phrases_.get(); }

private:
    void BuildWidgets();
    void AddButtons();
    void SetLayout(Layout layout);
    void PlaceWidgets(int32_t party_top, int32_t party_height, Widget* party_page);
    // The listener becomes `listener` when it is another: an empty line, its
    // description, and another empty line go to the log.
    void ChangeListener(Character* listener);
    void SelectTabsOf(Character* character);
    // A tab for a character who speaks in the conversation without one.
    void JoinConversation(Character* character);
    void OfferKeywords(const std::vector<std::string>& keywords, int32_t context);
    void SayChosenKeyword();
    void SayCheckedPhrase();
    void SayEntryLine();
    void AddToLog(const std::string& text, int32_t colour);
    int32_t ColourOf(const Character* speaker, int32_t colour) const;

    WorldRef<Character> speaker_;
    WorldRef<Character> listener_;
    std::vector<WorldRef<Character>> party_;
    std::vector<WorldRef<Character>> listeners_;
    std::vector<std::string> keywords_;
    int32_t context_ = 0;
    int32_t keyword_copies_ = 0;
    Layout layout_ = Layout::kFreeText;
    bool running_ = false;
    bool hearing_ = false;

    std::unique_ptr<Frame> listener_frame_;
    std::unique_ptr<Thumbnails> listener_tabs_;
    std::unique_ptr<Console> log_;
    std::unique_ptr<Frame> party_frame_;
    std::unique_ptr<Thumbnails> party_tabs_;
    std::unique_ptr<TextView> keyword_view_;
    std::unique_ptr<Frame> entry_frame_;
    std::unique_ptr<Line> entry_;
    std::unique_ptr<Frame> say_frame_;
    std::unique_ptr<TextList> phrases_;
};

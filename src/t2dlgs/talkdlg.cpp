/*
 * Builds and runs the talk dialog. It has a listener frame with tabs over the conversation log, a
 * party frame whose tabs pick the speaker and whose page is either the keyword list or a typed
 * entry line, a column of stock phrases, and action buttons. Every line goes through Say, which
 * logs it and, for the dialog's speaker, passes it to the listener's say hook. That hook may
 * re-enter Say, SayWithChoices or OfferKeywords through Current(), so words and keywords are
 * copied before calling out, and hearing_ guards against re-entry. Broadcast turns tab, phrase and
 * keyword events into changes and said lines.
 */
#include "t2dlgs/talkdlg.h"

#include <allegro.h>

#include <algorithm>

#include "chars/char.h"
#include "chars/charcodes.h"
#include "dialogs/basedlgs.h"
#include "game/itemmngr.h"
#include "support/slicer.h"
#include "t2wdgts/console.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/line.h"
#include "widgets/textlist.h"
#include "widgets/textview.h"
#include "widgets/thumbnails.h"
#include "world/playrmsg.h"

namespace {

// Set by the constructor and cleared by Run on closing or by the destructor. Each clears it only
// when it still names that dialog, so a newer dialog stays current when an older one closes.
TalkDialog* current_talk = nullptr;

// Places in screen pixels. The listener's frame holds its tabs and the log;
// the party's frame holds its tabs and, below them, the keywords or the
// entry line. Typing needs less room than choosing, so the log grows then.
// The keywords have room for nine lines: five short keywords with the
// blank lines between them show whole, without scrolling.
constexpr int32_t kFrameX = 32, kFrameY = 32, kFrameWidth = 576, kFrameHeight = 416;
constexpr int32_t kLeftX = 48, kLeftWidth = 416;
constexpr int32_t kInnerX = 56, kInnerWidth = 400;
constexpr int32_t kListenerTop = 48;
constexpr int32_t kTabsHeight = 20;
constexpr int32_t kFrameGap = 16;
constexpr int32_t kKeywordLines = 9;
// The keyword page is nine list lines high plus 2 pixels.
constexpr int32_t kKeywordHeight = kKeywordLines * ListBox::kLineHeight + 2;
constexpr int32_t kChoicesPartyTop = 260;
// Height of the party frame in the choices layout: the gap, the tab strip, the keyword page, and 8
// pixels below it.
constexpr int32_t kChoicesPartyHeight = kFrameGap + kTabsHeight + kKeywordHeight + 8;
// In the free-text layout the party frame starts 60 pixels lower than with choices, and the log
// grows by the same 60 pixels.
constexpr int32_t kFreeTextPartyTop = 320, kFreeTextPartyHeight = 100, kEntryFrameHeight = 36;
constexpr int32_t kSayX = 480, kSayWidth = 112;
constexpr int32_t kButtonWidth = 96;
// Each tab's share of its strip, which grows with its tabs up to the frame.
constexpr int32_t kTabShare = 100;

// Item data is the index 0 to 2, and BuildWidgets adds exactly these three.
constexpr const char* kStockPhrases[] = {"Hello", "Name", "Village"};

// Stock phrases: choosing one tells the dialog.
class PhraseList : public TextList {
public:
    // The dialog is told only when the click leaves the item checked, so unchecking sends nothing.
    // The dialog then says whichever item is checked.
    void CheckItem(int32_t index) override {
        TextList::CheckItem(index);
        if (IsChecked(index)) NotifyParent(kMsgListItemActivated, EntryIndex());
    }
};

void NotYetPossible() { MessageBox("%s", "FIXME: TODO"); }

void AskThenNotYetPossible() {
    YesNo("%s", "Are you sure ?");
    NotYetPossible();
}

void AddTab(Thumbnails* strip, const std::string& name, int32_t data) {
    // Each new tab widens the strip by 100 pixels, up to the inner width of 400. The fourth tab
    // fills it, and later tabs share those 400 pixels.
    strip->SetWidth(std::min(kInnerWidth, (strip->GetCount() + 1) * kTabShare));
    strip->Add(name.c_str(), data);
}

// Answers the character's position in the list, or -1 when it is null or absent. WorldRef::Is
// decides identity.
int32_t IndexOf(const std::vector<WorldRef<Character>>& list, const Character* character) {
    for (size_t i = 0; i < list.size(); ++i)
        if (character && list[i].Is(character)) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

TalkDialog* TalkDialog::Current() { return current_talk; }

TalkDialog::TalkDialog(Character* speaker, Character* listener, const std::string& words, int32_t colour,
                       const std::vector<std::string>& keywords, int32_t context)
    : speaker_(speaker) {
    // Every hook from here on may speak into this dialog.
    current_talk = this;
    BuildWidgets();
    AddButtons();
    // The dialog starts in the free-text layout. OfferKeywords switches it to choices only when
    // keywords were given.
    SetLayout(Layout::kFreeText);
    // ChangeListener runs the description hook. opener.Get() is checked again afterwards, and the
    // opening line loses its name prefix when it answers null.
    const WorldRef<Character> opener(listener);
    ChangeListener(listener);
    if (!words.empty()) AddToLog((opener.Get() ? opener.Get()->GetName() + ": " : "") + words,
                                 ColourOf(opener.Get(), colour));
    if (!keywords.empty()) OfferKeywords(keywords, context);
}

// The tab strips let go of their pages before either goes.
TalkDialog::~TalkDialog() {
    // Covers a dialog that is destroyed without Run having cleared it.
    if (current_talk == this) current_talk = nullptr;
    for (Widget* page : {static_cast<Widget*>(log_.get()), static_cast<Widget*>(keyword_view_.get()),
                         static_cast<Widget*>(entry_frame_.get())})
        page->DetachThumbnails();
}

void TalkDialog::BuildWidgets() {
    GetFrame()->SetGeometry(kFrameX, kFrameY, kFrameWidth, kFrameHeight);
    GetFrame()->SetTitle("Talks to someone");
    listener_frame_ = std::make_unique<Frame>(kFrameGroove, 2, false, nullptr);
    log_ = std::make_unique<Console>();
    listener_tabs_ = std::make_unique<Thumbnails>();
    // The tab strips start one tab wide (100 pixels) and grow in AddTab.
    listener_tabs_->SetGeometry(kInnerX, kListenerTop + kFrameGap, kTabShare, kTabsHeight);
    party_frame_ = std::make_unique<Frame>(kFrameGroove, 2, false, "Party");
    keyword_view_ = std::make_unique<TextView>();
    entry_frame_ = std::make_unique<Frame>(kFrameSunken, 1, true, nullptr);
    entry_ = std::make_unique<Line>("");
    party_tabs_ = std::make_unique<Thumbnails>();
    party_tabs_->SetGeometry(kInnerX, kChoicesPartyTop + kFrameGap, kTabShare, kTabsHeight);
    say_frame_ = std::make_unique<Frame>(kFrameGroove, 2, false, "Say");
    phrases_ = std::make_unique<PhraseList>();

    log_->SetHelpText("What has been said");
    keyword_view_->SetHelpText("Choose what to say");
    keyword_view_->SetCheckMode(kCheckSingle);
    entry_->SetHelpText("Type what to say, then press Enter");
    entry_->SetEnterCallback([this] { SayEntryLine(); });
    phrases_->SetHelpText("Say one of these");
    phrases_->SetCheckMode(kCheckSingle);
    for (int32_t i = 0; i < 3; ++i) phrases_->AddItem(kStockPhrases[i], i);
    say_frame_->SetGeometry(kSayX, kChoicesPartyTop, kSayWidth, kChoicesPartyHeight);
    phrases_->SetGeometry(kSayX + 8, kChoicesPartyTop + 16, kSayWidth - 16, kChoicesPartyHeight - 24);

    for (Widget* widget : std::initializer_list<Widget*>{
             listener_frame_.get(), log_.get(), listener_tabs_.get(), party_frame_.get(), keyword_view_.get(),
             entry_frame_.get(), entry_.get(), party_tabs_.get(), say_frame_.get(), phrases_.get()})
        AddWidget(widget);

    // The party is read in first-to-last order. A speaker who is not among the members is put
    // first, so it still gets a tab.
    if (Character* speaker = speaker_.Get())
        speaker->items().Party().Walk(WalkOrder::kFirstToLast,
                                      [this](Character* member) { party_.emplace_back(member); });
    if (speaker_.Get() && IndexOf(party_, speaker_.Get()) < 0) party_.insert(party_.begin(), speaker_);
    for (size_t i = 0; i < party_.size(); ++i)
        if (Character* member = party_[i].Get()) AddTab(party_tabs_.get(), member->GetName(), static_cast<int32_t>(i));
    const int32_t speaking = IndexOf(party_, speaker_.Get());
    // Starts on the speaker's tab. speaking is -1 only when there is no speaker.
    if (speaking >= 0) party_tabs_->Select(speaking);
}

void TalkDialog::AddButtons() {
    AddButton("&Log", "Keep this conversation in thy log", 0)->SetCallback([](int32_t) { NotYetPossible(); }, 0);
    AddButton("&Trade", "Trade with the person", 0)->SetCallback([](int32_t) { NotYetPossible(); }, 0);
    AddButton("&Attack", "Attack the person", 0)->SetCallback([](int32_t) { AskThenNotYetPossible(); }, 0);
    AddButton("&Steal", "Try to steal the person", 0)->SetCallback([](int32_t) { AskThenNotYetPossible(); }, 0);
    PushButton* bye = AddButton("&Bye", "Stops Talking", 0);
    if (DIALOG* entry = bye->GetEntry()) entry->flags |= D_EXIT;
    // The buttons fill the column right of the frames, from the listener's top down to just above
    // the party frame in the choices layout: a height of 260 - 16 - 48 = 196.
    LayoutButtons(kButtonsRightColumn, kButtonWidth, kSayX, kListenerTop, kSayWidth,
                  kChoicesPartyTop - kFrameGap - kListenerTop);
}

void TalkDialog::SetLayout(Layout layout) {
    // layout_ is stored first, so Run can choose the focus from it.
    layout_ = layout;
    if (layout == Layout::kChoices) {
        entry_frame_->Hide();
        entry_->Hide();
        keyword_view_->Show();
        PlaceWidgets(kChoicesPartyTop, kChoicesPartyHeight, keyword_view_.get());
    } else {
        keyword_view_->Hide();
        entry_frame_->Show();
        entry_->Show();
        PlaceWidgets(kFreeTextPartyTop, kFreeTextPartyHeight, entry_frame_.get());
    }
    // Keeps the log at its end after its height changes.
    log_->End();
    // Before Run has started, nothing is on screen to draw again.
    if (running_) {
        // What the other layout showed goes under the frames drawn again.
        for (int32_t i = 0; i < GetCount(); ++i) WidgetAt(i)->Redraw();
    }
}

void TalkDialog::PlaceWidgets(int32_t party_top, int32_t party_height, Widget* party_page) {
    // With choices the listener frame is 196 pixels tall and the log runs from y 84 with a height
    // of 48 + 196 - 8 - 84 = 152. With free text the frame is 256 pixels tall and the log 212.
    const int32_t listener_height = party_top - kFrameGap - kListenerTop;
    const int32_t log_top = kListenerTop + kFrameGap + kTabsHeight;
    listener_frame_->SetGeometry(kLeftX, kListenerTop, kLeftWidth, listener_height);
    listener_tabs_->SetPos(kInnerX, kListenerTop + kFrameGap);
    log_->SetGeometry(kInnerX, log_top, kInnerWidth, kListenerTop + listener_height - 8 - log_top);
    log_->AttachThumbnails(listener_tabs_.get());
    party_frame_->SetGeometry(kLeftX, party_top, kLeftWidth, party_height);
    const int32_t page_top = party_top + kFrameGap + kTabsHeight;
    party_tabs_->SetPos(kInnerX, party_top + kFrameGap);
    keyword_view_->SetGeometry(kInnerX, page_top, kInnerWidth, kKeywordHeight);
    // Both pages are placed every time, although only one is shown, so switching layout needs only
    // the Show and Hide calls in SetLayout.
    entry_frame_->SetGeometry(kInnerX, page_top, kInnerWidth, kEntryFrameHeight);
    entry_->SetGeometry(kInnerX + 8, page_top + 8, kInnerWidth - 16, kTabsHeight);
    // The shown page is attached to the party tabs only when it is not already their page.
    if (party_tabs_->GetPage() != party_page) party_page->AttachThumbnails(party_tabs_.get());
}

void TalkDialog::ChangeListener(Character* listener) {
    // Null and the current listener are ignored, so picking the listener's own tab does not repeat
    // its description.
    if (!listener || listener_.Is(listener)) return;
    listener_ = WorldRef<Character>(listener);
    JoinConversation(listener);
    SelectTabsOf(listener);
    const WorldRef<Character> described(listener);
    log_->AddEmptyLine();
    // The hook is called only when the listener has the description trigger. An answer with no
    // text leaves just the two empty lines.
    if (listener->HasTrigger(kCharDescription)) {
        const HookResult description = listener->CallHook("description");
        if (description.has_text) AddToLog(description.text, -1);
    }
    log_->AddEmptyLine();
    log_->End();
}

void TalkDialog::JoinConversation(Character* character) {
    // Party members and known listeners are skipped, so each character has at most one tab across
    // both strips. Tab data is the index in listeners_.
    if (!character || IndexOf(party_, character) >= 0 || IndexOf(listeners_, character) >= 0) return;
    listeners_.emplace_back(character);
    AddTab(listener_tabs_.get(), character->GetName(), static_cast<int32_t>(listeners_.size() - 1));
}

void TalkDialog::SelectTabsOf(Character* character) {
    const int32_t listening = IndexOf(listeners_, character);
    // Each strip is moved only when the character is in it and its tab is not already current.
    if (listening >= 0 && listener_tabs_->GetCurrent() != listening) listener_tabs_->Select(listening);
    const int32_t member = IndexOf(party_, character);
    if (member >= 0 && party_tabs_->GetCurrent() != member) party_tabs_->Select(member);
}

void TalkDialog::Say(Character* speaker, Character* listener, const std::string& words, int32_t colour) {
    // The words may belong to what the hooks below replace.
    const std::string said = words;
    const WorldRef<Character> hearer(listener), talker(speaker);
    // A speaker from outside the conversation gets a listener tab. Only the tabs move here;
    // listener_ and speaker_ are not assigned.
    JoinConversation(speaker);
    SelectTabsOf(listener);
    const std::string name = talker.Get() ? talker.Get()->GetName() : std::string();
    // An empty name drops the colon, so a line with no speaker is logged as the words alone.
    AddToLog(FormatString("%s%s%s", name.c_str(), name.empty() ? "" : ": ", said.c_str()),
             ColourOf(talker.Get(), colour));
    log_->AddEmptyLine();
    log_->End();
    // Lines from anyone but the dialog's speaker stop here: they are logged, but neither put in
    // the entry line nor heard.
    if (!talker.Get() || !speaker_.Is(talker.Get())) return;
    entry_->SetText(said.c_str());
    // If the say hook makes the speaker speak, that nested Say finds hearing_ set. It logs the
    // line but does not send it to the hook again, which keeps the hook from recursing.
    if (!hearing_ && hearer.Get()) {
        hearing_ = true;
        // The hook may replace keywords_ or say more before returning. This is why said and hearer
        // were copied above.
        hearer.Get()->Say(talker.Get(), said);
        hearing_ = false;
    }
    entry_->Redraw();
}

void TalkDialog::SayWithChoices(Character* speaker, Character* listener, const std::string& words, int32_t colour,
                                const std::vector<std::string>& keywords, int32_t context) {
    // A keyword set that is the dialog's own must outlive the saying.
    const std::vector<std::string> offered = &keywords == &keywords_ ? keywords_ : std::vector<std::string>();
    // When keywords is the dialog's own keywords_, the copy made before Say is offered, because
    // Say's hook may replace keywords_. Otherwise the caller's vector is used as it is.
    const std::vector<std::string>& choices = &keywords == &keywords_ ? offered : keywords;
    Say(speaker, listener, words, colour);
    OfferKeywords(choices, context);
}

void TalkDialog::OfferKeywords(const std::vector<std::string>& keywords, int32_t context) {
    keyword_view_->Clear();
    // Switches to choices even for an empty set, which leaves an empty keyword page.
    SetLayout(Layout::kChoices);
    // Equal sets are not copied again, and KeywordCopies counts only real copies. This also leaves
    // keywords_ untouched when keywords refers to it.
    if (keywords != keywords_) {
        keywords_ = keywords;
        ++keyword_copies_;
    }
    context_ = context;
    // Paragraph ids start at 1: SayChosenKeyword maps id 3 back to keywords_[2] and ignores 0 and
    // ids past the end.
    for (size_t i = 0; i < keywords_.size(); ++i)
        keyword_view_->AddParagraph(keywords_[i].c_str(), static_cast<int32_t>(i + 1));
    keyword_view_->Redraw();
}

void TalkDialog::SayChosenKeyword() {
    const int32_t chosen = keyword_view_->GetSelectedId();
    if (chosen < 1 || chosen > static_cast<int32_t>(keywords_.size())) return;
    // Copied: the answer to it may offer new keywords in its place.
    const std::string keyword = keywords_[static_cast<size_t>(chosen - 1)];
    Say(speaker_.Get(), listener_.Get(), keyword, -1);
}

void TalkDialog::SayCheckedPhrase() {
    // Only the first checked phrase is said. When none is checked, nothing is said.
    for (int32_t i = 0; i < phrases_->GetCount(); ++i) {
        if (!phrases_->IsChecked(i)) continue;
        const std::string phrase = phrases_->GetItem(i);
        Say(speaker_.Get(), listener_.Get(), phrase, -1);
        return;
    }
}

void TalkDialog::SayEntryLine() {
    const char* text = entry_->GetText();
    // A null text counts as empty, and empty text is not said.
    const std::string typed = text ? text : "";
    if (!typed.empty()) Say(speaker_.Get(), listener_.Get(), typed, -1);
}

void TalkDialog::AddToLog(const std::string& text, int32_t colour) { log_->AddText(text.c_str(), colour); }

// A character whose colour is black speaks in the speech colour, which
// shows on the log.
int32_t TalkDialog::ColourOf(const Character* speaker, int32_t colour) const {
    // -1 asks for the speaker's own colour. Any other value is used as given.
    if (colour != -1) return colour;
    const int32_t rgb = speaker ? speaker->text_rgb() : 0;
    // text_rgb packs red, green and blue into bits 16-23, 8-15 and 0-7. For 0x804020 the parts are
    // 128, 64 and 32, which Allegro's makecol turns into a screen colour. With no speaker the
    // value is 0.
    return rgb ? makecol(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255) : SpeechColour();
}

int32_t TalkDialog::Run(Widget* focus) {
    running_ = true;
    // With no focus given, the current layout's page takes it: the keyword list with choices,
    // otherwise the entry line.
    const int32_t result = RunModal(focus ? focus : layout_ == Layout::kChoices ? static_cast<Widget*>(keyword_view_.get())
                                                                                : entry_.get());
    // After closing, SetLayout calls no longer redraw.
    running_ = false;
    if (current_talk == this) current_talk = nullptr;
    return result;
}

int TalkDialog::Broadcast(int msg, int c) {
    const Widget* from = WidgetAt(c);
    if (msg == kMsgTabSelected && from == party_tabs_.get()) {
        const int32_t tab = party_tabs_->GetCurrent();
        // The tab's data, not its position, indexes party_. An index past the end or a member that
        // is gone leaves the speaker unchanged.
        const size_t member = static_cast<size_t>(party_tabs_->GetData(tab));
        if (member < party_.size() && party_[member].Get()) speaker_ = party_[member];
    } else if (msg == kMsgTabSelected && from == listener_tabs_.get()) {
        const size_t chosen = static_cast<size_t>(listener_tabs_->GetData(listener_tabs_->GetCurrent()));
        // ChangeListener makes the chosen character the listener and logs its description. It
        // ignores the tab of the current listener.
        if (chosen < listeners_.size()) ChangeListener(listeners_[chosen].Get());
    } else if (msg == kMsgListItemActivated && from == phrases_.get()) {
        SayCheckedPhrase();
    } else if (msg == kMsgParagraphSelected && from == keyword_view_.get()) {
        SayChosenKeyword();
    }
    // Every message is also passed to the base dialog.
    return ModalDialog::Broadcast(msg, c);
}

// Recording stand-ins for what the world writes to and asks through: the
// game's console and the game's dialogs, and a named entity to speak.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "world/entity.h"
#include "world/playrmsg.h"

namespace message_fakes {

// One call on a console: "text" with its colour, "empty" or "deleted".
struct ConsoleCall {
    std::string kind;
    std::string text;
    int32_t colour = 0;
    bool operator==(const ConsoleCall& other) const {
        return kind == other.kind && text == other.text && colour == other.colour;
    }
};

inline void PrintTo(const ConsoleCall& call, std::ostream* os) {
    *os << call.kind << "(\"" << call.text << "\", " << call.colour << ")";
}

// What every recording console was told, in order. Kept after the console
// goes, so a test sees what reached it to its end.
inline std::vector<ConsoleCall>& ConsoleLog() {
    static std::vector<ConsoleCall> log;
    return log;
}

class RecordingConsole : public GameConsole {
public:
    ~RecordingConsole() override { ConsoleLog().push_back({"deleted", "", 0}); }
    void AddText(const char* text, int32_t colour) override { ConsoleLog().push_back({"text", text, colour}); }
    void AddEmptyLine() override { ConsoleLog().push_back({"empty", "", 0}); }
};

inline std::unique_ptr<GameConsole> MakeRecordingConsole() { return std::make_unique<RecordingConsole>(); }

// The texts the consoles were given so far, in order.
inline std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const ConsoleCall& call : ConsoleLog())
        if (call.kind == "text") texts.push_back(call.text);
    return texts;
}

// The same, forgotten once read: the next call sees only what came after.
inline std::vector<std::string> TakeShownTexts() {
    std::vector<std::string> texts = ShownTexts();
    ConsoleLog().clear();
    return texts;
}

// Records every call as one line of text and answers as it is told.
class RecordingDialogs : public GameDialogs {
public:
    bool IsTalkOpen() override { return talk_open; }
    void Say(Entity* speaker, Entity* listener, const std::string& words, int32_t colour) override {
        calls.push_back("Say " + Name(speaker) + " " + Name(listener) + " [" + words + "] " + std::to_string(colour));
    }
    void SayWithChoices(Entity* speaker, Entity* listener, const std::string& words, int32_t colour,
                        const std::vector<std::string>& keywords, int32_t context) override {
        calls.push_back("SayWithChoices " + Name(speaker) + " " + Name(listener) + " [" + words + "] " +
                        std::to_string(colour) + Keywords(keywords) + " " + std::to_string(context));
    }
    void Converse(Entity* speaker, Entity* listener, const std::string& words,
                  const std::vector<std::string>& keywords, int32_t context) override {
        calls.push_back("Converse " + Name(speaker) + " " + Name(listener) + " [" + words + "]" + Keywords(keywords) +
                        " " + std::to_string(context));
    }
    void Message(const std::string& text) override { calls.push_back("Message [" + text + "]"); }
    void Text(const std::string& text) override { calls.push_back("Text [" + text + "]"); }
    void Page(const std::string& address) override { calls.push_back("Page [" + address + "]"); }
    int32_t OkCancel(const std::string& question) override {
        calls.push_back("OkCancel [" + question + "]");
        return ok_cancel_answer;
    }
    int32_t YesNo(const std::string& question) override {
        calls.push_back("YesNo [" + question + "]");
        return yes_no_answer;
    }
    std::optional<int32_t> AskQuantity(const std::string& before, const std::string& after, int32_t value,
                                       int32_t minimum, int32_t maximum) override {
        calls.push_back("AskQuantity [" + before + "] [" + after + "] " + std::to_string(value) + " " +
                        std::to_string(minimum) + " " + std::to_string(maximum));
        return quantity_answer;
    }
    std::optional<std::vector<Entity*>> ChooseObjects(const std::vector<Entity*>& objects,
                                                      const std::string& help) override {
        calls.push_back("ChooseObjects " + std::to_string(objects.size()) + " [" + help + "]");
        return choice_answer;
    }

    std::vector<std::string> calls;
    bool talk_open = false;
    int32_t yes_no_answer = kModalCancel;
    int32_t ok_cancel_answer = kModalCancel;
    std::optional<int32_t> quantity_answer;
    std::optional<std::vector<Entity*>> choice_answer;

private:
    static std::string Name(const Entity* entity) { return entity ? entity->GetName() : "-"; }
    static std::string Keywords(const std::vector<std::string>& keywords) {
        std::string text;
        for (const std::string& keyword : keywords) text += " <" + keyword + ">";
        return text;
    }
};

// An entity with a name and nothing else.
class NamedEntity : public Entity {
public:
    NamedEntity(lua_State* L, std::string name) : Entity(L), name_(std::move(name)) {}
    void CacheLuaTriggers() override {}
    uint32_t GetTag() const override { return MakeTag("NAME"); }
    std::string GetName() const override { return name_; }

private:
    std::string name_;
};

}  // namespace message_fakes

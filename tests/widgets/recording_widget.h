// A widget that records every handler call and can be told what to answer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/gametimer.h"
#include "widgets/widget.h"

namespace widgets_test {

// One handler call: its name, the message for OnMessage, the argument c, and the idle counter.
struct Call {
    std::string handler;
    int msg;  // for OnMessage; else 0
    int c;
    int32_t idle_ticks;  // the idle counter when the handler ran
};

// Each override records the call first, then returns the answer stored under its name if there is
// one, and otherwise the base Widget's result. A call is therefore recorded even when its result
// is overridden.
class RecordingWidget : public Widget {
public:
    RecordingWidget() = default;
    // Sets the flag from the destructor, so a test can see whether the widget was deleted.
    explicit RecordingWidget(bool* destroyed) : destroyed_(destroyed) {}
    ~RecordingWidget() override {
        if (destroyed_) *destroyed_ = true;
    }

    // Answers this result from the named handler instead of the base's.
    void Answer(const std::string& handler, int result) { answers_[handler] = [result] { return result; }; }
    // Runs the action in the named handler and answers its result.
    void OnCall(const std::string& handler, std::function<int()> action) { answers_[handler] = std::move(action); }

    std::vector<Call> calls;
    // How many recorded calls have this name.
    int CountOf(const std::string& handler) const {
        int n = 0;
        for (const Call& call : calls) n += call.handler == handler;
        return n;
    }
    // The recorded names in the order the calls came.
    std::vector<std::string> Handlers() const {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.handler);
        return names;
    }

// Defines a one-argument override whose name string keys both the record and the lookup in
// answers_.
#define RECORDED(name)                                      \
    int name(int c) override {                              \
        Record(#name, 0, c);                                \
        if (const auto found = answers_.find(#name); found != answers_.end()) return found->second(); \
        return Widget::name(c);                             \
    }
    RECORDED(OnStart)
    RECORDED(OnEnd)
    RECORDED(Draw)
    RECORDED(OnClick)
    RECORDED(OnDoubleClick)
    RECORDED(OnLPress)
    RECORDED(OnLRelease)
    RECORDED(OnMPress)
    RECORDED(OnMRelease)
    RECORDED(OnRPress)
    RECORDED(OnRRelease)
    RECORDED(OnKey)
    RECORDED(OnChar)
    RECORDED(OnUChar)
    RECORDED(OnXChar)
    RECORDED(OnWantFocus)
    RECORDED(OnGotFocus)
    RECORDED(OnLostFocus)
    RECORDED(OnGotMouse)
    RECORDED(OnLostMouse)
    RECORDED(OnIdle)
    RECORDED(OnRadio)
    RECORDED(OnWheel)
    RECORDED(OnWantMouse)
#undef RECORDED

    int OnMessage(int msg, int c) override {
        // Recorded before the answer runs, so an OnCall action can read its own call through
        // calls.back().
        Record("OnMessage", msg, c);
        if (const auto found = answers_.find("OnMessage"); found != answers_.end()) return found->second();
        return Widget::OnMessage(msg, c);
    }

private:
    void Record(const char* handler, int msg, int c) {
        // idle_ticks is atomic, so it is read with load().
        calls.push_back({handler, msg, c, GameTimer::idle_ticks.load()});
    }

    bool* destroyed_ = nullptr;
    // Keyed by handler name; a later Answer or OnCall replaces the earlier entry for that name.
    std::map<std::string, std::function<int()>> answers_;
};

}  // namespace widgets_test

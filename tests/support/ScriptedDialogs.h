// The dialogs port for tests: records every call and answers from a queue the
// test fills; with the queue empty, a message is answered with its default
// button and a prompt with the empty text.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dialogs.h"
#include "app/MessageStyle.h"

namespace feldwerk::forms {

class ScriptedDialogs : public app::Dialogs {
  public:
    enum class Kind { Message, PositionedMessage, Input, Choice };
    struct Call {
        Kind kind;
        std::string text;
        int style = 0;
        std::string title;
        bool masked = false;
    };

    // The next answers to messages, in order.
    std::deque<int> answers;
    // The next texts entered into prompts, in order.
    std::deque<std::string> inputs;
    // The next choices of list entries (-1: cancelled), in order, and the lists offered.
    std::deque<int> choices;
    std::vector<std::vector<std::string>> offered;
    std::vector<Call> calls;
    int doEvents = 0;
    std::vector<int> pointers;
    // Runs inside DoEvents, as a click that waited for its turn would.
    std::function<void()> onDoEvents;
    // Runs for every message while it is shown, with its call.
    std::function<void(const Call&)> onMessage;

    int MsgBox(std::string_view prompt, int style, std::string_view title) override {
        calls.push_back({Kind::Message, std::string(prompt), style, std::string(title)});
        if (onMessage) onMessage(calls.back());
        return NextAnswer(style);
    }
    int MsgBoxAt(std::string_view prompt, int style, std::string_view title, int, int) override {
        calls.push_back({Kind::PositionedMessage, std::string(prompt), style, std::string(title)});
        if (onMessage) onMessage(calls.back());
        return NextAnswer(style);
    }
    std::string InputBox(std::string_view prompt, std::string_view title, bool masked) override {
        calls.push_back({Kind::Input, std::string(prompt), 0, std::string(title), masked});
        if (inputs.empty()) return {};
        std::string text = std::move(inputs.front());
        inputs.pop_front();
        return text;
    }
    int ChooseItem(std::string_view prompt, std::string_view title,
                   const std::vector<std::string>& items) override {
        calls.push_back({Kind::Choice, std::string(prompt), 0, std::string(title)});
        offered.push_back(items);
        if (choices.empty()) return -1;
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }
    void DoEvents() override {
        ++doEvents;
        if (onDoEvents) onDoEvents();
    }
    void SetMousePointer(int pointer) override { pointers.push_back(pointer); }

    // The texts of all calls, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : calls) texts.push_back(call.text);
        return texts;
    }

  private:
    int NextAnswer(int style) {
        if (answers.empty()) return app::DecodeStyle(style).defaultAnswer;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace feldwerk::forms

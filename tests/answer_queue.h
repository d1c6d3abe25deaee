#pragma once

// The answers a test queues for the modal dialogs and boxes it expects, in
// the order they will show, whichever backend shows them.

#include <deque>
#include <optional>
#include <utility>

namespace csvtotav::ui::testing {

template <class Answer>
class AnswerQueue {
public:
    void Push(Answer answer) { answers_.push_back(std::move(answer)); }

    // The next answer, where `fits` says it is one for the dialog now shown;
    // else nothing, the answer stays, and the dialog counts as unexpected.
    template <class Fits>
    std::optional<Answer> Take(Fits fits)
    {
        if (answers_.empty() || !fits(answers_.front())) {
            ++unexpected;
            return std::nullopt;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    std::optional<Answer> Take()
    {
        return Take([](const Answer&) { return true; });
    }

    int pending() const { return static_cast<int>(answers_.size()); }

    int unexpected = 0;

private:
    std::deque<Answer> answers_;
};

}  // namespace csvtotav::ui::testing

#pragma once
// A warning presenter for tests: records every box, answers from a script (the default
// button once the script is used up) and prints each box and the final "Halt" text to
// the standard output, one line each, so that a parent test can read what a child
// process showed before it ended.

#include "data/warnings.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace lurm::test {

class FakePresenter : public WarningPresenter {
public:
    FakePresenter() { setWarningPresenter(this); }
    ~FakePresenter() override { setWarningPresenter(nullptr); }

    // Answers for the next boxes, in order.
    void script(std::initializer_list<int> buttons) { answers.insert(answers.end(), buttons); }
    // Answers given as a comma-separated list of button codes, e.g. "4" or "2,1".
    void script(const QString& buttons) {
        for (const QString& b : buttons.split(QLatin1Char(','), Qt::SkipEmptyParts))
            answers.push_back(b.toInt());
    }

    QCoro::Task<int> show(WarningBox box) override {
        std::printf("BOX\t%d\t%s\t%s\n", box.number, qPrintable(box.caption), qPrintable(box.text));
        std::fflush(stdout);
        boxes.push_back(box);
        int answer = box.defaultButton;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }

    // Records and prints; ending the process is the warning catalogue's own job. Outside
    // a child process an ending is a failure: the catalogue would end the test program
    // with code 0, which would pass for success, so the program ends with 1 instead.
    QCoro::Task<void> halt(QString finalText) override {
        std::printf("HALT\t%s\n", qPrintable(finalText));
        std::fflush(stdout);
        halts.push_back(finalText);
        if (qEnvironmentVariableIsEmpty("LURM_TEST_ROLE")) {
            std::fprintf(stderr, "The application was ended: %s\n", qPrintable(finalText));
            std::_Exit(1);
        }
        co_return;
    }

    std::vector<WarningBox> boxes;
    QStringList halts;
    std::deque<int> answers;
};

} // namespace lurm::test

#pragma once

#include <formats/ModelRead.h>

#include <string>
#include <utility>

namespace formats {

// A failure with its reason, as the readers pass it up.
struct Failure {
    ReadProblem problem = ReadProblem::None;
    std::string why;

    // Records the first failure only; later ones are consequences of it.
    void Set(ReadProblem what, std::string reason) {
        if (problem == ReadProblem::None) {
            problem = what;
            why = std::move(reason);
        }
    }
    // True once a failure is recorded.
    bool Failed() const { return problem != ReadProblem::None; }
    // Gives the failure to result, which then holds no model.
    void Report(ModelFileRead& result) const {
        result.models.clear();
        result.problem = problem;
        result.why = why;
    }
};

} // namespace formats

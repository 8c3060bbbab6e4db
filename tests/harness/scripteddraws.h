// Plays back given draws as the program's one random source, for tests that
// need exact rolls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/dice.h"

namespace harness {

class ScriptedDraws {
public:
    explicit ScriptedDraws(std::vector<int32_t> draws) : draws_(std::move(draws)) {
        SetRandomSource([this] { return Next(); });
    }
    ~ScriptedDraws() { SetRandomSource(nullptr); }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    size_t taken() const { return next_; }

private:
    int32_t Next() {
        if (next_ >= draws_.size()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0;
        }
        return draws_[next_++];
    }
    std::vector<int32_t> draws_;
    size_t next_ = 0;
};

}  // namespace harness

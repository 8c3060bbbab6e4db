// Replaces the program's random source with given draws for a scope, and
// counts how many were taken (unit tests only: it reports through GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/random.h"

namespace harness {

class ScriptedDraws {
public:
    explicit ScriptedDraws(std::vector<int32_t> draws) : draws_(std::move(draws)) {
        RandomSource::Replace([this] { return Next(); });
    }
    ~ScriptedDraws() { RandomSource::Replace(nullptr); }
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

// A test fixture whose suite shares one private X server, with a fresh
// sandbox for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/harness.h"

namespace e2e {

class XServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XServer>(); }
    // A server that failed to start fails each test instead of crashing it.
    void SetUp() override { ASSERT_NE(server_, nullptr) << "no X server"; }
    static void TearDownTestSuite() { server_.reset(); }
    static const std::string& Display() { return server_->display(); }

    Sandbox sandbox_;

private:
    static inline std::unique_ptr<XServer> server_;
};

}  // namespace e2e

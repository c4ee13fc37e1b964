// Rows of the unit tests' parameterised tests: each names its case in `name`, which becomes the
// test's name in reports and in CTest.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

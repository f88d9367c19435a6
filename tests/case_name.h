// Names parameterised test cases after the `id` member of their parameter.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& param) const
    {
        return param.param.id;
    }
};

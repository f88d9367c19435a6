/*
 * Runs one table of cases through both Split, which returns a new list, and SplitInto, which fills
 * a list the caller already has. Both must give the same fields: n delimiters make n + 1 fields,
 * empty ones included, so even the empty text yields one.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include "foundation/split.h"

namespace {

using Fields = std::vector<std::string>;

struct SplitCase {
    const char* id;
    const char* text;
    const char* delimiter;
    Fields fields;

    // GoogleTest calls this to show a parameter, which then appears by its id.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.id; }
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, KeepsEveryField)
{
    const auto& c = GetParam();
    EXPECT_EQ(Split(c.text, c.delimiter), c.fields);
}

// Written over a list that holds more fields than the text has.
TEST_P(SplitTest, IntoAUsedListGivesTheSameFields)
{
    const auto& c = GetParam();
    // Six old entries against at most three new ones: any that survived would make the comparison
    // fail.
    std::vector<std::string_view> fields = {"a", "b", "c", "d", "e", "f"};
    SplitInto(c.text, c.delimiter[0], fields);
    EXPECT_EQ(Fields(fields.begin(), fields.end()), c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    testing::Values(SplitCase{"empty", "", ",", {""}},
                    SplitCase{"trailing", "a,b,", ",", {"a", "b", ""}},
                    SplitCase{"leading", ",a", ",", {"", "a"}},
                    SplitCase{"adjacent", "a||b", "|", {"a", "", "b"}},
                    SplitCase{"none", "a b", ",", {"a b"}}, SplitCase{"only", "|", "|", {"", ""}},
                    SplitCase{"date", "2024-01-31", "-", {"2024", "01", "31"}},
                    SplitCase{"long",
                              "a row of the data,with fields longer,than 8 bytes",
                              ",",
                              {"a row of the data", "with fields longer", "than 8 bytes"}}),
    CaseName());

}  // namespace

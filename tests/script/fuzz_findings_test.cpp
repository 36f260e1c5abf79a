// What the script fuzzers found, played again as they played it: each now stays within its bounds.
#include "fuzz/script_harness.h"
#include "script/abc_file.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::readFile;
using testing::testDataPath;

TEST(FuzzFindingsTest, ScriptInputsStayWithinBounds) {
    // A string index of NaN, once turned into an integer as it stood.
    const testing::Bytes bytecode = readFile(testDataPath("hostile-scripts/avm1-nan-string-index.bin"));
    ASSERT_FALSE(bytecode.empty());
    EXPECT_TRUE(fuzz::playBytecode(bytecode.data(), bytecode.size()));
    // A goto passing frames that place clips, once holding a reference the placing moved.
    EXPECT_TRUE(fuzz::playMovie(testDataPath("hostile-scripts/goto-places-clips-while-held.swf")));
    // A signed integer of no bytes at the end of the data, once shifted by -1.
    const testing::Bytes abc = readFile(testDataPath("hostile-scripts/abc-int-of-no-bytes.abc"));
    ASSERT_FALSE(abc.empty());
    EXPECT_FALSE(abc::readAbcFile(abc)) << "cut short: refused";
}

} // namespace
} // namespace tovarel

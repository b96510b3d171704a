// The translation unit of unitrate_gtest_headers, the target whose
// precompiled GoogleTest headers the test programs reuse (its build makes
// them; this file holds nothing else).

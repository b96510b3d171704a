// The header test of header_test.c, compiled as C++.
#include "header_test.c"

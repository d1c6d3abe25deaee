#pragma once

// CSVTOTAV_TEST_HAS_X87 is 1 where the processor's own extended type can be
// compiled, so that tests and fuzz targets can compare against it; elsewhere
// they skip.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && \
    defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#include "extended_x87.h"
#define CSVTOTAV_TEST_HAS_X87 1
#else
#define CSVTOTAV_TEST_HAS_X87 0
#endif

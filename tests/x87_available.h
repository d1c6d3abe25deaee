#pragma once

// CSVTOTAV_TEST_HAS_X87 is 1 where the processor's own extended type can be
// compiled, so that tests and fuzz targets can compare against it; elsewhere
// they skip. The build finds it out once (CSVTOTAV_HAVE_X87, from the root
// CMakeLists.txt's check) for every target that links the core.
#ifndef CSVTOTAV_HAVE_X87
#error "CSVTOTAV_HAVE_X87 comes with the core's target (core/CMakeLists.txt)"
#endif
#if CSVTOTAV_HAVE_X87
#include "extended_x87.h"
#define CSVTOTAV_TEST_HAS_X87 1
#else
#define CSVTOTAV_TEST_HAS_X87 0
#endif

// The test framework headers every test file includes, on top of QtCommon.h.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

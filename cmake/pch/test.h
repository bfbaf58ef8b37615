// Precompiled for the test binaries: GoogleTest and the standard headers.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core.h"

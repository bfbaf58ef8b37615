// Precompiled for the window tests: GoogleTest, Qt Widgets and Qt Test.
#pragma once
#include <QTest>

#include "qt.h"
#include "test.h"

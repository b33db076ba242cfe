#pragma once

#include "app/Theme.h"
#include "app/ThemeStore.h"
#include "platform/MemoryKeyValueStore.h"

#include <QApplication>

// The real theme over memory storage, light unless asked otherwise.
struct ThemeFixture
{
    MemoryKeyValueStore storage;
    ThemeStore store{storage, [] { return false; }};
    Theme theme{store, *qApp};
};

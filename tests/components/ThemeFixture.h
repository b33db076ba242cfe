#pragma once

#include "platform/MemoryKeyValueStore.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QApplication>

// The real theme over memory storage, light unless asked otherwise.
struct ThemeFixture
{
    MemoryKeyValueStore storage;
    ThemeStore store{storage, [] {
                         return false;
                     }};
    Theme theme{store, *qApp};
};

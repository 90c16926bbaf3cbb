#pragma once
// A screen may include everything below it.

#include "data/store.h"
#include "text/value.h"

#include <QWidget>

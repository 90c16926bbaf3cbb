#pragma once
// The store, which must not need widgets.

#include "text/value.h"

#include <QDialog>

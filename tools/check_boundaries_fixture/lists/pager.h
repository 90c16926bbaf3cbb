#pragma once
// A folder the layers do not name yet.

#include "widgets/list.h"

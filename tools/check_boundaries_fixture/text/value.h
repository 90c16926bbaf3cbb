#pragma once
// A value's text that reaches up to a screen: an include from a lower layer of a higher one.

#include "screens/form.h"
